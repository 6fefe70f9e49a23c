#pragma once
// The widget half of the data registry: what the editing flows read from the
// list view or data combo box that asked.
#include "media/Class_CommonData.h"

#include <vector>

class QWidget;

namespace CommonDataWidgets {
// The owner's selected object: the selected row of a list view when it is an
// item of List, the selected entry of a data combo box when it is one of the
// list's objects (not "All" or "None"); null otherwise.
TBasicProp *SelectedObject(QWidget *AOwner, IPropList &List);
// The objects of every selected row of a list-view owner, in row order.
std::vector<TBasicProp *> SelectedObjects(QWidget *AOwner, IPropList &List);
} // namespace CommonDataWidgets
