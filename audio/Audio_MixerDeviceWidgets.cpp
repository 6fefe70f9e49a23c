#include "audio/Audio_MixerDevice.h"
#include "framework/ComboHelper.h"

#include <QComboBox>

void TMixerDevices::FillCombo(QComboBox *ACombo, bool Append) const
{
    if (!Append)
        ACombo->clear();
    for (TMixerDevice *Device : *this)
        ACombo->addItem(Device->GetCaption(), QVariant::fromValue(static_cast<void *>(Device)));
    TComboHelper::Prepare(ACombo, 0, 30);
}

TMixerDevice *TMixerDevices::FromCombo(const QComboBox *Combo) const
{
    // Items raises the list's index error for -1 (no selection) as for any
    // index outside the list.
    return Items(Combo->currentIndex());
}

void TMixerDevices::ToCombo(QComboBox *Combo, const QString &FullID) const
{
    Combo->setCurrentIndex(IndexOfID(FullID, false));
}
