/*
 * Checks the shared pictures and settings of the application and the helpers that draw on them.
 * Pictures come in a 16 and a 20 pixel set and are found by name; the button kinds map to a file
 * filter, a picture name and a desktop icon index, from which LoadGlyph sets the icon of a button.
 * The settings object is written and read back without a file behind it.
 */
#include "framework/OVDataModule.h"
#include "core/Exception.h"
#include "core/Extension_Functions.h"
#include "core/IniFiles32.h"
#include "framework/Res_Functions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

TEST(OVDataModule, ImagesAreFoundByExactName)
{
    struct Case
    {
        bool Twenty;
        QString Name;
        int Size; // 0: none
    };
    // Names are case-sensitive and each size has its own set: "Pin" exists with 20 pixels only,
    // and "pin" in neither.
    const Case cases[] = {
        {false, "folder", 16},    {false, "Folder", 0}, {false, "playlist", 16},
        {false, "start", 16},     {true, "Pin", 20},    {false, "Pin", 0},
        {true, "pin", 0},         {false, "", 0},       {true, "play", 20},
        {true, "stop_black", 20},
    };
    for (const Case &c : cases) {
        const QPixmap png =
            c.Twenty ? TOVDataModule::GetPng_20(c.Name) : TOVDataModule::GetPng_16(c.Name);
        // An unknown name gives a null pixmap instead of an exception, which counts as size 0
        // here.
        EXPECT_EQ(png.isNull() ? 0 : png.width(), c.Size) << c.Name.toStdString();
        if (c.Size) {
            EXPECT_TRUE(png.hasAlphaChannel());
        }
    }
    EXPECT_EQ(TOVDataModule::Instance().Images_16().size(), 9);
}

TEST(OVDataModule, MissingImageRaisesInTheLookupUnderneath)
{
    try {
        TOVDataModule::FindPngImage(TOVDataModule::Instance().Images_16(), QStringLiteral("Pin"));
        // Reached only when the lookup returns. Unlike GetPng_16, it raises for a missing name,
        // and the message contains that name.
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not find image: Pin"));
    }
}

TEST(OVDataModule, ButtonEditKindsGiveTheirFilters)
{
    using namespace TOVButtonEditIconHelper;
    using X = TExtensionType;
    EXPECT_EQ(Filter(TOVButtonEditIcon::beiExe),
              TExtension::Filters({X::extExe, X::extBatch, X::extAny}));
    // The entry for all files comes last, after the programs and batch files.
    EXPECT_TRUE(Filter(TOVButtonEditIcon::beiExe).endsWith(QStringLiteral("|Mask.AllFiles|*.*")));
    EXPECT_EQ(Filter(TOVButtonEditIcon::beiFolder), TExtension::GetFilter(X::extAny));
    EXPECT_EQ(Filter(TOVButtonEditIcon::beiFile), QStringLiteral("Mask.AllFiles|*.*"));
    EXPECT_EQ(ImageName(TOVButtonEditIcon::beiExe), QStringLiteral("start"));
    EXPECT_EQ(ShellIconIndex(TOVButtonEditIcon::beiFolder), 3);
}

TEST(OVDataModule, GlyphsComeFromThePicturesOrTheDesktop)
{
    QPushButton button;
    // The last argument chooses the source: false takes the application's own picture, true the
    // icon of the desktop.
    TOVButtonEditIconHelper::LoadGlyph(TOVButtonEditIcon::beiAudio, &button, false);
    EXPECT_FALSE(button.icon().isNull());
    QPushButton shell;
    TOVButtonEditIconHelper::LoadGlyph(TOVButtonEditIcon::beiFolder, &shell, true);
    EXPECT_FALSE(shell.icon().isNull());
}

TEST(ResFunctions, ShellFolderIconIsATransparentBitmapOfTheSize)
{
    QPixmap bitmap;
    // Index 3 is the one ShellIconIndex gives for a folder.
    ASSERT_TRUE(LoadShellIcon(bitmap, 3, 16, 16));
    EXPECT_EQ(bitmap.size(), QSize(16, 16));
    EXPECT_TRUE(bitmap.hasAlphaChannel());
    // An unknown index is reported by the return value, not by an exception.
    EXPECT_FALSE(LoadShellIcon(bitmap, 9999, 16, 16));

    QPixmap picture;
    EXPECT_FALSE(LoadIconToPicture(picture, QStringLiteral("/no/such/file"), 0, 48, 48));
    EXPECT_TRUE(picture.isNull());
}

TEST(OVDataModule, SharedSettingsLiveInMemoryOnly)
{
    TIniFile32 &ini = OVDataModuleIni();
    // The empty file name means that no file stands behind the settings, so what is written lasts
    // no longer than the process.
    EXPECT_TRUE(ini.FileName().isEmpty());
    ini.StringWrite(QStringLiteral("PathEdit"), QStringLiteral("Folder"), QStringLiteral("/tmp"));
    EXPECT_EQ(ini.StringRead(QStringLiteral("PathEdit"), QStringLiteral("Folder")),
              QStringLiteral("/tmp"));
}
