/*
 * Follows kinds of file from their masks to dialog filters, combo entries and tests of file names,
 * then checks how an extension is registered with the desktop. Masks, the caption lookup and the
 * error display are shared by the whole process, so tests that change them put them back for those
 * that follow. The association tests point the XDG folders into a temporary home and read the
 * written files from there.
 */
#include "core/Extension_Functions.h"
#include "core/Hooks.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using E = TExtensionType;

namespace {

const char *const MusicMasks = "*.aac;*.ac3;*.aiff;*.ape;*.flac;*.mp3;*.ogg;*.wav;*.wma";
const char *const VideoMasks = "*.mpg;*.mp4;*.avi;*.mov;*.mkv;*.ts;*.vob";

// A key without a caption here is returned as it is, which is why expected filters contain texts
// such as "Mask.Zip".
QString EnglishCaption(const QString &key)
{
    if (key == QStringLiteral("Mask.Music"))
        return QStringLiteral("Audio files");
    if (key == QStringLiteral("Mask.AllFiles"))
        return QStringLiteral("All files");
    return key;
}

} // namespace

TEST(Extension, MasksOfSimpleAndCompositeKinds)
{
    struct Case
    {
        E Type;
        QString Mask;
    };
    const Case cases[] = {
        {E::extMusic, MusicMasks},
        {E::extMedia, QString(MusicMasks) + ";" + VideoMasks},
        {E::extPlayList, "*.mpl;*.jpl;*.ppl;*.npl;*.fpl;*.hpl;*.spl;*.pro;*.pls;*.m3u"},
        {E::extArchive, "*.zip;*.7z"},
        {E::extAny, "*.*"},
        {E::extBatch, "*.cmd;*.bat"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TExtension::GetMask(c.Type), c.Mask) << int(c.Type);
    // The full mask list is too long to repeat, so only its start and its end are pinned.
    EXPECT_TRUE(TExtension::GetMask(E::extAll).startsWith(QString(MusicMasks) + ";" + VideoMasks));
    EXPECT_TRUE(TExtension::GetMask(E::extAll).endsWith(";*.xls;*.xlsx;*.*"));
    EXPECT_EQ(TExtension::GetExt(E::extArchive), QStringLiteral(".zip;.7z"));
    // The masks do not follow the order of the argument: the archive mask comes first although the
    // catch-all was named first.
    EXPECT_EQ(TExtension::Masks({E::extAny, E::extZip}), QStringLiteral("*.zip;*.*"));
}

TEST(Extension, SetMaskChangesTheKindButNotWhatCompositesAnswer)
{
    TExtension::SetMask(E::extZip, QStringLiteral("*.zip;*.zipx"));
    EXPECT_EQ(TExtension::GetMask(E::extZip), QStringLiteral("*.zip;*.zipx"));
    TExtension::SetMask(E::extArchive, QStringLiteral("*.rar"));
    // A composite is built from its members on each request. It shows the new zip mask, but not
    // the mask that was set on the composite itself.
    EXPECT_EQ(TExtension::GetMask(E::extArchive), QStringLiteral("*.zip;*.zipx;*.7z"));
    // Other tests expect the plain zip mask, and the change would outlive this one.
    TExtension::SetMask(E::extZip, QStringLiteral("*.zip"));
}

TEST(Extension, FiltersJoinCaptionsAndMasks)
{
    Hooks::SetTextLookup(&EnglishCaption);
    EXPECT_EQ(TExtension::Filters({E::extMusic, E::extAny}),
              QStringLiteral("Audio files|") + MusicMasks + QStringLiteral("|All files|*.*"));
    EXPECT_EQ(TExtension::GetFilter(E::extAny), QStringLiteral("All files|*.*"));
    // Kinds sharing a caption, and a composite built from its members.
    EXPECT_EQ(TExtension::GetFilter(E::extPlayList),
              QStringLiteral("Mask.PelmaroList|*.mpl;*.jpl;*.ppl;*.npl;*.fpl;*.hpl;*.spl|"
                             "Mask.PelmaroList|*.pro|Mask.WinampLists|*.pls;*.m3u"));
    // The Qt form puts the mask in brackets and parts entries with two semicolons. "*.*" becomes
    // "*", since Qt would otherwise leave out names without a dot.
    EXPECT_EQ(TExtension::QtFilter(TExtension::Filters({E::extArchive, E::extAny})),
              QStringLiteral("Mask.Zip (*.zip);;Mask.7Zip (*.7z);;All files (*)"));
    Hooks::SetTextLookup(nullptr);
}

TEST(Extension, FilterByIndexAndByExt)
{
    const QString filter = TExtension::Filters({E::extMusic, E::extAny});
    struct Case
    {
        int Index;
        QString Mask;
    };
    // FilterByIndex counts from 1. It takes off only the first asterisk, so the music entry reads
    // ".aac;*.ac3" and so on; an index outside the filter gives an empty text.
    const Case cases[] = {{1, QString(MusicMasks).mid(1)}, {2, ".*"}, {3, ""}, {0, ""}, {-1, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(TExtension::FilterByIndex(filter, c.Index), c.Mask) << c.Index;
    EXPECT_EQ(TExtension::FilterByIndex(QStringLiteral("Text | *.txt "), 1),
              QStringLiteral(".txt"));

    // This index counts from 0, unlike the one FilterByIndex takes, so one result cannot be passed
    // to the other without adding 1.
    EXPECT_EQ(TExtension::FilterIndexByExt(filter, QStringLiteral(".MP3")), 0);
    EXPECT_EQ(TExtension::FilterIndexByExt(TExtension::Filters({E::extZip, E::ext7Zip}),
                                           QStringLiteral(".7z")),
              1);
    // An unknown extension also gives 0 and cannot be told from a match in the first entry, even
    // though a catch-all entry is present.
    EXPECT_EQ(TExtension::FilterIndexByExt(filter, QStringLiteral(".doc")), 0);
}

TEST(Extension, ExtInIsASubstringTestFileInWithAListIsExact)
{
    struct Case
    {
        QString File;
        QString List;
        bool InMusic;
        bool InList;
    };
    // Lists are split at semicolons, trimmed and compared without regard to case. "*.*" accepts a
    // name without an extension, an empty list accepts nothing, and a dot in a folder name is not
    // taken for an extension.
    const Case cases[] = {
        {"/music/SONG.MP3", "*.wav;*.mp3", true, true},
        {"/music/song.mp", "*.mp3", true, false}, // ".mp" is part of "*.mp3"
        {"/music/song.mp3", " *.WAV ; *.MP3 ;", true, true},
        {"/music/readme", "*.*", false, true},
        {"/music/song.mp3", "", true, false},
        {"/music.d/noext", "*.d", false, false},
    };
    for (const Case &c : cases) {
        // The explicit type picks the overload for kinds; the call below passes a text and gets
        // the exact comparison.
        EXPECT_EQ(TExtension::FileIn(c.File, TExtensionTypes{E::extMusic}), c.InMusic)
            << c.File.toStdString();
        EXPECT_EQ(TExtension::FileIn(c.File, c.List), c.InList) << c.File.toStdString();
    }
    EXPECT_TRUE(TExtension::ExtIn(QStringLiteral(".mp"), {E::extMusic}));
    // An empty extension belongs to no kind, not even to the catch-all, although it would be a
    // substring of any mask.
    EXPECT_FALSE(TExtension::ExtIn(QString(), {E::extAny}));
    // The catch-all mask inside this composite does not help: ".xyz" itself does not occur in the
    // mask text.
    EXPECT_FALSE(TExtension::ExtIn(QStringLiteral(".xyz"), {E::extAll}));
}

TEST(Extension, ComboListsCaptionsWithMasksAndReadsTheMaskBack)
{
    Hooks::SetTextLookup(&EnglishCaption);
    QComboBox combo;
    TExtension::FillCombo(&combo, {E::extMusic, E::extAny});
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("All files (*.*)"));
    // The drop-down is as long as the number of entries, so nothing has to be scrolled.
    EXPECT_EQ(combo.maxVisibleItems(), 2);
    // Only the mask comes back, without the caption and the brackets.
    EXPECT_EQ(TExtension::FromCombo(&combo), QString(MusicMasks));

    combo.setEditable(true);
    // Typed text that matches no entry is returned as it stands.
    combo.setEditText(QStringLiteral("*.log;*.txt"));
    EXPECT_EQ(TExtension::FromCombo(&combo), QStringLiteral("*.log;*.txt"));
    Hooks::SetTextLookup(nullptr);
}

TEST(Extension, KeysOfAnAssociation)
{
    struct Case
    {
        QString Extension;
        QString Key;
    };
    // The key starts at the first dot, so "a.b.c" gives ".b.c", and a bare extension gains a dot.
    // Empty input stays empty.
    const Case cases[] = {
        {"tvx", ".tvx"}, {".tvx", ".tvx"}, {"report.tvx", ".tvx"}, {"a.b.c", ".b.c"}, {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(TExtension::ExtensionKey(c.Extension), c.Key) << c.Extension.toStdString();
    // Blanks are taken out of the program name before the extension key is added; the files of an
    // association are named after this key.
    EXPECT_EQ(TExtension::ProgramKey(QStringLiteral("tvx"), QStringLiteral("Tallyvox Pro")),
              QStringLiteral("TallyvoxPro.tvx"));
}

namespace {
// The display callback is a plain function with no object to store into, so the text lands here.
// Tests clear it before a call whose display they check.
QString gShown;
void RecordError(const QString &text)
{
    gShown = text;
}
} // namespace

TEST(Extension, AssociateWritesTheMimePackageAndDesktopEntry)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Data and settings both go into the temporary home, which leaves the associations of the user
    // running the tests alone.
    const testutil::ScopedEnv dataHome("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    const testutil::ScopedEnv configHome("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const QString data = home.path() + "/data";

    const QString error =
        TExtension::Associate(QStringLiteral("tvx"), QStringLiteral("Tallyvox Pro"),
                              QStringLiteral("/opt/tally vox/Tallyvox"), 0, true, false);
    // An empty text means success; otherwise the returned text is the error.
    EXPECT_EQ(error, QString());
    QFile package(data + "/mime/packages/TallyvoxPro.tvx.xml");
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(package.readAll());
    // The MIME type is made from the program key in lower case, with a hyphen in place of the dot.
    EXPECT_TRUE(xml.contains("type=\"application/x-tallyvoxpro-tvx\""));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.tvx\"/>"));
    QFile desktop(data + "/applications/TallyvoxPro.tvx.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The path contains a blank and has to be quoted, or the desktop would cut the command there.
    // %f stands for the opened file.
    EXPECT_TRUE(entry.contains("Exec=\"/opt/tally vox/Tallyvox\" %f\n"));
    EXPECT_TRUE(entry.contains("MimeType=application/x-tallyvoxpro-tvx;\n"));
    // No icon beside that program: the entry names none.
    EXPECT_FALSE(entry.contains("Icon="));
    // The entry in this list makes the program the default for the type; the desktop file alone
    // only offers it.
    QFile defaults(home.path() + "/config/mimeapps.list");
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        defaults.readAll().contains("application/x-tallyvoxpro-tvx=TallyvoxPro.tvx.desktop"));

    // The extension is given with its dot here and without it above, and both lead to the same
    // files.
    EXPECT_EQ(
        TExtension::UnAssociate(QStringLiteral(".tvx"), QStringLiteral("Tallyvox Pro"), false),
        QString());
    EXPECT_FALSE(QFile::exists(package.fileName()));
    EXPECT_FALSE(QFile::exists(desktop.fileName()));
}

// The program's icon beside it is installed into the user's icon theme with
// the entry, and goes with it.
TEST(Extension, AssociateInstallsTheProgramsIconWithTheDesktopEntry)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const testutil::ScopedEnv dataHome("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    const testutil::ScopedEnv configHome("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const QString data = home.path() + "/data";
    const QByteArray png("\x89PNG\r\n\x1a\nicon bytes");
    // The icon is looked for in the Images folder beside the program, under the program's file
    // name.
    testutil::WriteBytes(home.path() + "/bin/Images/Tallyvox.png", png);

    EXPECT_EQ(TExtension::Associate(QStringLiteral("tvx"), QStringLiteral("Tallyvox Pro"),
                                    home.path() + "/bin/Tallyvox", 0, true, false),
              QString());
    // The icon is stored under the program key, so the desktop entry can name it without path or
    // suffix.
    const QString icon = data + "/icons/hicolor/256x256/apps/TallyvoxPro.tvx.png";
    EXPECT_EQ(testutil::ReadBytes(icon), png);
    QFile desktop(data + "/applications/TallyvoxPro.tvx.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    EXPECT_TRUE(desktop.readAll().contains("\nIcon=TallyvoxPro.tvx\n"));

    EXPECT_EQ(
        TExtension::UnAssociate(QStringLiteral(".tvx"), QStringLiteral("Tallyvox Pro"), false),
        QString());
    // Nothing may stay behind in the icon theme once the association is gone.
    EXPECT_FALSE(QFile::exists(icon));
}

TEST(Extension, AssociateRefusesAnEmptyExtensionAndShowsErrors)
{
    QTemporaryDir home;
    const testutil::ScopedEnv dataHome("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    TExtension::SetErrorDisplay(&RecordError);
    gShown.clear();
    // The last argument turns the display on: the error is both returned and shown, with the same
    // text.
    const QString error = TExtension::Associate(QString(), QStringLiteral("App"),
                                                QStringLiteral("/bin/app"), 0, true, true);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(gShown, error);
    // The extension is checked before anything is written, so not even the folder exists.
    EXPECT_FALSE(QFile::exists(home.path() + "/data/mime/packages"));
    gShown.clear();
    // A lone dot counts as no extension. With the display off, the error is only returned.
    EXPECT_FALSE(
        TExtension::UnAssociate(QStringLiteral("."), QStringLiteral("App"), false).isEmpty());
    EXPECT_TRUE(gShown.isEmpty());
    TExtension::SetErrorDisplay(nullptr);
}
