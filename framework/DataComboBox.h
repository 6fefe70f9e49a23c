#pragma once
// The combo box with which a window picks one object of a data list, or all
// or none of them. Entries are found by their identifier; the box keeps the
// identifiers (or the positions of a list without identifiers) and looks the
// objects up when it needs them, so a list that reloads never leaves it
// holding a freed object.
#include "data/Class_BasicPropList.h"

#include <QComboBox>
#include <QHash>

#include <functional>
#include <memory>

enum class TDataComboBoxOption
{
    dcoAll,
    dcoNone,
    dcoLineNumbers
};
using TDataComboBoxOptions = TSet<TDataComboBoxOption, 8>;

class TDataComboBox : public QComboBox
{
    Q_OBJECT
    // The settings file stores the choice through this property.
    Q_PROPERTY(QString SelectedDataID READ SelectedDataID WRITE SetSelectedDataID)
public:
    explicit TDataComboBox(QWidget *Parent = nullptr);
    ~TDataComboBox() override;

    // Binds the list (not owned); the options change only when AOptions is not empty.
    template <class T> void SetData(TBasicPropList<T> *ADataList, TDataComboBoxOptions AOptions)
    {
        SetData(
            ADataList,
            [ADataList] { return std::unique_ptr<TBasicProp>(ADataList->NewItem().release()); },
            [ADataList]() -> TBasicProp * { return ADataList->GetDefault(); },
            dynamic_cast<TBasicIDProp *>(ADataList->EmptyProp()) != nullptr, AOptions);
    }
    // The same for a list seen through the common class of its items:
    // ANewItem makes the All and None entries, ADefault answers the item
    // selected when nothing else is, AIsIDData tells items with identifiers.
    void SetData(IPropList *ADataList, std::function<std::unique_ptr<TBasicProp>()> ANewItem,
                 std::function<TBasicProp *()> ADefault, bool AIsIDData,
                 TDataComboBoxOptions AOptions)
    {
        FDataList = ADataList;
        FNewItem = std::move(ANewItem);
        FDefault = std::move(ADefault);
        FIsIDData = AIsIDData;
        if (!AOptions.IsEmpty())
            FOptions = AOptions;
        UpdateData(-1);
    }
    IPropList *DataList() const { return FDataList; }

    TDataComboBoxOptions Options() const { return FOptions; }
    void SetOptions(TDataComboBoxOptions Value) { FOptions = Value; }
    bool AutoSelectDefault() const { return FAutoSelectDefault; }
    void SetAutoSelectDefault(bool Value) { FAutoSelectDefault = Value; }

    // Rebuilds the entries; -1 keeps the present position.
    void UpdateData(int SelectIndex);
    // Rebuilds, then selects SelectData (the first entry when it is not shown).
    void UpdateData(TBasicProp *SelectData);

    // The shown entries: All, None, then the list's items; null for a position outside
    // them or an item the list no longer holds.
    int EntryCount() const { return count(); }
    TBasicProp *Entry(int Index) const;
    // The text an entry is drawn with (numbered with dcoLineNumbers).
    QString EntryText(int Index) const;

    TBasicProp *SelectedData() const;
    void SetSelectedData(TBasicProp *Value);
    QString SelectedDataID() const;
    QString GetSelectedDataID() const { return SelectedDataID(); }
    // An empty ID selects None; an ID no entry has selects the list's default item when it
    // is shown, else the first entry.
    void SetSelectedDataID(const QString &ID);

    bool HasSelection() const { return SelectedData() != nullptr; }
    bool IsAllSelected() const;
    bool IsNoneSelected() const;
    bool IsDataSelected() const;
    bool IsIDData() const { return FDataList && FIsIDData; }
    void SelectFirst();
    // Sets the edit text; then no text is highlighted.
    void SetText(const QString &AText);
    void ClearTextSelection();

private:
    enum class TEntryKind
    {
        All,
        None,
        Item
    };
    void AddEntry(TEntryKind Kind, const QVariant &Key, const TBasicProp *Prop);
    TBasicProp *FindItem(const QVariant &Key) const;
    // The combo position of Value, -1 when it is not shown.
    int PositionOf(const TBasicProp *Value) const;
    // Whether the edit text of an editable box no longer shows the selected entry.
    bool TextDiffersFromSelection() const;

    IPropList *FDataList = nullptr;
    std::function<std::unique_ptr<TBasicProp>()> FNewItem;
    std::function<TBasicProp *()> FDefault;
    bool FIsIDData = false;
    // Every shown entry with a non-empty ID, by ID, at its position.
    QHash<TDataID, int> FHash;
    std::unique_ptr<TBasicProp> FDataAll;
    std::unique_ptr<TBasicProp> FDataNone;
    TDataComboBoxOptions FOptions;
    bool FAutoSelectDefault = true;
};
