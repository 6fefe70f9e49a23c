#pragma once
// The shared pictures of the controls: two named PNG image lists (16 and 20
// pixels, drawn for this program and kept as Qt resources) and, per kind of
// button edit, its picture, its desktop icon and its file-dialog filter.
#include <QList>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class TIniFile32;

// The settings without a file that the button and path edits share while the program
// runs (their remembered dialog folders and filters): values live in memory only.
TIniFile32 &OVDataModuleIni();

struct TPngImageItem
{
    QString Name;
    QPixmap Png;
};
using TPngImageList = QList<TPngImageItem>;

class TOVDataModule
{
public:
    static const TOVDataModule &Instance();

    const TPngImageList &Images_16() const { return FImages_16; }
    const TPngImageList &Images_20() const { return FImages_20; }

    // The picture named AName (exact case, first match); a null pixmap when there is none.
    static QPixmap GetPng_16(const QString &AName);
    static QPixmap GetPng_20(const QString &AName);
    // Raises Exception("Can not find image: " + AName) when no item matches.
    static QPixmap FindPngImage(const TPngImageList &AList, const QString &AName);

private:
    TOVDataModule();
    TPngImageList FImages_16;
    TPngImageList FImages_20;
};

// The kinds of button edits.
enum class TOVButtonEditIcon
{
    beiFolder,
    beiFile,
    beiAudio,
    beiVideo,
    beiImage,
    beiMedia,
    beiExe,
    beiText,
    beiPlayList
};

namespace TOVButtonEditIconHelper {
QString ImageName(TOVButtonEditIcon self);
// The desktop icon of the kind, numbered as the original shell icons (see LoadShellIcon).
int ShellIconIndex(TOVButtonEditIcon self);
// The file-dialog filter of the kind ("caption|masks|..."), all files last.
QString Filter(TOVButtonEditIcon self);
// The button's icon becomes the kind's desktop icon (FromShell) or its own picture; on
// any failure the button keeps what it had.
void LoadGlyph(TOVButtonEditIcon self, QAbstractButton *Button, bool FromShell);
void LoadPngGlyph(TOVButtonEditIcon self, QAbstractButton *Button);
void LoadShellGlyph(TOVButtonEditIcon self, QAbstractButton *Button);
} // namespace TOVButtonEditIconHelper
