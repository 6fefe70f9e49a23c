#pragma once
// The pieces every dialog of the program is made of: named controls (their
// object names key the language files) and the keys of its two buttons.
#include <QString>

class QCheckBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

QCheckBox *NewNamedCheck(QWidget *Parent, const char *Name, const char *Caption);
QLabel *NewNamedLabel(QWidget *Parent, const QString &Name, const QString &Caption);
// A push button of the dialogs' size that Enter alone never presses.
QPushButton *NewDialogButton(QWidget *Parent, const char *Name, const char *Caption);

// The row of OK and Cancel at the right, both made.
QHBoxLayout *NewOkCancelRow(QWidget *Dialog, QPushButton *&Ok, QPushButton *&Cancel);

// Ctrl+Enter presses Ok while it is shown and Escape presses Cancel; answers
// whether the key was one of them.
bool HandleDialogKeys(QKeyEvent *Event, QPushButton *Ok, QPushButton *Cancel);
