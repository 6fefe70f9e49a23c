#pragma once
// The widget half of the settings file: the helpers it needs of the window
// layer above core. The framework installs its own (DPI scaling of the
// control's monitor, centring on the owner, the on-screen check, safe page
// selection, the pin picture) when it is linked; until then sizes are taken
// at 96 DPI, windows are not moved and pages are only clamped.
#include "core/IniFiles32.h"

#include <QPixmap>

class QObject;
class QTabWidget;
class QWidget;

struct TControlStateServices
{
    int (*ScaleByDPI)(const QWidget *Control, int Value) = nullptr;
    int (*UnscaleByDPI)(const QWidget *Control, int Value) = nullptr;
    void (*CenterFormOnOwner)(QWidget *Form, QObject *Owner, QWidget *PinPanel) = nullptr;
    void (*EnsureFormOnScreen)(QWidget *Form) = nullptr;
    void (*SetActivePageSafe)(QTabWidget *PageControl, int Index) = nullptr;
    // The 20-pixel picture of the pin button.
    QPixmap (*PinPicture)() = nullptr;
};

// A member left empty keeps the built-in behaviour. Called once at start-up.
void SetControlStateServices(const TControlStateServices &Services);
