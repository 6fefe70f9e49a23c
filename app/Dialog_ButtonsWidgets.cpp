/*
 * Builds the controls the dialogs share and handles the keys of their two buttons. A dialog takes
 * both buttons from NewOkCancelRow, which connects neither, and passes the same pointers to
 * HandleDialogKeys from its key event.
 */
#include "app/Dialog_ButtonsWidgets.h"

#include "framework/VCL_FunctionsWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

QCheckBox *NewNamedCheck(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Check = new QCheckBox(QString::fromLatin1(Caption), Parent);
    Check->setObjectName(QLatin1String(Name));
    return Check;
}

QLabel *NewNamedLabel(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *Label = new QLabel(Caption, Parent);
    Label->setObjectName(Name);
    return Label;
}

QPushButton *NewDialogButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Button = new QPushButton(QString::fromLatin1(Caption), Parent);
    Button->setObjectName(QLatin1String(Name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // the focused one.
    Button->setAutoDefault(false);
    Button->setMinimumSize(ScaleByDPI(Parent, 100), ScaleByDPI(Parent, 26));
    return Button;
}

QHBoxLayout *NewOkCancelRow(QWidget *Dialog, QPushButton *&Ok, QPushButton *&Cancel)
{
    // The row has no parent yet, so the caller must add it to a layout; the buttons belong to
    // Dialog.
    auto *Row = new QHBoxLayout;
    Row->addStretch(1);
    Ok = NewDialogButton(Dialog, "Button_Ok", "OK");
    Cancel = NewDialogButton(Dialog, "Button_Cancel", "Cancel");
    Row->addWidget(Ok);
    Row->addWidget(Cancel);
    return Row;
}

bool HandleDialogKeys(QKeyEvent *Event, QPushButton *Ok, QPushButton *Cancel)
{
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Enter && (Event->modifiers() & Qt::ControlModifier)) {
        // With Ok null or hidden nothing is pressed, yet the key still counts as handled.
        if (Ok && Ok->isVisible())
            Ok->click();
        return true;
    }
    if (Event->key() == Qt::Key_Escape && Cancel) {
        Cancel->click();
        return true;
    }
    return false;
}
