#pragma once
// Binds a time accuracy to a drop-down list of its sample texts; the item
// index is the accuracy's ordinal.
#include "core/Time_Functions.h"

class QComboBox;

namespace TTimeAccuracyHelper {
// Appends the four sample texts in ordinal order and selects the first.
void FillCombo(QComboBox *ComboBox);
void ToCombo(const TTimeAccuracy &Self, QComboBox *ComboBox);
// taSec when nothing (or no accuracy) is selected.
TTimeAccuracy FromCombo(TTimeAccuracy &Self, const QComboBox *ComboBox);
} // namespace TTimeAccuracyHelper
