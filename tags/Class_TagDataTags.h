#pragma once
// One tag format of one media file (TTag and one class per format), and the
// list of a file's tags. A tag knows its values, whether the file has it, how
// it is read from, written to and removed from the file, its stored keys
// ("Tag_ID32=True", "Tag_ID32_Title=..."), its report variables and its
// editor tab (built by the widgets half of the unit).
#include "data/Class_BasicProp.h"
#include "data/Class_BasicPropList.h"
#include "tags/Class_TagDataValues.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;
class TIniFile32;
class TID3v2Tag;

class TTag : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TTag)

public:
    TTag();
    ~TTag() override;

    // How many tag objects exist in the process (memory checks).
    static int Instances();

    TTagValues TagValues;
    bool TagExists = false;
    bool ReadOnly = false;

    TTagType TagType() const { return FTagType; }
    void SetTagType(TTagType ATagType);
    // "Tag_" + the format's ini name.
    QString TagPrefix() const;

    bool HasValue(TTagValueType ValueType) const { return TagValues.Has(ValueType); }
    // Empty when the format does not carry the value.
    QString GetStrValue(TTagValueType ValueType) const { return TagValues.Text(ValueType); }
    // Through the text setter; nothing when the format does not carry it.
    void SetStrValue(TTagValueType ValueType, const QString &StrValue);

    // The tag exists or may be written to the file.
    bool IsVisible(const QString &FileName) const;

    using TBasicProp::Assign;
    using TBasicProp::Read;
    using TBasicProp::ReportValue;
    void Assign(const TBasicProp &AValue) override;
    void Clear() override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &AStrings, bool AddSection) override;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;
    void ReportFields(QStringList &Fields, const QString &Prefix) const;

    // Answers whether the file has the tag. Never raises for a file that is
    // missing, damaged or of another format: it simply has no tag.
    bool LoadFromFile(const QString &AFileName) override;
    // Writes the tag's values into the file; raises with the file name when
    // that fails.
    void SaveToFile(const QString &AFileName) override;
    virtual std::unique_ptr<TTag> Clone() const;
    // The file's extension (in lower case) is the one this format is written to.
    virtual bool IsWritable(const QString &FileName) const;
    virtual void RemoveFromFile(const QString &AFileName);

    // The editor tab (see the widgets half); none until it is built.
    QWidget *Tab() const;
    void CreateEditors(QWidget *ATab, QWidget *AGridPanel);
    void ForgetEditors();
    void UpdateEditorState();
    void ToEditors();
    void FromEditors();

protected:
    // Each format's loader after Clear; answers whether the file has the tag.
    virtual bool LoadTag(const QString &AFileName);
    // The extension this format is written to, empty for none.
    virtual QString WritableExt() const { return QString(); }
    void SetupFormat(TTagType ATagType, bool AReadOnly);
    // Raises the message Key with the format's caption and the file name.
    [[noreturn]] void RaiseFileError(const QString &Key, const QString &AFileName) const;
    // For writers that change a file in place: Edit changes a copy of the
    // file, which then replaces it whole; Edit answering false raises Key.
    void EditCopy(const QString &AFileName, const QString &Key,
                  const std::function<bool(const QString &Copy)> &Edit) const;
    // Raises for a failed ID3 result: with the stored error text when there
    // is one, otherwise with Key.
    void CheckID3Result(int Result, const QString &Key, const QString &AFileName) const;

private:
    void DisconnectEditors();

    TTagType FTagType = TTagType::tagID31;
    // The controls of the editor tab; made only while a tab shows the tag,
    // which keeps the many tags of a loaded archive small.
    struct TEditors
    {
        QPointer<QObject> Tab;
        QPointer<QObject> GridPanel;
        QPointer<QObject> CheckBox;
        QPointer<QObject> Bevel;
    };
    std::unique_ptr<TEditors> FEditors;

    QObject *CheckBox() const { return FEditors ? FEditors->CheckBox.data() : nullptr; }
};

class TTagID31 : public TTag
{
    TALLYVOX_DATA_CLASS(TTagID31)

public:
    TTagID31();
    void SaveToFile(const QString &AFileName) override;
    void RemoveFromFile(const QString &AFileName) override;

    static int GetGenreCount();
    static int GetGenreIndex(const QString &Genre);
    static QString GetGenreName(int Index);

protected:
    bool LoadTag(const QString &AFileName) override;
    QString WritableExt() const override { return QStringLiteral(".mp3"); }
};

class TTagID32 : public TTag
{
    TALLYVOX_DATA_CLASS(TTagID32)

public:
    TTagID32();
    // Refuses a file whose ID3v2 tag cannot be read whole: writing back only
    // the frames read so far would lose the rest (pictures, lyrics). A ".wav"
    // file keeps its tag where it has it: at its start, or in its RIFF chunk,
    // where a new tag goes too.
    void SaveToFile(const QString &AFileName) override;
    void RemoveFromFile(const QString &AFileName) override;
    bool IsWritable(const QString &FileName) const override;

protected:
    bool LoadTag(const QString &AFileName) override;
    QString WritableExt() const override { return QStringLiteral(".mp3"); }

private:
    void FillTag(TID3v2Tag &Tag) const;
};

class TTagOGG : public TTag
{
    TALLYVOX_DATA_CLASS(TTagOGG)

public:
    TTagOGG();
    void SaveToFile(const QString &AFileName) override;
    void RemoveFromFile(const QString &AFileName) override;

protected:
    bool LoadTag(const QString &AFileName) override;
    QString WritableExt() const override { return QStringLiteral(".ogg"); }
};

class TTagWMA : public TTag
{
    TALLYVOX_DATA_CLASS(TTagWMA)

public:
    TTagWMA();
    void SaveToFile(const QString &AFileName) override { Q_UNUSED(AFileName); }

protected:
    bool LoadTag(const QString &AFileName) override;
};

// The Vorbis comment of a FLAC file, through TagLib.
class TTagFlac : public TTag
{
    TALLYVOX_DATA_CLASS(TTagFlac)

public:
    TTagFlac();
    void SaveToFile(const QString &AFileName) override;
    void RemoveFromFile(const QString &AFileName) override;

protected:
    bool LoadTag(const QString &AFileName) override;
    QString WritableExt() const override { return QStringLiteral(".flac"); }
};

// The APEv2 tag, through TagLib: written to ".ape" files only; read from
// ".ape", ".mp3" and ".wav" files.
class TTagAPE : public TTag
{
    TALLYVOX_DATA_CLASS(TTagAPE)

public:
    TTagAPE();
    void SaveToFile(const QString &AFileName) override;
    void RemoveFromFile(const QString &AFileName) override;

protected:
    bool LoadTag(const QString &AFileName) override;
    QString WritableExt() const override { return QStringLiteral(".ape"); }
};

// The sidecar of the Digiton broadcast automation (the audio file's name +
// "_dig"), a settings file that is read and never written.
class TTagDigiton : public TTag
{
    TALLYVOX_DATA_CLASS(TTagDigiton)

public:
    TTagDigiton();
    void SaveToFile(const QString &AFileName) override { Q_UNUSED(AFileName); }

    static QString SidecarName(const QString &AFileName);

protected:
    bool LoadTag(const QString &AFileName) override;

private:
    // The fade text of a new fade with the sidecar's intro and outro marks.
    void LoadSidecarFade(const TIniFile32 &Ini, const QString &Section);
};

class TTags : public TBasicPropList<TTag>
{
public:
    explicit TTags(bool AOwnsObjects = true) : TBasicPropList<TTag>(AOwnsObjects) {}

    void CleanTags();
    bool HasValid() const;
    bool HasWrite() const;
    bool LoadFromFile(const QString &AFileName) override;
};
