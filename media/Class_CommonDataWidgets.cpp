/*
 * Carries a user's request to add, copy, edit, delete or clear through dialog, checks, list and
 * file. Add and Copy prepare an item outside the list and hand it to Store, which inserts it only
 * once the dialog is confirmed with a free identifier. Edit works on the live object, so it has to
 * put a rejected identifier back itself. A completed change goes through Refresh and then Save.
 * The asking widget is recognised by casting the owner, so a plain window gets the same change but
 * no row or entry is selected in it.
 */
#include "media/Class_CommonDataWidgets.h"

#include "core/Hooks.h"
#include "framework/DataComboBox.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVListView.h"
#include "media/Class_CommonSettings.h"

#include <QAbstractButton>

namespace {

void WarnDuplicate(QWidget *AOwner, const TDataID &ID)
{
    TMessageBox::Ok(AOwner, Hooks::GetVarFormat(QStringLiteral("DuplicateValue"), {ID}),
                    TMessageBoxIcon::mbiWarning);
}

// An identifier held by another object of the list. The edited object may
// hold it itself, also in other letter case: that is no duplicate.
bool IsHeldByOther(IIDPropList *IDList, const TBasicIDProp *Value, const TDataID &Before)
{
    const TDataID ID = Value->ID();
    // An unchanged identifier passes without a lookup, so an item that already shares its
    // identifier with another can still be edited.
    if (!IDList || ID == Before || !IDList->HasID(ID))
        return false;
    return IDList->PropByID(ID) != Value;
}

// The owner shows the object: a list view selects its row, a data combo box
// is refilled selecting it.
void ShowInOwner(QWidget *AOwner, IPropList &List, TBasicProp *Value)
{
    if (auto *View = qobject_cast<TOVListView *>(AOwner)) {
        // The row count comes first: after an add the list is one longer, and the new item's index
        // may lie past the old last row.
        View->SetRowCount(List.Count());
        View->SelectSingleItem(List.IndexOfProp(Value), true);
    } else if (auto *Combo = qobject_cast<TDataComboBox *>(AOwner)) {
        Combo->UpdateData(Value);
    }
}

} // namespace

namespace CommonDataWidgets {

TBasicProp *SelectedObject(QWidget *AOwner, IPropList &List)
{
    if (auto *View = qobject_cast<TOVListView *>(AOwner))
        return View->HasSelection() ? List.PropByIndex(View->SelectedIndex()) : nullptr;
    // Membership is tested by address in List, which filters out entries that stand for no item.
    if (auto *Combo = qobject_cast<TDataComboBox *>(AOwner))
        if (Combo->IsDataSelected() && List.IndexOfProp(Combo->SelectedData()) >= 0)
            return Combo->SelectedData();
    return nullptr;
}

std::vector<TBasicProp *> SelectedObjects(QWidget *AOwner, IPropList &List)
{
    std::vector<TBasicProp *> Result;
    auto *View = qobject_cast<TOVListView *>(AOwner);
    if (!View)
        return Result;
    // Both ends of a range count: 2 to 4 yields rows 2, 3 and 4. Rows without an item are skipped,
    // so the result can be shorter than the selection.
    for (const auto &[First, Last] : View->SelectedRanges())
        for (int Row = First; Row <= Last; ++Row)
            if (TBasicProp *Item = List.PropByIndex(Row))
                Result.push_back(Item);
    return Result;
}

} // namespace CommonDataWidgets

bool TCommonData::HasAccess(QWidget *AOwner, TUserAccess Access) const
{
    const TCommonSettings *S = Settings();
    // Without a settings object there is no user to ask about, and access is granted.
    return !S || S->HasAccess(Access, AOwner);
}

// The owner serves only as parent of the question; this method does not reset its rows or entries
// itself.
void TCommonData::Clear(QWidget *AOwner, TDataType DataType)
{
    TDataList &Data = Get(DataType);
    if (!TMessageBox::YesNo(AOwner, Hooks::GetVar(QStringLiteral("ClearList")),
                            TMessageBoxIcon::mbiWarning))
        return;
    Data.Access->Clear();
    Refresh(Data);
    Save(DataType);
}

// Value stays owned here until the list takes it, so a cancelled dialog frees it and leaves list
// and file untouched. After a duplicate the same item returns to the dialog with its entries kept.
TBasicProp *TCommonData::Store(QWidget *AOwner, TDataList &Data, std::unique_ptr<TBasicProp> Value,
                               QWidget *DialogOwner)
{
    QWidget *Dialog = DialogOwner ? DialogOwner : AOwner;
    IIDPropList *IDList = Data.Access->IDList();
    for (;;) {
        if (!DoDialog(Dialog, Data.DataType, true, Value.get()))
            return nullptr;
        // Items without an identifier, and lists that are not identifier lists, leave the loop
        // after the first confirmation.
        const TBasicIDProp *Identified = Value->AsIDProp();
        if (!Identified || !IDList || !IDList->HasID(Identified->ID()))
            break;
        WarnDuplicate(AOwner, Identified->ID());
    }
    // Value is empty from here on; the list owns the item and Added is the pointer to use.
    TBasicProp *Added = Data.Access->Add(std::move(Value));
    Data.Access->SetDefault(Added);
    Refresh(Data);
    Save(Data.DataType);
    DoAdded(Data.DataType, Added);
    DoChanged(Data.DataType, Added);
    // Runs after Refresh has sorted the list, so the index looked up is the item's final row.
    ShowInOwner(AOwner, *Data.List, Added);
    return Added;
}

TBasicProp *TCommonData::Add(QWidget *AOwner, TDataType DataType,
                             std::unique_ptr<TBasicProp> NewValue, QWidget *DialogOwner)
{
    TDataList &Data = Get(DataType);
    if (!HasAccess(AOwner, TUserAccess::uaAddData))
        return nullptr;
    // An item supplied by the caller is not initialised again, but DoNewItem still sees it.
    if (!NewValue) {
        NewValue = Data.Access->NewItem();
        NewValue->InitNewItem();
    }
    DoNewItem(DataType, NewValue.get());
    return Store(AOwner, Data, std::move(NewValue), DialogOwner);
}

TBasicProp *TCommonData::Copy(QWidget *AOwner, TBasicProp *Value, TDataType DataType,
                              QWidget *DialogOwner)
{
    TDataList &Data = Get(DataType);
    TBasicProp *Source = Value ? Value : CommonDataWidgets::SelectedObject(AOwner, *Data.List);
    if (!Source)
        return nullptr;
    std::unique_ptr<TBasicProp> Copied = Data.Access->NewItem();
    Copied->InitNewItem();
    // Assign follows InitNewItem so that what it copies from the source replaces the initial
    // values.
    Copied->Assign(*Source);
    DoNewItem(DataType, Copied.get());
    return Store(AOwner, Data, std::move(Copied), DialogOwner);
}

bool TCommonData::Edit(QWidget *AOwner, TBasicProp *Value, TDataType DataType, QWidget *DialogOwner)
{
    TDataList &Data = Get(DataType);
    TBasicProp *Edited = Value ? Value : CommonDataWidgets::SelectedObject(AOwner, *Data.List);
    if (!Edited)
        return false;
    DoBeforeEdit(DataType, Edited);
    TBasicIDProp *Identified = Edited->AsIDProp();
    // The identifier as it stood before the dialog, however often the
    // dialog sets it.
    const TDataID Before = Identified ? Identified->ID() : TDataID();
    IIDPropList *IDList = Data.Access->IDList();
    // Lacking the right does not end the flow: the dialog still opens, told to show the item
    // read-only.
    const bool AllowSave = HasAccess(nullptr, TUserAccess::uaEditData);
    QWidget *Dialog = DialogOwner ? DialogOwner : AOwner;
    for (;;) {
        if (!DoDialog(Dialog, DataType, AllowSave, Edited))
            return false;
        if (!Identified || !IsHeldByOther(IDList, Identified, Before))
            break;
        // The rejected identifier is copied for the warning before it is overwritten. If "A" was
        // changed to "B" and another item holds "B", the item is "A" again before the message
        // appears, so cancelling the next dialog cannot leave the duplicate in the list. Other
        // values set in the dialog stay.
        const TDataID Rejected = Identified->ID();
        Identified->SetID(Before);
        Identified->OldID = Before;
        WarnDuplicate(AOwner, Rejected);
    }
    const bool IDChanged = Identified && Identified->ID() != Before;
    // The item changed its identifier in place, so the lookup is rebuilt before the list is
    // refreshed and saved.
    if (IDChanged && IDList)
        IDList->UpdateHash();
    Data.Access->SetDefault(Edited);
    Refresh(Data);
    Save(DataType);
    ShowInOwner(AOwner, *Data.List, Edited);
    DoEdited(DataType, Edited);
    DoChanged(DataType, Edited);
    if (IDChanged) {
        DoIDChanged(DataType, Before, Identified->ID());
        // Rebuilt again because an override of DoIDChanged may itself alter identifiers in this
        // list.
        if (IDList)
            IDList->UpdateHash();
    }
    return true;
}

bool TCommonData::Delete(QWidget *AOwner, TBasicProp *Value, TDataType DataType)
{
    TDataList &Data = Get(DataType);
    if (!HasAccess(AOwner, TUserAccess::uaDeleteData))
        return false;
    auto *View = qobject_cast<TOVListView *>(AOwner);
    std::vector<TBasicProp *> Chosen;
    int FirstSelected = -1;
    if (View) {
        // Objects are collected before anything is removed, since each removal shifts the rows
        // behind it. With a list view, Value is ignored.
        Chosen = CommonDataWidgets::SelectedObjects(AOwner, *Data.List);
        FirstSelected = View->SelectedIndex();
    } else if (Value && Data.List->IndexOfProp(Value) >= 0) {
        Chosen.push_back(Value);
    }
    if (Chosen.empty())
        return false;
    // With three items in a list that must not be empty, choosing two passes and choosing all
    // three is refused before the confirmation.
    if (!Data.Access->AllowEmpty() && static_cast<int>(Chosen.size()) >= Data.List->Count()) {
        TMessageBox::Ok(AOwner, Hooks::GetVar(QStringLiteral("WarningListCantBeEmpty")),
                        TMessageBoxIcon::mbiWarning);
        return false;
    }
    if (!TMessageBox::OkCancel(AOwner, Hooks::GetVar(QStringLiteral("DeleteSelected")),
                               TMessageBoxIcon::mbiWarning))
        return false;
    IIDPropList *IDList = Data.Access->IDList();
    for (TBasicProp *Item : Chosen) {
        if (const TBasicIDProp *Identified = Item->AsIDProp()) {
            // Both hooks run while the item still exists; after Remove its pointer is invalid.
            DoIDChanged(DataType, Identified->ID(), TDataID());
            if (IDList)
                IDList->UpdateHash();
        }
        DoBeforeDelete(DataType, Item);
        Data.Access->Remove(Item);
    }
    if (View) {
        View->SetRowCount(Data.List->Count());
        // Asks for the row above the former selection: index 3 gives 2, and index 0 gives -1,
        // which is no row.
        View->SelectSingleOrFirst(FirstSelected - 1);
    } else if (auto *Combo = qobject_cast<TDataComboBox *>(AOwner)) {
        Combo->UpdateData(-1);
    }
    Data.Access->SetDefault(nullptr);
    Refresh(Data);
    Save(DataType);
    return true;
}

void TCommonData::SetupDataCombo(TDataType DataType, TDataComboBox *Combo,
                                 QAbstractButton *EditButton, QAbstractButton *AddButton,
                                 TDataComboBoxOptions ComboOptions)
{
    TDataList &Data = Get(DataType);
    TDataListAccess *Access = Data.Access.get();
    // The callbacks hold a bare pointer to the registration's access object, so the registration
    // must outlast their use. A list without a default item counts as having no identifiers here.
    Combo->SetData(
        Data.List, [Access] { return Access->NewItem(); }, [Access] { return Access->Default(); },
        Access->Default() && Access->Default()->AsIDProp(), ComboOptions);
    if (AddButton)
        QObject::connect(AddButton, &QAbstractButton::clicked, Combo, [this, DataType, Combo] {
            if (TBasicProp *Added = Add(Combo, DataType))
                Combo->UpdateData(Added);
        });
    if (EditButton)
        QObject::connect(EditButton, &QAbstractButton::clicked, Combo, [this, DataType, Combo] {
            if (!Combo->IsDataSelected()) {
                TMessageBox::Warning(Combo, Hooks::GetVar(QStringLiteral("WarningNoDataSelected")));
                return;
            }
            TBasicProp *Selected = Combo->SelectedData();
            if (Edit(Combo, Selected, DataType))
                Combo->UpdateData(Selected);
        });
}
