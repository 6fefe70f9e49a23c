#pragma once
// The program's one table of file kinds: their wildcard masks, their captions
// and the open/save dialog filters built from them, the tests whether a file
// belongs to a kind, and the registration of a file extension with a program
// (offered for the program's file kinds; on this desktop a shared-MIME-info
// package, a .desktop file and the default application set through xdg-mime).
//
// A filter is kept in the "caption|mask|caption|mask" form; QtFilter converts
// it for a Qt file dialog.
#include "core/Sets.h"

#include <QString>

class QComboBox;

enum class TExtensionType
{
    extAll,
    extMusic,
    extVideo,
    extMedia,
    extPelmaroList,
    extProList,
    extM3U,
    extWinampList,
    extPlayList,
    extText,
    extHTML,
    extPelmaroMedia,
    extZip,
    ext7Zip,
    extArchive,
    extXML,
    extImage,
    extExe,
    extBatch,
    extExcel,
    extAny
};
using TExtensionTypes = TSet<TExtensionType>;

class TExtension
{
public:
    // The stored masks of a simple kind (";"-separated); a composite joins its members.
    static QString GetMask(TExtensionType AType);
    // Replaces a kind's stored masks (composites keep answering from their members).
    static void SetMask(TExtensionType AType, const QString &Value);
    static QString Masks(const TExtensionTypes &ATypes);
    // The masks without their "*" (".mp3;.wav").
    static QString GetExt(TExtensionType AType);
    // The language text of the kind's caption; empty for a composite.
    static QString Caption(TExtensionType AType);
    // "caption|masks"; empty for a simple kind without a caption.
    static QString GetFilter(TExtensionType AType);
    static QString Filters(const TExtensionTypes &ATypes);

    // Whether "*" + AExt (with its dot) occurs in the masks of a kind of the set.
    static bool ExtIn(const QString &AExt, const TExtensionTypes &AExtTypes);
    static bool FileIn(const QString &AFile, const TExtensionTypes &AExtTypes);
    // Whether "*" + the file's extension is one item of the mask list ("*.*": any file).
    static bool FileIn(const QString &AFile, const QString &AExtensions);

    // The combo box lists "caption (masks)" for each kind and selects the first.
    static void FillCombo(QComboBox *Combo, const TExtensionTypes &ATypes);
    // The masks inside the last parentheses of the combo box's text, else its whole text.
    static QString FromCombo(const QComboBox *Combo);

    // The mask of pair Index (counted from 1) without its first character; empty when the
    // filter has no such pair.
    static QString FilterByIndex(const QString &Filters, int Index);
    // The first pair (counted from 0) whose mask contains Ext ignoring case; 0 when none.
    static int FilterIndexByExt(const QString &Filters, const QString &Ext);
    // "Caption (*.a *.b);;..." for a Qt file dialog.
    static QString QtFilter(const QString &Filters);

    // The dotted extension of an extension given with or without its dot or of a whole
    // file name; empty for an empty text.
    static QString ExtensionKey(const QString &Extension);
    // AppName without blanks followed by the extension key.
    static QString ProgramKey(const QString &Extension, const QString &AppName);

    // Registers the extension for the program; the error text, empty on success.
    static QString Associate(const QString &Extension, const QString &AppName,
                             const QString &ExeName, int IconIndex, bool UseDefaultCommand,
                             bool ShowError);
    // Removes that registration; the error text, empty on success.
    static QString UnAssociate(const QString &Extension, const QString &AppName, bool ShowError);
    // Rebuilds the desktop's MIME database so that file managers see the change.
    static QString UpdateIconCache();

    // The message box shows the errors of Associate and UnAssociate; it lives higher up
    // and installs itself here.
    using TErrorDisplay = void (*)(const QString &Text);
    static void SetErrorDisplay(TErrorDisplay Display);
};
