#pragma once
// The options of the settings window that the main window and the HTML
// export read. The settings window fills them; until it exists they keep the
// defaults of a new installation.
#include <QString>

struct TTallyvoxOptions
{
    // The caption of the main window; empty: the program's full name.
    QString View_Title;
    // The folder the HTML export proposes next.
    QString HTMLExport_LastFolder;
    // Deleting loaded rows asks first.
    bool ConfirmDelete = true;
    // Loading clips overlapping stop times to the next start.
    bool UseMixTime = false;
};

// The process's options.
TTallyvoxOptions &TallyvoxOptions();
