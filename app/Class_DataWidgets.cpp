/*
 * Opens the edit dialog that fits a data type and returns its answer; report settings have their
 * form here, fades and firms go through hooks.
 */
#include "app/Class_Data.h"
#include "app/Form_TallyvoxSettingsWidgets.h"
#include "audio/Class_Fade.h"

bool TData::DoDialog(QWidget *AOwner, TDataType DataType, bool AllowSave, TBasicProp *Value)
{
    const TDataDialogHooks &Dialogs = DataDialogHooks();
    switch (DataType) {
    case TDataType::dtTallyvoxSettings:
        if (auto *RepSettings = dynamic_cast<TTallyvoxSettings *>(Value))
            return TFormTallyvoxSettings::Execute(AOwner, *RepSettings, AllowSave);
        break;
    case TDataType::dtFade:
        if (auto *Fade = dynamic_cast<TFade *>(Value); Fade && Dialogs.Fade)
            return Dialogs.Fade(AOwner, *Fade, AllowSave);
        break;
    case TDataType::dtMyFirm:
        if (auto *Firm = dynamic_cast<TFirm *>(Value); Firm && Dialogs.Firm)
            return Dialogs.Firm(AOwner, *Firm, AllowSave, FMyFirms.get());
        break;
    default:
        break;
    }
    // Reached for a type without a dialog, a null Value, a Value of another class or a hook that
    // is not set.
    throw ECommonDataError(QStringLiteral("No dialog for data type: ") + DataTypeName(DataType));
}
