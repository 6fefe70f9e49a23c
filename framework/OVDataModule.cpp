/*
 * Loads the named 16 and 20 pixel pictures from Qt resources and maps each kind of button edit to
 * a picture name, a shell icon number and a file-dialog filter. One table, IconKinds, feeds both
 * sides: the constructor takes the 16 pixel names from it, and the helper functions look up their
 * answers there through KindOf. The data module is built on the first call of Instance and shared
 * from then on.
 */
#include "framework/OVDataModule.h"

#include "core/Exception.h"
#include "core/Extension_Functions.h"
#include "core/IniFiles32.h"

#include <array>

namespace {

struct TIconKind
{
    const char *ImageName;
    int ShellIconIndex;
    TExtensionTypes Filter; // empty: all files alone
};

using X = TExtensionType;

// KindOf uses the enum's value as the index, so the rows must keep the order of TOVButtonEditIcon:
// beiExe is 6 and finds "start".
const std::array<TIconKind, 9> &IconKinds()
{
    static const std::array<TIconKind, 9> kinds = {{
        {"folder", 3, {}},
        {"file", 1, {}},
        {"audio", 116, {X::extMusic, X::extAny}},
        {"video", 115, {X::extVideo, X::extAny}},
        {"image", 117, {X::extImage, X::extAny}},
        {"media", 116, {X::extMedia, X::extAny}},
        {"start", 24, {X::extExe, X::extBatch, X::extAny}},
        {"text", 73, {X::extText, X::extAny}},
        {"playlist", 54, {X::extPlayList, X::extAny}},
    }};
    return kinds;
}

const TIconKind &KindOf(TOVButtonEditIcon icon)
{
    return IconKinds()[static_cast<int>(icon)];
}

TPngImageList LoadList(const QString &size, const QStringList &names)
{
    TPngImageList list;
    for (const QString &name : names)
        list.append({name, QPixmap(QStringLiteral(":/OVDataModule/%1/%2.png").arg(size, name))});
    return list;
}

// Turns the exception for an unknown name into a null pixmap, which callers test with isNull.
QPixmap FindOrNull(const TPngImageList &list, const QString &name)
{
    try {
        return TOVDataModule::FindPngImage(list, name);
    } catch (...) {
        return QPixmap();
    }
}

} // namespace

TIniFile32 &OVDataModuleIni()
{
    static TIniFile32 ini(QString(), TTextEncoding::UTF8, true);
    return ini;
}

TOVDataModule::TOVDataModule()
{
    // Registers the resources before the first pixmap is read; in a static library they would not
    // register by themselves.
    Q_INIT_RESOURCE(OVDataModule);
    QStringList names;
    // A picture shared by several kinds is loaded once.
    for (const TIconKind &kind : IconKinds())
        if (!names.contains(QLatin1String(kind.ImageName)))
            names << QLatin1String(kind.ImageName);
    FImages_16 = LoadList(QStringLiteral("16"), names);
    FImages_20 = LoadList(QStringLiteral("20"), {QStringLiteral("Pin"), QStringLiteral("play"),
                                                 QStringLiteral("stop_black")});
}

const TOVDataModule &TOVDataModule::Instance()
{
    static const TOVDataModule module;
    return module;
}

QPixmap TOVDataModule::FindPngImage(const TPngImageList &AList, const QString &AName)
{
    for (const TPngImageItem &item : AList)
        if (item.Name == AName)
            return item.Png;
    throw Exception(QStringLiteral("Can not find image: ") + AName);
}

QPixmap TOVDataModule::GetPng_16(const QString &AName)
{
    return FindOrNull(Instance().Images_16(), AName);
}

QPixmap TOVDataModule::GetPng_20(const QString &AName)
{
    return FindOrNull(Instance().Images_20(), AName);
}

namespace TOVButtonEditIconHelper {

QString ImageName(TOVButtonEditIcon self)
{
    return QLatin1String(KindOf(self).ImageName);
}

int ShellIconIndex(TOVButtonEditIcon self)
{
    return KindOf(self).ShellIconIndex;
}

QString Filter(TOVButtonEditIcon self)
{
    const TExtensionTypes &kinds = KindOf(self).Filter;
    return kinds.IsEmpty() ? TExtension::GetFilter(TExtensionType::extAny)
                           : TExtension::Filters(kinds);
}

} // namespace TOVButtonEditIconHelper
