/*
 * Fills a drop-down list with one sample text for each accuracy and converts between the selected
 * index and the accuracy. The item index is the ordinal, so FillCombo needs an empty list and must
 * run before the other two.
 */
#include "core/Time_FunctionsWidgets.h"

#include <QComboBox>

#include <algorithm>

namespace {
// In ordinal order, because ToCombo selects by the enumeration's value.
constexpr TTimeAccuracy AllAccuracies[] = {TTimeAccuracy::taSec, TTimeAccuracy::taDSec,
                                           TTimeAccuracy::taSSec, TTimeAccuracy::taMSec};
constexpr int MaxDropDownRows = 20;
} // namespace

void TTimeAccuracyHelper::FillCombo(QComboBox *ComboBox)
{
    for (const TTimeAccuracy accuracy : AllAccuracies)
        ComboBox->addItem(EditMask(accuracy));
    ComboBox->setCurrentIndex(0);
    ComboBox->setMaxVisibleItems(std::min(ComboBox->count(), MaxDropDownRows));
}

void TTimeAccuracyHelper::ToCombo(const TTimeAccuracy &Self, QComboBox *ComboBox)
{
    ComboBox->setCurrentIndex(int(Self));
}

TTimeAccuracy TTimeAccuracyHelper::FromCombo(TTimeAccuracy &Self, const QComboBox *ComboBox)
{
    const int index = ComboBox->currentIndex();
    Self = index >= 0 && index < int(std::size(AllAccuracies)) ? AllAccuracies[index]
                                                               : TTimeAccuracy::taSec;
    return Self;
}
