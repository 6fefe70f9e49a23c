#pragma once
// A data registry whose dialog is scripted, for the tests of the registry's
// flows.
#include "core/Thread_Functions.h"
#include "media/Class_CommonData.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace testutil {

inline QString IDOf(const TBasicProp *Value)
{
    const TBasicIDProp *Identified = Value ? const_cast<TBasicProp *>(Value)->AsIDProp() : nullptr;
    return Identified ? Identified->ID() : QStringLiteral("-");
}

// A registry whose dialog is scripted: every call takes the next step, which
// edits the object and answers whether the dialog was confirmed; without a
// step left the dialog is cancelled. The hooks write what they were told.
class TFakeData : public TCommonDataMedia
{
public:
    using TDialogStep = std::function<bool(TBasicProp *Value)>;
    std::deque<TDialogStep> Dialogs;
    int DialogCalls = 0;
    QStringList Log;
    std::vector<bool> LoadedOnMainThread;

    using TCommonData::Update;
    void Update(TDataType DataType) override { Log << "Update " + DataTypeName(DataType); }

protected:
    bool DoDialog(QWidget *, TDataType, bool AllowSave, TBasicProp *Value) override
    {
        ++DialogCalls;
        Log << QStringLiteral("Dialog %1 %2").arg(IDOf(Value)).arg(AllowSave);
        if (Dialogs.empty())
            return false;
        TDialogStep Step = std::move(Dialogs.front());
        Dialogs.pop_front();
        return Step(Value);
    }
    void DoAdded(TDataType, TBasicProp *Value) override { Log << "Added " + IDOf(Value); }
    void DoChanged(TDataType, TBasicProp *Value) override { Log << "Changed " + IDOf(Value); }
    void DoEdited(TDataType, TBasicProp *Value) override { Log << "Edited " + IDOf(Value); }
    void DoLoaded(TDataType DataType) override
    {
        Log << "Loaded " + DataTypeName(DataType);
        LoadedOnMainThread.push_back(TThreadUtil::IsMainThread());
    }
    void DoNewItem(TDataType, TBasicProp *Value) override { Log << "New " + IDOf(Value); }
    void DoBeforeEdit(TDataType, TBasicProp *Value) override { Log << "BeforeEdit " + IDOf(Value); }
    void DoBeforeDelete(TDataType, TBasicProp *Value) override
    {
        Log << "BeforeDelete " + IDOf(Value);
    }
    void DoIDChanged(TDataType, const TDataID &OldID, const TDataID &NewID) override
    {
        Log << "IDChanged " + OldID + ">" + NewID;
    }
};

inline TFakeData::TDialogStep Rename(const QString &ID)
{
    return [ID](TBasicProp *Value) {
        Value->AsIDProp()->SetID(ID);
        return true;
    };
}

inline TFakeData::TDialogStep Cancel()
{
    return [](TBasicProp *) { return false; };
}

} // namespace testutil
