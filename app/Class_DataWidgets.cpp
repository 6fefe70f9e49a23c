#include "app/Class_Data.h"
#include "app/Form_TallyvoxSettingsWidgets.h"

bool TData::DoDialog(QWidget *AOwner, TDataType DataType, bool AllowSave, TBasicProp *Value)
{
    if (DataType == TDataType::dtTallyvoxSettings)
        if (auto *RepSettings = dynamic_cast<TTallyvoxSettings *>(Value))
            return TFormTallyvoxSettings::Execute(AOwner, *RepSettings, AllowSave);
    return TCommonDataReports::DoDialog(AOwner, DataType, AllowSave, Value);
}
