#pragma once
#include "core/Class_NullTypes.h"
#include "core/Type_Functions.h"
#include "data/Class_AbstractData.h"
#include "data/Class_IniParser.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Identifiers of data objects: "[ALL]" means all items, the empty text none.
using TDataID = QString;

extern const TDataID AllID;
extern const TDataID NoneID;

namespace TDataIDHelper {
bool IsAll(const TDataID &ID);
bool IsNone(const TDataID &ID);
TDataID SetAll(TDataID &ID);
TDataID SetNone(TDataID &ID);
// Exact comparison: only an ID equal to FromID becomes ToID.
bool Replace(TDataID &ID, const TDataID &FromID, const TDataID &ToID);
// "[ All ]" and "[ None ]" in the interface language for the two special IDs.
QString ToCaption(const TDataID &ID);
bool ReadParam(TDataID &ID, const QString &Key, const QString &Param, const QString &Value);
bool ReadParam(TDataID &ID, const QStringList &Keys, const QString &Param, const QString &Value);
void WriteParam(const TDataID &ID, QStringList &SL, const QString &Key);
void WriteParam(const TDataID &ID, QStringList &SL, const QString &Key, const TDataID &Default);
} // namespace TDataIDHelper

// The name the media model's code knows the helper by.
namespace TDataIDTypeHelper = TDataIDHelper;

class TBasicIDProp;

// A data object with its own text parser: it loads itself from a file, a
// text or lines and saves itself to a file, and answers report variables by
// name. A descendant's constructor gives the parser its section and item keys.
class TBasicProp : public TAbstractData
{
    TALLYVOX_DATA_CLASS(TBasicProp)

public:
    TBasicProp();
    ~TBasicProp() override;

    TIniParser<TAbstractData> Ini;
    bool Selected = false;

    using TAbstractData::Assign;
    using TAbstractData::Read;
    // Copies the file record and Selected; descendants add their fields.
    virtual void Assign(const TBasicProp &Value);
    virtual QString GetCaption() const { return FCaption; }
    virtual const QImage *GetImage() const { return nullptr; }
    virtual TColor GetColor() const;
    // The file name of the object in a folder that keeps one file per item.
    virtual QString GetDefaultFileName(const QString &AFolder) const;
    virtual TColor GetFontColor() const;
    virtual QString HashValue() const { return QString(); }
    // Called on an item that a user creates, right after the list made it.
    virtual void InitNewItem() {}
    // A list drops the items that answer false before it is written.
    virtual bool IsValid() const { return true; }
    virtual bool LoadFromFile(const QString &AFileName);
    virtual bool LoadFromStrings(const QStringList &AStrings);
    // Answers the report variable VarName, which may carry the dotted Prefix
    // ("Fade.ID" for the prefix "Fade"). Every override first removes the
    // prefix (RemovePrefix), then asks its parent class with the rest and no
    // prefix, then compares the rest with its own names.
    virtual bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix);
    virtual bool GetReportValue(QString VarName, QVariant &Value);
    virtual bool LoadFromString(const QString &AString);
    virtual void SaveToDefaultFile(const QString &AFolder);
    // An empty name keeps the object's current file.
    virtual void SaveToFile(const QString &AFileName);
    virtual void SetDataFileName(const QString &AFileName);

    void Clear() override;
    void Read(const QStringList &AStrings) override;
    // Only the section line; every descendant calls it first.
    void Write(QStringList &AStrings, bool AddSection) override;

    // Appended as one more item of the file's section.
    void AppendToFile(const QString &AFileName);
    TBasicProp *FromString(const QString &Value);
    QString ToString();
    TDataFile GetDataFile() const { return DataFile; }
    std::unique_ptr<TBasicProp> Clone() const;
    TBasicIDProp *AsIDProp();
    // The variable's value, or an invalid QVariant when nothing answered.
    QVariant ReportValue(const QString &VarName, const QString &Prefix);

protected:
    QString FCaption;
    std::unique_ptr<QImage> FBitMap;

    // Removes the dotted prefix; false when the name is not this prefix's.
    static bool RemovePrefix(QString &VarName, const QString &Prefix);
    // Report variable names compare without regard to ASCII case.
    static bool SameName(const QString &A, const QString &B);
};

// A property object with an identifier, written as the first line of every
// item of a list, and the colours of its row in list views.
class TBasicIDProp : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TBasicIDProp)

public:
    TBasicIDProp();

    TColor Color;
    TColor ColorFont;
    // The identifier before the last SetID, so that an edit can be undone.
    TDataID OldID;

    TDataID ID() const { return GetID(); }
    virtual TDataID GetID() const { return FID; }
    virtual void SetID(const TDataID &Value);

    using TBasicProp::Assign;
    using TBasicProp::Read;
    using TBasicProp::ReportValue;
    void Assign(const TBasicProp &Value) override;
    void Clear() override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &AStrings, bool AddSection) override;
    void WriteID(QStringList &AStrings, bool AddSection) override;
    QString GetCaption() const override;
    TColor GetColor() const override;
    TColor GetFontColor() const override { return ColorFont; }
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;

protected:
    // A nullable caption for descendants; GetCaption answers the ID.
    TString FCaption;
    TDataID FID;

private:
    void CheckItemIDs() const;
};

// An identified object of the "[Colors]" section whose colours are stored
// under keys of their own.
class TColorProp : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TColorProp)

public:
    TColorProp();

    // The key of Color in files and report variables.
    QString ColorIDParamName = QStringLiteral("Color");

    using TBasicIDProp::Read;
    using TBasicIDProp::ReportValue;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &AStrings, bool AddSection) override;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;
};
