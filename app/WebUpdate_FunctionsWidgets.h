#pragma once
// The update checker of the running program and its windows: the
// announcement of a new version, the error and "no update" messages.
#include "app/WebUpdate_Functions.h"

#include <QPointer>

class QCheckBox;
class QWidget;
class TAboutForm;

// The one checker of the process. It is never freed: a check still running
// on its worker when the program ends keeps using it.
TWebUpdate &WebUpdater();

// Announces a new version over Owner, with AutoBox (the settings window's
// automatic-check box, may be null) under the text, until a choice other than
// the list of changes is made. FetchChanges gives the list of changes at an
// address (empty when it could not be read).
void ShowUpdateAnnouncement(QWidget *Owner, const TWebUpdateAnswer &Answer,
                            const QString &CurrentVersion, QCheckBox *AutoBox,
                            const std::function<QString(const QString &URL)> &FetchChanges);

// Binds the checker to the main window, the settings window's box and the
// about box for as long as it lives: the checker's messages appear over the
// main window and the about box asks for checks. Loads the checker's stored
// state on binding and saves it when unbound.
class TWebUpdateBinding
{
public:
    TWebUpdateBinding(TWebUpdate &Update, QWidget *MainForm, QCheckBox *AutoBox, TAboutForm &About);
    ~TWebUpdateBinding();
    TWebUpdateBinding(const TWebUpdateBinding &) = delete;
    TWebUpdateBinding &operator=(const TWebUpdateBinding &) = delete;

    // A check asked for by the user (errors and "no update" shown) or by the
    // timer (silent); ignored while one runs.
    void Check(bool AutoUpdate);

private:
    TWebUpdate &FUpdate;
    QPointer<TAboutForm> FAbout;
};
