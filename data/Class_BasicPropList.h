#pragma once
// The list layer every data list of the program uses: a list of property
// objects (TBasicProp or derived) with its own text parser, stored in one file
// or as one file per item in a folder (with an incremental reload of such a
// folder), deep copies, the rule that a list may refuse to become empty,
// sorting (after every read, before every write, by report values), the
// selection of items, and runs of work over all items on a worker thread.
#include "core/Class_ProcessDisplay.h"
#include "core/File_Functions.h"
#include "core/Thread_Functions.h"
#include "data/Class_AbstractDataList.h"
#include "data/Class_BasicProp.h"
#include "data/Class_IniParser.h"
#include "data/Class_ListFiles.h"

#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QItemSelectionModel;
class IIDPropList;

// Which item Crop removes.
enum class TDataSelectType
{
    dstFromStart,
    dstFromEnd,
    dstRandom
};

// Every property list seen through the common class of its items, for code
// that works on lists of any element class.
class IPropList
{
public:
    virtual ~IPropList() = default;

    virtual int Count() const = 0;
    // The item at Index as a property object, null when Index is not valid.
    virtual TBasicProp *PropByIndex(int Index) const = 0;
    virtual int IndexOfProp(const TBasicProp *Value) const = 0;
    virtual TDataFile &ListDataFile() = 0;
    // The list seen as an identifier list; null for a list of other objects.
    virtual IIDPropList *AsIDList() = 0;

    virtual bool LoadFromPath(const QString &APath, bool Recurse) = 0;
    virtual void SaveToPath(const QString &APath) = 0;
    virtual void Sort() = 0;
    virtual void SortByReportValue(const QString &VarName, const QString &Prefix) = 0;
    virtual bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) = 0;
    virtual void ClearSelection() = 0;
};

// Every identifier list seen through the common class of its items.
class IIDPropList
{
public:
    virtual ~IIDPropList() = default;

    virtual IPropList *AsList() = 0;
    virtual bool HasID(const TDataID &ID) const = 0;
    // The item with the identifier, null when there is none.
    virtual TBasicIDProp *PropByID(const TDataID &ID) = 0;
    virtual int IndexOfID(const TDataID &ID) const = 0;
    virtual QString GetIDList(const QString &Delimeter) const = 0;
    virtual void UpdateHash() = 0;
};

// The work of a list run for one item, the item's name for the progress
// display, and the finishing callback that receives the list.
template <class T> using TBasicProc = std::function<void(T *Item)>;
template <class T> using TBasicStrFunc = std::function<QString(T *Item)>;
using TBasicListProc = std::function<void(IPropList *List)>;

// Keeps the runs over a list's items and the list apart in time: a run works
// on the list only while it is inside; a list that is destroyed shuts the
// door and waits for the runs inside (on other threads) to leave, serving
// the main thread's hand-overs meanwhile, so a run that waits for the main
// thread cannot deadlock with it.
class TListRunGuard
{
public:
    // False once the list is gone: the run must not touch it.
    bool Enter();
    void Leave();
    bool IsGone() const;
    // Called by the list's destructor.
    void Close();

private:
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FGone = false;
    std::vector<std::thread::id> FInside;

    bool OthersInside() const;
};

namespace PropListDetail {
// The items' keys under several report variables, each value asked once, and
// the order they give. VarName holds the names separated by ","; empty names
// are dropped; a name containing "!" sorts descending (every "!" removed).
// Within one name the keys follow CompareVariants: when every value the items
// answered is of a numeric kind, numbers compare by value (items without a
// value, or whose value does not convert, go first); otherwise every value
// compares as its text ignoring the case of ASCII letters (no value counts as
// the empty text). Unlike comparing the values pair by pair, this is a strict
// weak order for any mix of kinds; the sort is stable.
class TReportValueOrder
{
public:
    explicit TReportValueOrder(const QString &VarName);
    const QStringList &Names() const { return FNames; }
    // The values of the next item, one per name (invalid when not answered).
    void AddItem(const QVariantList &Values);
    std::vector<int> SortedOrder() const;

private:
    struct TColumn
    {
        bool Descending = false;
        std::vector<QVariant> Values;
        bool Numeric = true;
        std::vector<double> Numbers;
        std::vector<QString> Texts;
    };
    QStringList FNames;
    std::vector<TColumn> FColumns;
    int FCount = 0;
};

// Names the report variable of a list answers.
bool ListReportValue(int Count, QString VarName, QVariant &Value, const QString &Prefix);

// Rewrites a folder after its items were saved: deletes every file that
// matches the mask (subfolders included) and was not just written, then the
// empty subfolders.
void RemoveStaleFiles(const QString &AFolder, const QString &AMask, const QStringList &AWritten);
// The files of a folder that match the mask, full paths in search order.
QStringList FindItemFiles(const QString &AFolder, const QString &AMask, bool Recurse);
// Paths compared as the file system sees them.
QString SamePathKey(const QString &APath);

// Rows of a view's selection, by position.
int ViewRowCount(const QItemSelectionModel &View);
bool IsViewRowSelected(const QItemSelectionModel &View, int Row);
// Row i selected or not as Flags[i] says; rows beyond Flags keep their state.
void SetViewRowsSelected(QItemSelectionModel &View, const std::vector<bool> &Flags);
} // namespace PropListDetail

template <class T> class TBasicPropList : public TAbstractDataList<T>, public IPropList
{
    static_assert(std::is_base_of_v<TBasicProp, T>, "a property list holds property objects");
    using Base = TAbstractDataList<T>;

public:
    // A sort order: negative when Left goes first, 0 when equal, positive
    // when Right goes first. Plain functions and bound methods convert to it.
    using TComparison = std::function<int(T *Left, T *Right)>;

    explicit TBasicPropList(bool AOwnsObjects = true) : Base(AOwnsObjects), Ini(this) {}
    ~TBasicPropList() override { CloseRuns(); }

    // Makes a list of class L and fills it with deep copies of List's items.
    template <class L = TBasicPropList<T>>
    static std::unique_ptr<L> CreateCopy(bool AOwnsObjects, const TBasicPropList<T> &List)
    {
        auto Result = std::make_unique<L>(AOwnsObjects);
        Result->AssignCopy(List);
        return Result;
    }

    QString ClassName() const override
    {
        return QStringLiteral("TBasicPropList<%1>").arg(T::StaticClassName());
    }

    TIniParser<T> Ini;
    // Set by the list's owner while it loads the list; nothing here reads it.
    bool IsLoading = false;

    const TComparison &OnCompare() const { return FOnCompare; }
    void SetOnCompare(const TComparison &Value) { FOnCompare = Value; }

    using Base::Add;
    using Base::Remove;
    int Count() const override { return Base::Count(); }
    TDataFile &ListDataFile() override { return Base::DataFile; }
    TBasicProp *PropByIndex(int Index) const override { return Base::ByIndex(Index); }
    int IndexOfProp(const TBasicProp *Value) const override
    {
        const T *Item = dynamic_cast<const T *>(Value);
        return Item ? Base::IndexOf(Item) : -1;
    }

    // --- text ---------------------------------------------------------------
    // The body of the list text: clears the list and reads every item; no hooks.
    void Read(const QStringList &AStrings) override { Ini.ListReadStrings(AStrings); }
    void Write(QStringList &AStrings, bool AddSection) override
    {
        Ini.ListSaveToStrings(AStrings, AddSection, false);
    }
    // The whole read with the hooks.
    virtual bool LoadFromStrings(const QStringList &AStrings)
    {
        return Ini.ListLoadFromStrings(AStrings);
    }
    TBasicPropList &FromString(const QString &Value)
    {
        Ini.ListLoadFromString(Value);
        return *this;
    }
    virtual QString ToString() { return Ini.ListToString(); }
    // The parser takes its format from the default item's parser.
    void SetDefaultIni() override { Ini.TIniParserFormat::Assign(Base::EmptyProp()->Ini); }
    std::unique_ptr<T> NewItem() override
    {
        std::unique_ptr<T> Item = Base::NewItem();
        if (Item->Ini.ItemIDs.isEmpty())
            Item->Ini.SetIDs(Ini.ItemIDs);
        return Item;
    }
    virtual void SetDefault(const TBasicProp *Value) { Q_UNUSED(Value); }
    void Update() {}

    // --- files and folders --------------------------------------------------
    // The list's file, and the same name for every item.
    virtual void SetDataFileName(const QString &AFileName)
    {
        Base::DataFile.SetFileName(AFileName);
        for (T *Item : *this)
            Item->SetDataFileName(AFileName);
    }
    TDataFile GetDataFile() const { return Base::DataFile; }
    // True when a non-empty text was read (or the before-read hook loaded the
    // list). A missing file leaves the items as they are.
    virtual bool LoadFromFile(const QString &AFileName)
    {
        if (!AFileName.isEmpty())
            SetDataFileName(AFileName);
        return Ini.ListLoadFromFile();
    }
    virtual void SaveToFile(const QString &AFileName)
    {
        if (!AFileName.isEmpty())
            SetDataFileName(AFileName);
        Ini.ListSaveToFile(false);
    }
    // Adds the items of a file to the end of the list without sorting.
    virtual bool AppendFromFile(const QString &AFileName);
    // What this class's AppendFromFile of every file in turn gives, but up to
    // Threads files (0: one per processor core) are read at once. Answers how
    // many files were read.
    int AppendFromFiles(const QStringList &FileNames, int Threads = 0);
    // Reloads the items from the folder's item files: items whose file is gone
    // leave, changed files are reloaded, new files become items. Answers
    // whether the list changed; Append loads every file as a new item.
    virtual bool LoadFromFolder(const QString &AFolder, bool Recurse, bool Append);
    // Writes every item to its own file in the folder; afterwards the folder
    // holds exactly the list's item files.
    virtual void SaveToFolder(const QString &AFolder);
    bool LoadFromPath(const QString &APath, bool Recurse) override;
    void SaveToPath(const QString &APath) override;
    virtual bool ReloadItem(T *Data, const QString &FileName)
    {
        return Data->LoadFromFile(FileName);
    }
    // The first item from StartIndex on whose file has the name part of FileName.
    int IndexOfFileName(const QString &FileName, int StartIndex = 0) const;
    T *FindByFileName(const QString &FileName, int StartIndex = 0) const
    {
        return Base::ByIndex(IndexOfFileName(FileName, StartIndex));
    }

    // --- items, copies and membership ----------------------------------------
    // Adds a deep copy of Value; null gives null.
    virtual T *AddCopy(const T *Value, bool DoSort = false, int Index = -1);
    // The items of List themselves: with both lists owning them, one of the
    // two must give them up (ExtractAll) before it is destroyed.
    void AddList(const TBasicPropList<T> &List, bool DoSort = false, int Index = -1)
    {
        AddItems(List, DoSort, Index, false);
    }
    void AddListCopy(const TBasicPropList<T> &List, bool DoSort = false, int Index = -1)
    {
        AddItems(List, DoSort, Index, true);
    }
    // The items of List (copies when Copy) in place of the list's own, then
    // List's file record.
    virtual void Assign(const TBasicPropList<T> &List, bool Copy);
    void AssignCopy(const TBasicPropList<T> &List) { Assign(List, true); }
    // A plain property list (not of a derived class) with deep copies of all
    // items and the file record.
    std::unique_ptr<TBasicPropList<T>> Clone(bool AOwnsObjects = true) const
    {
        auto Result = std::make_unique<TBasicPropList<T>>(AOwnsObjects);
        Result->AssignCopy(*this);
        return Result;
    }
    // A list that answers false keeps its last item.
    virtual bool AllowEmpty() { return true; }
    void Remove(T *Value) override
    {
        if (!AllowEmpty() && Count() == 1)
            return;
        Base::Remove(Value);
    }
    // Empties the list without destroying any item.
    virtual void ExtractAll() { Base::ReleaseAll(); }
    void ClearExceptDefault()
    {
        for (int I = Count() - 1; I >= 0; --I)
            if (Base::Items(I) != Base::GetDefault())
                Remove(I);
    }
    // Removes items until at most NewCount remain.
    void Crop(int NewCount, TDataSelectType DeleteMode);
    bool IsEmpty() const { return Count() == 0; }
    T *RandomItem() const
    {
        return IsEmpty() ? nullptr
                         : Base::Items(static_cast<int>(
                               QRandomGenerator::global()->bounded(static_cast<quint32>(Count()))));
    }
    IPropList *AsList() { return static_cast<IPropList *>(this); }
    IIDPropList *AsIDList() override;

    bool IsDuplicate(T *Value) override
    {
        Q_UNUSED(Value);
        return false;
    }
    // Every whole-list read ends sorted.
    void OnCheckAfterRead() override
    {
        Base::OnCheckAfterRead();
        Sort();
    }
    // Every whole-list write first sorts the list and drops its invalid items.
    void OnCheckBeforeWrite() override;

    // --- sorting and report values -------------------------------------------
    void Sort() override
    {
        if (FOnCompare)
            Sort(FOnCompare);
    }
    void Sort(const TComparison &Comparition)
    {
        Base::SortItems([&](T *Left, T *Right) { return Comparition(Left, Right) < 0; });
    }
    void SortByReportValue(const QString &VarName, const QString &Prefix) override;
    // The list's report variable "Count".
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override
    {
        return PropListDetail::ListReportValue(Count(), VarName, Value, Prefix);
    }

    // --- selection -------------------------------------------------------------
    void ClearSelection() override
    {
        for (T *Item : *this)
            Item->Selected = false;
    }
    // Fills SelectedList with the selected items (copies when DoCopy).
    void GetSelection(TBasicPropList<T> &SelectedList, bool DoCopy) const;
    // Selects exactly the very objects that SelectedList holds.
    void SetSelection(const TBasicPropList<T> &SelectedList);
    // Item i and row i of a view showing the list in list order, one row per item.
    virtual void SelectionFromListView(const QItemSelectionModel &ListView);
    virtual void SelectionToListView(QItemSelectionModel &ListView) const;

    // --- list runs -------------------------------------------------------------
    // Runs ItemMethod for every item on a worker thread and hands OnFinished
    // (with the list) to the main thread afterwards. ProcDisplay, when given,
    // shows the items' names and lets the user cancel; it must outlive the run.
    void ProcessListAsync(IProcessDisplay *ProcDisplay, const TBasicStrFunc<T> &ItemName,
                          const TBasicProc<T> &ItemMethod, const TBasicListProc &OnFinished)
    {
        DoProcessList(ProcDisplay, ItemName, ItemMethod, OnFinished, false);
    }
    // The same with the work handed to the main thread, without a callback.
    void ProcessListSync(IProcessDisplay *ProcDisplay, const TBasicStrFunc<T> &ItemName,
                         const TBasicProc<T> &ItemMethod)
    {
        DoProcessList(ProcDisplay, ItemName, ItemMethod, {}, true);
    }
    void DoProcessList(IProcessDisplay *ProcDisplay, const TBasicStrFunc<T> &ItemName,
                       const TBasicProc<T> &ItemMethod, const TBasicListProc &OnFinished,
                       bool Synchronized);

protected:
    // Stops the runs over this list and waits for the one step in progress.
    // A derived list with members of its own calls it first in its destructor.
    void CloseRuns()
    {
        if (FRuns)
            FRuns->Close();
    }

private:
    TComparison FOnCompare;
    std::shared_ptr<TListRunGuard> FRuns;

    void AddItems(const TBasicPropList<T> &List, bool DoSort, int Index, bool Copy);
    static void RunBody(const std::shared_ptr<TListRunGuard> &Guard, TBasicPropList<T> *List,
                        IProcessDisplay *ProcDisplay, const TBasicStrFunc<T> &ItemName,
                        const TBasicProc<T> &ItemMethod, const TBasicListProc &OnFinished);
};

// The untyped list of property objects handed to shared code.
class TPropList : public TBasicPropList<TBasicProp>
{
public:
    using TBasicPropList<TBasicProp>::TBasicPropList;
};

// --- implementation ----------------------------------------------------------

template <class T> bool TBasicPropList<T>::AppendFromFile(const QString &AFileName)
{
    TBasicPropList<T> Loaded(true);
    if (!Loaded.LoadFromFile(AFileName))
        return false;
    std::vector<std::unique_ptr<T>> Items = Loaded.TakeItems();
    for (auto &Item : Items)
        Add(std::move(Item), false, -1);
    return true;
}

template <class T> int TBasicPropList<T>::AppendFromFiles(const QStringList &FileNames, int Threads)
{
    int Read = 0;
    TKeyLineCutters Cutters;
    ReadListFiles<TBasicPropList<T>>(
        FileNames, Threads,
        [&Cutters](const QString &FileName) {
            const TKeyLineCutters::TLend Lend(Cutters);
            auto Loaded = std::make_unique<TBasicPropList<T>>(true);
            if (!Loaded->LoadFromFile(FileName))
                Loaded.reset();
            return Loaded;
        },
        [&](std::unique_ptr<TBasicPropList<T>> Loaded, qsizetype) {
            if (!Loaded)
                return;
            ++Read;
            for (auto &Item : Loaded->TakeItems())
                Add(std::move(Item), false, -1);
        });
    return Read;
}

template <class T>
bool TBasicPropList<T>::LoadFromFolder(const QString &AFolder, bool Recurse, bool Append)
{
    if (!AFolder.isEmpty())
        Base::DataFile.Folder = AFolder;
    bool Loaded = false;
    this->OnBeforeRead(QStringList(), Loaded);
    if (Loaded)
        return true;

    QStringList Found =
        PropListDetail::FindItemFiles(Base::DataFile.Folder, Base::DataFile.FileMask, Recurse);
    bool Changed = false;
    if (!Append) {
        QHash<QString, qsizetype> Where;
        for (qsizetype I = 0; I < Found.size(); ++I)
            Where.insert(PropListDetail::SamePathKey(Found.at(I)), I);
        QSet<qsizetype> Struck;
        for (T *Item : Base::ReverseList()) {
            const auto It = Where.constFind(PropListDetail::SamePathKey(Item->DataFile.FileName()));
            if (It == Where.constEnd() || Struck.contains(It.value())) {
                Remove(Item);
            } else {
                Struck.insert(It.value());
                if (!Item->DataFile.IsChanged())
                    continue;
                Item->LoadFromFile(QString());
            }
            Changed = true;
        }
        QStringList Left;
        for (qsizetype I = 0; I < Found.size(); ++I)
            if (!Struck.contains(I))
                Left.append(Found.at(I));
        Found = Left;
    }
    for (const QString &Path : std::as_const(Found)) {
        std::unique_ptr<T> Item = NewItem();
        if (!ReloadItem(Item.get(), Path))
            continue;
        Add(std::move(Item), false, -1);
        Changed = true;
    }
    if (Changed) {
        Sort();
        this->OnAfterRead(QStringList());
        this->OnCheckAfterRead();
    }
    return Changed;
}

template <class T> void TBasicPropList<T>::SaveToFolder(const QString &AFolder)
{
    if (Base::DataFile.FileMask.isEmpty())
        throw Exception(QStringLiteral("FileMask is not set for") + this->ClassName());
    if (!AFolder.isEmpty())
        Base::DataFile.Folder = AFolder;
    // Every item is written (each file replaced atomically) before anything
    // is deleted, so a failed save leaves the files of the other items alone.
    QStringList Written;
    for (T *Item : *this) {
        Item->SaveToDefaultFile(Base::DataFile.Folder);
        Written.append(Item->DataFile.FileName());
    }
    PropListDetail::RemoveStaleFiles(Base::DataFile.Folder, Base::DataFile.FileMask, Written);
}

template <class T> bool TBasicPropList<T>::LoadFromPath(const QString &APath, bool Recurse)
{
    if (TFileUtil::IsFolder(APath))
        return LoadFromFolder(APath, Recurse, false);
    return LoadFromFile(APath);
}

template <class T> void TBasicPropList<T>::SaveToPath(const QString &APath)
{
    if (TFileUtil::IsFolder(APath))
        SaveToFolder(APath);
    else
        SaveToFile(APath);
}

template <class T>
int TBasicPropList<T>::IndexOfFileName(const QString &FileName, int StartIndex) const
{
    if (StartIndex < 0)
        DataListErrors::RaiseIndexError(StartIndex, Count());
    TDataFile Wanted;
    Wanted.SetFileName(FileName);
    for (int I = StartIndex; I < Count(); ++I)
        if (Base::Items(I)->DataFile.FileNameOnly == Wanted.FileNameOnly)
            return I;
    return -1;
}

template <class T> T *TBasicPropList<T>::AddCopy(const T *Value, bool DoSort, int Index)
{
    if (!Value)
        return nullptr;
    std::unique_ptr<TAbstractData> Made = Value->New();
    std::unique_ptr<T> Copy;
    if (Made) {
        T *Typed = dynamic_cast<T *>(Made.get());
        if (!Typed)
            DataListErrors::RaiseInvalidCast(Made->ClassName(), T::StaticClassName());
        Made.release();
        Copy.reset(Typed);
    } else {
        Copy = NewItem();
    }
    Copy->Assign(static_cast<const TBasicProp &>(*Value));
    return Add(std::move(Copy), DoSort, Index);
}

template <class T>
void TBasicPropList<T>::AddItems(const TBasicPropList<T> &List, bool DoSort, int Index, bool Copy)
{
    for (T *Item : List) {
        if (Copy)
            AddCopy(Item, false, Index);
        else
            Add(Item, false, Index);
        if (Index != -1)
            ++Index;
    }
    if (DoSort)
        Sort();
}

template <class T> void TBasicPropList<T>::Assign(const TBasicPropList<T> &List, bool Copy)
{
    if (&List == this)
        return;
    this->Clear();
    AddItems(List, false, -1, Copy);
    Base::DataFile.Assign(List.DataFile);
}

template <class T> void TBasicPropList<T>::Crop(int NewCount, TDataSelectType DeleteMode)
{
    NewCount = std::max(NewCount, 0);
    while (Count() > NewCount) {
        const int Before = Count();
        switch (DeleteMode) {
        case TDataSelectType::dstFromStart:
            Remove(0);
            break;
        case TDataSelectType::dstFromEnd:
            Remove(Count() - 1);
            break;
        case TDataSelectType::dstRandom:
            Remove(static_cast<int>(
                QRandomGenerator::global()->bounded(static_cast<quint32>(Count()))));
            break;
        }
        if (Count() == Before)
            break;
    }
}

template <class T> void TBasicPropList<T>::OnCheckBeforeWrite()
{
    Base::OnCheckBeforeWrite();
    Sort();
    for (T *Item : Base::ReverseList())
        if (!Item->IsValid())
            Remove(Item);
}

template <class T>
void TBasicPropList<T>::SortByReportValue(const QString &VarName, const QString &Prefix)
{
    PropListDetail::TReportValueOrder Order(VarName);
    if (Order.Names().isEmpty())
        return;
    for (T *Item : *this) {
        QVariantList Values;
        Values.reserve(Order.Names().size());
        for (const QString &Name : Order.Names()) {
            QVariant Value;
            Item->ReportValue(Name, Value, Prefix);
            Values.append(Value);
        }
        Order.AddItem(Values);
    }
    Base::ApplyOrder(Order.SortedOrder());
}

template <class T>
void TBasicPropList<T>::GetSelection(TBasicPropList<T> &SelectedList, bool DoCopy) const
{
    SelectedList.Clear();
    for (T *Item : *this) {
        if (!Item->Selected)
            continue;
        if (DoCopy)
            SelectedList.AddCopy(Item, false, -1);
        else
            SelectedList.Add(Item, false, -1);
    }
}

template <class T> void TBasicPropList<T>::SetSelection(const TBasicPropList<T> &SelectedList)
{
    QSet<const T *> Chosen;
    for (T *Item : SelectedList)
        Chosen.insert(Item);
    for (T *Item : *this)
        Item->Selected = Chosen.contains(Item);
}

template <class T> IIDPropList *TBasicPropList<T>::AsIDList()
{
    return dynamic_cast<IIDPropList *>(static_cast<IPropList *>(this));
}

template <class T>
void TBasicPropList<T>::DoProcessList(IProcessDisplay *ProcDisplay,
                                      const TBasicStrFunc<T> &ItemName,
                                      const TBasicProc<T> &ItemMethod,
                                      const TBasicListProc &OnFinished, bool Synchronized)
{
    if (IsEmpty())
        return;
    if (!FRuns)
        FRuns = std::make_shared<TListRunGuard>();
    if (ProcDisplay) {
        ProcDisplay->ProcessStart();
        ProcDisplay->ProcessMax(Count());
    }
    std::shared_ptr<TListRunGuard> Guard = FRuns;
    TThreadUtil::Run(
        [Guard, List = this, ProcDisplay, ItemName, ItemMethod, OnFinished] {
            RunBody(Guard, List, ProcDisplay, ItemName, ItemMethod, OnFinished);
        },
        Synchronized);
}

template <class T>
void TBasicPropList<T>::RunBody(const std::shared_ptr<TListRunGuard> &Guard,
                                TBasicPropList<T> *List, IProcessDisplay *ProcDisplay,
                                const TBasicStrFunc<T> &ItemName, const TBasicProc<T> &ItemMethod,
                                const TBasicListProc &OnFinished)
{
    const bool Inside = Guard->Enter();
    auto Finish = [&] {
        if (Inside)
            Guard->Leave();
        if (ProcDisplay)
            ProcDisplay->ProcessStop();
        if (OnFinished)
            TThreadUtil::RunMain([Guard, List, OnFinished] {
                // The list may have been destroyed since: then nobody is told.
                if (!Guard->IsGone())
                    OnFinished(List);
            });
    };
    try {
        // Only the storage of the list is touched here: its layers may be in
        // the middle of being destroyed once the guard reports it gone.
        for (int I = 0; Inside && !Guard->IsGone() && I < List->Base::Count(); ++I) {
            T *Item = List->Base::Items(I);
            if (ProcDisplay) {
                if (ProcDisplay->ProcessIsCanceled())
                    break;
                ProcDisplay->ProcessName(ItemName(Item));
                ProcDisplay->ProcessInc(1);
                ProcDisplay->ProcessMax(List->Base::Count());
            }
            ItemMethod(Item);
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}

template <class T>
void TBasicPropList<T>::SelectionFromListView(const QItemSelectionModel &ListView)
{
    const int Rows = std::min(Count(), PropListDetail::ViewRowCount(ListView));
    for (int I = 0; I < Rows; ++I)
        Base::Items(I)->Selected = PropListDetail::IsViewRowSelected(ListView, I);
}

template <class T> void TBasicPropList<T>::SelectionToListView(QItemSelectionModel &ListView) const
{
    const int Rows = std::min(Count(), PropListDetail::ViewRowCount(ListView));
    std::vector<bool> Flags;
    Flags.reserve(static_cast<size_t>(Rows));
    for (int I = 0; I < Rows; ++I)
        Flags.push_back(Base::Items(I)->Selected);
    PropListDetail::SetViewRowsSelected(ListView, Flags);
}
