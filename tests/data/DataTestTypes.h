/*
 * Gives the text parser objects to fill and a list that owns them, and records what the parser
 * does to them. For a list, the parser runs the hooks and calls the list's Read, which hands the
 * lines back to the parser; items are then built through NewItem, IsDuplicate and Add. Step notes
 * the calls in a log kept by the test and can throw from a chosen one, so that tests can check
 * both the order of calls and what still runs after a failure.
 */
#pragma once
// Small data classes and a plain owning list for exercising the text parser
// on its own (the fuzzer and the benchmark use them too).
#include "data/Class_BasicProp.h"
#include "data/Class_IniParser.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace datatest {

// Records the steps that ran, in order, and throws from the one named.
struct TStepLog
{
    // Not owned: the list has to outlive its use here. Null turns off the logging but not the
    // throwing.
    QStringList *Log = nullptr;
    QString ThrowAt;

    void Step(const QString &Name)
    {
        // Logging comes before the throw, so the failing step is itself in the log: with ThrowAt
        // "Read", "Read" is recorded and then raised.
        if (Log)
            Log->append(Name);
        if (ThrowAt == Name)
            throw Exception(Name + QStringLiteral(" failed"));
    }
};

// Records every hook call and every key it is handed, and can be told to
// throw from any named step.
class TRecorder : public TBasicProp, public TStepLog
{
    TALLYVOX_DATA_CLASS(TRecorder)

public:
    // The answer OnBeforeRead gives. True tells the parser that the text has been taken in
    // already, so no line reaches Read, while the after-hooks still run.
    bool TakeInOnBeforeRead = false;
    // The pairs in order of arrival and as spelled in the text, including keys that Read then
    // refuses.
    QList<std::pair<QString, QString>> Keys;
    QString Name;

    TRecorder() { Ini.Setup(QStringLiteral("Rec"), QStringLiteral("ID"), false); }

    bool Read(const QString &AParam, const QString &AValue) override
    {
        // A throw here comes before the pair is recorded, so Keys lacks the line that failed.
        Step(QStringLiteral("Read"));
        Keys.append({AParam, AValue});
        if (AParam.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            Name = AValue;
            return true;
        }
        // The base class is not asked, so "Name" is the one key this object accepts; others are
        // recorded and refused.
        return false;
    }
    using TBasicProp::Read;
    void Write(QStringList &SL, bool AddSection) override
    {
        Step(QStringLiteral("Write"));
        // AddSection goes to the base, which has to run first so that Name lands below the section
        // line.
        TBasicProp::Write(SL, AddSection);
        TStringTypeHelper::WriteParam(Name, SL, QStringLiteral("Name"));
    }
    void OnBeforeRead(const QStringList &, bool &Loaded) override
    {
        Step(QStringLiteral("OnBeforeRead"));
        Loaded = TakeInOnBeforeRead;
    }
    void OnAfterRead(const QStringList &) override { Step(QStringLiteral("OnAfterRead")); }
    void OnCheckAfterRead() override { Step(QStringLiteral("OnCheckAfterRead")); }
    void OnCheckBeforeWrite() override { Step(QStringLiteral("OnCheckBeforeWrite")); }
    void OnBeforeWrite(QStringList &) override { Step(QStringLiteral("OnBeforeWrite")); }
    void OnAfterWrite(QStringList &) override { Step(QStringLiteral("OnAfterWrite")); }
};

// A plain owning list: enough of a data list for the parser.
template <class T> class TTestList : public IIniParserList<T>, public TStepLog
{
public:
    // The parser is tied to this list by its address, so the list has to stay where it was built.
    TIniParser<T> Ini{this};
    TDataFile DataFile;
    // Owns the items. Pointers given out by Items and Add survive growth of the vector, because
    // only the owning pointers move, but they end with Clear.
    std::vector<std::unique_ptr<T>> Items_;
    // Refuses an item whose first line repeats an earlier item's value.
    bool RefuseDuplicates = false;
    // Has to be set before RefuseDuplicates is turned on, since calling an empty std::function
    // throws.
    std::function<QString(T *)> Identity;
    // Supplies the format when the parser finds none set. It may stay empty, and the parser then
    // raises its own error.
    std::function<void(TIniParser<T> &)> DefaultIni;

    TDataFile &ListDataFile() override { return DataFile; }
    int Count() const override { return int(Items_.size()); }
    // The checked access also catches a negative Index, which becomes a huge size_t and throws
    // std::out_of_range.
    T *Items(int Index) const override { return Items_.at(size_t(Index)).get(); }
    void Clear() override
    {
        // The step precedes the removal, so a throw from "Clear" leaves the items in place.
        Step(QStringLiteral("Clear"));
        Items_.clear();
    }
    std::unique_ptr<T> NewItem() override
    {
        auto Item = std::make_unique<T>();
        // The item gets a copy of the list's file record as it is now; later changes to the list's
        // record do not reach it.
        Item->DataFile.Assign(DataFile);
        return Item;
    }
    bool IsDuplicate(T *Value) override
    {
        if (!RefuseDuplicates)
            return false;
        // The new item is not in the list yet, so it cannot match itself. Kept items are compared
        // one by one: four different items, each asked about once, take 0 + 1 + 2 + 3 = 6
        // comparisons.
        const QString Id = Identity(Value);
        for (const auto &Item : Items_)
            if (Identity(Item.get()) == Id)
                return true;
        return false;
    }
    T *Add(std::unique_ptr<T> Value, bool, int) override
    {
        // Value is empty after the move, so the result has to come from the vector. The flag and
        // the position are ignored, and items stay in the order they were added.
        Items_.push_back(std::move(Value));
        return Items_.back().get();
    }
    void Read(const QStringList &SL) override
    {
        Step(QStringLiteral("Read"));
        // Without this call the hooks would run but no item would be built.
        Ini.ListReadStrings(SL);
    }
    void SetDefaultIni() override
    {
        Step(QStringLiteral("SetDefaultIni"));
        if (DefaultIni)
            DefaultIni(Ini);
    }
    void OnAfterRead(const QStringList &) override { Step(QStringLiteral("OnAfterRead")); }
    void OnAfterWrite(QStringList &) override { Step(QStringLiteral("OnAfterWrite")); }
    void OnBeforeRead(const QStringList &, bool &) override
    {
        // Loaded is left as it came, so this list, unlike TRecorder, never takes the text in
        // itself.
        Step(QStringLiteral("OnBeforeRead"));
    }
    void OnBeforeWrite(QStringList &) override { Step(QStringLiteral("OnBeforeWrite")); }
    void OnCheckAfterRead() override { Step(QStringLiteral("OnCheckAfterRead")); }
    void OnCheckBeforeWrite() override { Step(QStringLiteral("OnCheckBeforeWrite")); }
};

// One entry of a play log or playlist: items of the "[Files]" section, each
// opened by its "Path" line.
class TLogItem : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TLogItem)

public:
    QString Path, TxtFile, Title, Artist, Album, CDLabel, Origin, Error, PlayListType, PlayListName,
        PlayListFile, Genre, Comment, Composer, Fade;
    TDurationMs Time = 0, FileStart = 0, FileStop = 0;
    TDateTime StartTime = 0, StopTime = 0;
    qint32 Mode = 0, BasoranID = 0;
    bool UseTime = false;

    TLogItem() { Ini.Setup(QStringLiteral("Files"), QStringLiteral("Path"), false); }

    // The item key first, then the texts that tags fill in.
    void Write(QStringList &SL, bool AddSection) override
    {
        using namespace TStringTypeHelper;
        TBasicProp::Write(SL, AddSection);
        // Path is written without a default, while Title and Comment are left out when empty. The
        // fields not named here are read but not written, so of this class's own fields only these
        // three survive a save and a load.
        WriteParam(Path, SL, QStringLiteral("Path"));
        WriteParam(Title, SL, QStringLiteral("Title"), QString());
        WriteParam(Comment, SL, QStringLiteral("Comment"), QString());
    }

    using TBasicProp::Read;
    bool Read(const QString &P, const QString &V) override
    {
        using namespace TStringTypeHelper;
        // The chain ends at the first reader that knows the key, so a line fills one field at most
        // and the base class is asked first. A key nobody knows gives false. A new field needs its
        // link here, and a line in Write if it is to be saved.
        return TBasicProp::Read(P, V) || ReadParam(Path, QStringLiteral("Path"), P, V) ||
               ReadParam(TxtFile, QStringLiteral("TxtFile"), P, V) ||
               ReadParam(Title, QStringLiteral("Title"), P, V) ||
               ReadParam(Artist, QStringLiteral("Artist"), P, V) ||
               ReadParam(Album, QStringLiteral("Album"), P, V) ||
               TDurationMsTypeHelper::ReadParamSec(Time, QStringLiteral("Time"), P, V, 0) ||
               TBooleanTypeHelper::ReadParam(UseTime, QStringLiteral("UseTime"), P, V) ||
               ReadParam(CDLabel, QStringLiteral("CDLabel"), P, V) ||
               ReadParam(Origin, QStringLiteral("Origin"), P, V) ||
               ReadParam(Error, QStringLiteral("Error"), P, V) ||
               TIntegerTypeHelper::ReadParam(Mode, QStringLiteral("Mode"), P, V, 0) ||
               TIntegerTypeHelper::ReadParam(BasoranID, QStringLiteral("BasoranID"), P, V, 0) ||
               TDateTimeTypeHelper::ReadParamDateTime(StartTime, QStringLiteral("StartTime"), P,
                                                      V) ||
               TDateTimeTypeHelper::ReadParamDateTime(StopTime, QStringLiteral("StopTime"), P, V) ||
               ReadParam(PlayListType, QStringLiteral("PlayListType"), P, V) ||
               ReadParam(PlayListName, QStringLiteral("PlayListName"), P, V) ||
               ReadParam(PlayListFile, QStringLiteral("PlayListFile"), P, V) ||
               ReadParam(Genre, QStringLiteral("Genre"), P, V) ||
               ReadParam(Comment, QStringLiteral("Comment"), P, V) ||
               ReadParam(Composer, QStringLiteral("Composer"), P, V) ||
               ReadParam(Fade, QStringLiteral("Fade"), P, V) ||
               TDurationMsTypeHelper::ReadParamSec(FileStart, QStringLiteral("FileStart"), P, V,
                                                   0) ||
               TDurationMsTypeHelper::ReadParamSec(FileStop, QStringLiteral("FileStop"), P, V, 0);
    }
};

} // namespace datatest
