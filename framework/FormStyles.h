#pragma once
// Showing a window modally while the program's other windows are taken out of
// stay-on-top, so that no stay-on-top window of the program can hide it.
//
// Modal windows nest (a message box over a settings dialog over the main
// window), so what each modal window set aside is kept on a stack and each one
// restores exactly what it changed: a stay-on-top window is on top again once
// the outermost modal window closes, and the inner ones leave it set aside.
class QDialog;
class QWidget;

class TFromStyles
{
public:
    // Every window of the program except ExceptForm becomes a normal window with tag -1;
    // what changed is pushed as one frame.
    static void NormalizeForms(QWidget *ExceptForm);
    // Pops the newest frame and gives its windows their style and tag back; a window that
    // is gone or fails is skipped.
    static void RestoreForms();
    // Frames not yet restored.
    static int Depth();
};

// NormalizeForms, the dialog shown modally, then (always) RestoreForms; the modal result.
int ShowModalNormalized(QDialog *Form);
