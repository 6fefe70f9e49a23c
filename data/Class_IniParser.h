#pragma once
#include "core/Exception.h"
#include "data/Class_AbstractData.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// What a list-mode parser needs of the list it reads and writes. The owning
// data lists implement it; the parser owns nothing of it.
template <class T> class IIniParserList
{
public:
    virtual ~IIniParserList() = default;

    // The list's own file record.
    virtual TDataFile &ListDataFile() = 0;
    virtual int Count() const = 0;
    virtual T *Items(int Index) const = 0;

    // Empties the list (owned items destroyed).
    virtual void Clear() = 0;
    // A new item that is not in the list yet.
    virtual std::unique_ptr<T> NewItem() = 0;
    // Judges an item that holds only its first (item-key) line.
    virtual bool IsDuplicate(T *Value) = 0;
    // Takes the item in at Index (appends for an index that is not valid).
    virtual T *Add(std::unique_ptr<T> Value, bool DoSort, int Index) = 0;
    // The list's own reading entry point; a property list hands it back to
    // the parser's ListReadStrings.
    virtual void Read(const QStringList &SL) = 0;
    // Gives the parser its section and item keys when it has none yet.
    virtual void SetDefaultIni() = 0;

    virtual void OnAfterRead(const QStringList &SL) = 0;
    virtual void OnAfterWrite(QStringList &SL) = 0;
    virtual void OnBeforeRead(const QStringList &SL, bool &Loaded) = 0;
    virtual void OnBeforeWrite(QStringList &SL) = 0;
    virtual void OnCheckAfterRead() = 0;
    virtual void OnCheckBeforeWrite() = 0;
};

// Cuts the lines of one read into key and value, in texts reused from line
// to line. A value equal to one that a reader kept earlier for the same key
// is handed over as that kept text itself (a small cache per key remembers
// them): equal values (a log's playlist, artists, styles, years) then share
// one text instead of a copy each.
class TKeyLineCutter
{
public:
    // How many kept values a key remembers: enough for one file's values, the
    // cache of a single read.
    static constexpr int FileValues = 256;
    // Enough for the values of a station's library that recur over many
    // files, the cache of a cutter lent to every read of a run of files.
    static constexpr int RunValues = 4096;

    explicit TKeyLineCutter(int ACachedValues = FileValues) : FCachedValues(ACachedValues) {}

    // Cuts Line at its first "="; false for an empty key (a skipped line).
    bool Cut(const QString &Line);
    const QString &Key() const { return *FKey; }
    const QString &Value() const { return *FValue; }
    // After the key and value were handed over: notes a value that was kept.
    void Handed();

    // The cutter a read on this thread uses: the one lent to the thread
    // (TKeyLineCutters) when there is one and no other read holds it, else a
    // cutter of the read's own. A read nested in a reader's work (a hook that
    // loads another file) thus never cuts with the texts its caller is using.
    class TBorrowed;

private:
    struct TRecent
    {
        QString Key;
        // Kept values by a hash of their text, made when the first one is kept.
        std::unique_ptr<QString[]> Values;
    };
    QString FNewKey, FScratch;
    const QString *FKey = &FNewKey;
    const QString *FValue = &FScratch;
    // Each key met (up to a limit), in the order the items hold them.
    std::vector<TRecent> FRecent;
    qsizetype FSlot = -1; // the current key's entry, -1 for none
    qsizetype FGuess = 0; // the entry after the last key found
    int FValueSlot = 0;   // the current value's place in its key's cache
    int FCachedValues;

    qsizetype FindRecent(QStringView Key);
    int ValueSlot(QStringView Value) const;
};

class TKeyLineCutter::TBorrowed
{
public:
    TBorrowed();
    ~TBorrowed();
    TBorrowed(const TBorrowed &) = delete;
    TBorrowed &operator=(const TBorrowed &) = delete;
    TKeyLineCutter &operator*() { return FLent ? *FLent : FOwn; }

private:
    TKeyLineCutter *FLent;
    TKeyLineCutter FOwn;
};

// One cutter for each thread that reads while this lives, lent to every read
// on that thread (TLend): a value equal to one kept from an earlier file of
// the run is then shared too, not only one kept from the same file. The
// values stay shared after the run; the cutters and their caches go with it.
class TKeyLineCutters
{
public:
    TKeyLineCutters() = default;
    ~TKeyLineCutters();
    TKeyLineCutters(const TKeyLineCutters &) = delete;
    TKeyLineCutters &operator=(const TKeyLineCutters &) = delete;

    // Lends the calling thread's cutter to the reads on it while it lives.
    class TLend
    {
    public:
        explicit TLend(TKeyLineCutters &Cutters);
        ~TLend();
        TLend(const TLend &) = delete;
        TLend &operator=(const TLend &) = delete;

    private:
        TKeyLineCutter *FBefore;
    };

private:
    std::mutex FLock;
    std::vector<std::pair<std::thread::id, std::unique_ptr<TKeyLineCutter>>> FCutters;

    TKeyLineCutter &OfThisThread();
};

// The part of the parser that does not depend on the element class: the
// format (section line, item keys) and the cutting of lines.
class TIniParserFormat
{
public:
    // The first key is written; every one of them starts an item when read.
    QStringList ItemIDs;
    // The whole section line, brackets included.
    QString Section;
    // Last, so that the parser's own flag fits in the space after it: every
    // data object holds a parser, and a year of play logs is many objects.
    bool IgnoreID = false;
    // The file holds a scrambled secret: it is written with mode 0600. Not
    // part of the format that Assign copies.
    bool OwnerOnly = false;

    void Setup(const QString &ASection, const QStringList &AItemIDs, bool AIgnoreID);
    void Setup(const QString &ASection, const QString &AItemID, bool AIgnoreID);
    // An empty list gives the one key "ID".
    void SetIDs(const QStringList &AItemIDs);
    // Copies the format (of any element class's parser, such as the format of
    // a list's default item); the object or list stays.
    void Assign(const TIniParserFormat &Value);

protected:
    TIniParserFormat() { SetIDs({}); }
    ~TIniParserFormat() = default;

    bool IsIniFormatSet() const;
    bool IsItemID(const QString &Key) const;
    // The index of the first body line: after the section line when the
    // text holds it, else 0.
    int BodyStart(const QStringList &AStrings) const;
    // Reading stops before a line that begins with "[".
    static bool EndsBody(const QString &Line) { return QStringView(Line).startsWith(u'['); }
    // The text of lines as a file holds it: every line ends with CR LF.
    static QString LinesText(const QStringList &Lines);
    static QStringList TextLines(const QString &Text);
    // False for a missing file; raises EReadError with the file's name and
    // the system's reason when what is there cannot be read.
    static bool LoadLines(QStringList &Lines, TDataFile &File);
    // Raises with the file's name and the system's reason when it fails.
    void SaveLines(const QStringList &Lines, TDataFile &File, bool Append) const;
};

// The reader and writer of the sectioned key=value text, in data mode (one
// object) or list mode (a whole list).
//
// The text: an optional "[Section]" line, then Key=Value lines up to the next
// line that begins with "[". A line is cut at its first "="; nothing is
// trimmed, unquoted or unescaped. In a list an item begins at a line whose key
// is one of the item keys; the writer separates items by an empty line.
template <class T> class TIniParser : public TIniParserFormat
{
public:
    explicit TIniParser(T *AData) : FIsList(false), FOwner(AData) {}
    explicit TIniParser(IIniParserList<T> *AList) : FIsList(true), FOwner(AList) {}
    TIniParser(const TIniParser &) = delete;
    TIniParser &operator=(const TIniParser &) = delete;

    void CheckIniFormat();
    void WriteSection(QStringList &AStrings, bool AddSection);

    // Data mode.
    bool DataLoadFromFile();
    bool DataLoadFromString(const QString &Value) { return DataLoadFromStrings(TextLines(Value)); }
    bool DataLoadFromStrings(const QStringList &AStrings);
    void DataReadStrings(const QStringList &AStrings);
    void DataSaveToFile(bool Append);
    QString DataToString();
    void DataSaveToStrings(QStringList &SL, bool AddSection);

    // List mode.
    bool ListLoadFromFile();
    void ListLoadFromString(const QString &Value) { ListLoadFromStrings(TextLines(Value)); }
    bool ListLoadFromStrings(const QStringList &AStrings);
    void ListReadStrings(const QStringList &AStrings);
    void ListSaveToFile(bool Append);
    void ListSaveToStrings(QStringList &AStrings, bool AddSection, bool IDOnly);
    QString ListToString();

private:
    // The object (data mode) or the list (list mode) in one pointer.
    bool FIsList;
    void *FOwner;

    T *Data() const { return FIsList ? nullptr : static_cast<T *>(FOwner); }
    IIniParserList<T> *List() const
    {
        return FIsList ? static_cast<IIniParserList<T> *>(FOwner) : nullptr;
    }

    // The guarded step of a read or write: when Body throws, After still runs
    // before the exception passes on. An exception from After wins, as the
    // later one always does.
    template <class Body, class After> static void Guarded(Body &&body, After &&after);
    template <class Owner> bool LoadFromStrings(Owner *AOwner, const QStringList &AStrings);
};

template <class T>
template <class Body, class After>
void TIniParser<T>::Guarded(Body &&body, After &&after)
{
    try {
        body();
    } catch (...) {
        after();
        throw;
    }
    after();
}

template <class T> void TIniParser<T>::CheckIniFormat()
{
    if (IsIniFormatSet())
        return;
    if (List())
        List()->SetDefaultIni();
    if (!IsIniFormatSet())
        throw Exception(T::StaticClassName() + QStringLiteral(" Ini paramters are not set"));
}

template <class T> void TIniParser<T>::WriteSection(QStringList &AStrings, bool AddSection)
{
    if (!AddSection)
        return;
    if (!AStrings.isEmpty())
        AStrings.append(QString());
    if (Section.isEmpty())
        CheckIniFormat();
    AStrings.append(Section);
}

template <class T>
template <class Owner>
bool TIniParser<T>::LoadFromStrings(Owner *AOwner, const QStringList &AStrings)
{
    bool Loaded = false;
    AOwner->OnBeforeRead(AStrings, Loaded);
    Guarded(
        [&] {
            if (Loaded || AStrings.isEmpty())
                return;
            CheckIniFormat();
            AOwner->Read(AStrings);
            Loaded = true;
        },
        [&] {
            AOwner->OnAfterRead(AStrings);
            AOwner->OnCheckAfterRead();
        });
    return Loaded;
}

template <class T> bool TIniParser<T>::DataLoadFromFile()
{
    QStringList Lines;
    LoadLines(Lines, Data()->DataFile);
    return DataLoadFromStrings(Lines);
}

template <class T> bool TIniParser<T>::DataLoadFromStrings(const QStringList &AStrings)
{
    return LoadFromStrings(Data(), AStrings);
}

template <class T> void TIniParser<T>::DataReadStrings(const QStringList &AStrings)
{
    TKeyLineCutter::TBorrowed Borrowed;
    TKeyLineCutter &Cutter = *Borrowed;
    for (qsizetype I = BodyStart(AStrings), N = AStrings.size(); I < N; ++I) {
        const QString &Line = AStrings.at(I);
        if (EndsBody(Line))
            break;
        if (!Cutter.Cut(Line))
            continue;
        Data()->Read(Cutter.Key(), Cutter.Value());
        Cutter.Handed();
    }
}

template <class T> void TIniParser<T>::DataSaveToStrings(QStringList &SL, bool AddSection)
{
    Data()->OnCheckBeforeWrite();
    CheckIniFormat();
    Data()->OnBeforeWrite(SL);
    Guarded([&] { Data()->Write(SL, AddSection); }, [&] { Data()->OnAfterWrite(SL); });
}

template <class T> QString TIniParser<T>::DataToString()
{
    QStringList Lines;
    DataSaveToStrings(Lines, true);
    return LinesText(Lines);
}

template <class T> void TIniParser<T>::DataSaveToFile(bool Append)
{
    QStringList Lines;
    bool AddSection = true;
    if (Append && Data()->DataFile.Exists()) {
        // One more item in the existing file's section.
        AddSection = false;
        Lines.append(QString());
    }
    DataSaveToStrings(Lines, AddSection);
    SaveLines(Lines, Data()->DataFile, Append);
}

template <class T> bool TIniParser<T>::ListLoadFromFile()
{
    QStringList Lines;
    LoadLines(Lines, List()->ListDataFile());
    return ListLoadFromStrings(Lines);
}

template <class T> bool TIniParser<T>::ListLoadFromStrings(const QStringList &AStrings)
{
    return LoadFromStrings(List(), AStrings);
}

template <class T> void TIniParser<T>::ListReadStrings(const QStringList &AStrings)
{
    CheckIniFormat();
    List()->Clear();
    T *Current = nullptr;
    TKeyLineCutter::TBorrowed Borrowed;
    TKeyLineCutter &Cutter = *Borrowed;
    for (qsizetype I = BodyStart(AStrings), N = AStrings.size(); I < N; ++I) {
        const QString &Line = AStrings.at(I);
        if (EndsBody(Line))
            break;
        if (!Cutter.Cut(Line))
            continue;
        if (IsItemID(Cutter.Key())) {
            std::unique_ptr<T> Item = List()->NewItem();
            Item->Read(Cutter.Key(), Cutter.Value());
            // A refused item takes its lines with it, up to the next item.
            Current =
                List()->IsDuplicate(Item.get()) ? nullptr : List()->Add(std::move(Item), false, -1);
        } else if (Current) {
            Current->Read(Cutter.Key(), Cutter.Value());
        }
        Cutter.Handed();
    }
}

template <class T>
void TIniParser<T>::ListSaveToStrings(QStringList &AStrings, bool AddSection, bool IDOnly)
{
    List()->OnCheckBeforeWrite();
    CheckIniFormat();
    List()->OnBeforeWrite(AStrings);
    Guarded(
        [&] {
            WriteSection(AStrings, AddSection);
            for (int I = 0, N = List()->Count(); I < N; ++I) {
                if (AddSection && I > 0)
                    AStrings.append(QString());
                T *Item = List()->Items(I);
                if (IDOnly)
                    Item->WriteID(AStrings, false);
                else
                    Item->Write(AStrings, false);
            }
        },
        [&] { List()->OnAfterWrite(AStrings); });
}

template <class T> void TIniParser<T>::ListSaveToFile(bool Append)
{
    // Appended, the list is one more complete section after the old text.
    QStringList Lines;
    ListSaveToStrings(Lines, true, false);
    SaveLines(Lines, List()->ListDataFile(), Append);
}

template <class T> QString TIniParser<T>::ListToString()
{
    QStringList Lines;
    ListSaveToStrings(Lines, true, false);
    return LinesText(Lines);
}
