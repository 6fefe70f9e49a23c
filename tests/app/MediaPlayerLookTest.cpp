// The preview window as a user sees it, in both languages (see WindowLook.h;
// scripts/screenshots.sh saves the grabs).
#include "app/Class_Settings.h"
#include "app/Form_MediaPlayerWidgets.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "core/IniFiles32.h"
#include "framework/Language_Functions.h"
#include "media/Class_Media.h"

#include "common/TestUtil.h"
#include "common/WindowLook.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// A settings object with its files in memory, the process's one while it lives.
class TScopedSettings
{
public:
    // The earlier global pointers are kept before they are replaced, so the destructor can put
    // them back. Settings and media settings are swapped together and then refer to the same
    // object.
    TScopedSettings() : FOwn(std::make_unique<TSettings>(QStringList{}))
    {
        FOwn->IsExitWithoutSaving = true;
        FOwn->IniFile_Main = std::make_unique<TIniFile32>();
        FOwn->IniFile_User_Tmp = std::make_unique<TIniFile32>();
        // IniFile_User points at the object that IniFile_User_Tmp owns, so replacing the latter
        // alone would leave this pointer dangling.
        FOwn->IniFile_User = FOwn->IniFile_User_Tmp.get();
        FSettingsBefore = ::Settings;
        ::Settings = FOwn.get();
        FMediaBefore = MediaSettings();
        SetMediaSettings(FOwn.get());
    }
    ~TScopedSettings()
    {
        // This body runs before FOwn is destroyed, so neither global points at a freed object.
        SetMediaSettings(FMediaBefore);
        ::Settings = FSettingsBefore;
    }
    TScopedSettings(const TScopedSettings &) = delete;
    TScopedSettings &operator=(const TScopedSettings &) = delete;
    TSettings &operator*() { return *FOwn; }

private:
    std::unique_ptr<TSettings> FOwn;
    TSettings *FSettingsBefore = nullptr;
    const TCommonSettingsMedia *FMediaBefore = nullptr;
};

// Half a minute of a song's level curve: quiet start, loud verses, a fade.
TAudioSamples SongCurve()
{
    TAudioSamples Curve;
    // 600 samples at 20 per second make the 30000 ms given as the duration; change the three
    // together.
    Curve.SamplesPerSecond = 20;
    Curve.DurationMs = 30000;
    for (int I = 0; I < 600; ++I) {
        // The envelope climbs over the first 60 samples (3 s), stays at 1 and falls over the last
        // 90 (4.5 s): sample 30 gives 0.5, and so does sample 555 with 45 / 90.
        const double Envelope = std::min({1.0, I / 60.0, (600 - I) / 90.0});
        // The beat stays between 0.45 and 1.0, so the left level never passes 30000 and fits 16
        // bits.
        const double Beat = 0.55 + 0.35 * std::abs(std::sin(I * 0.9)) + 0.1 * std::sin(I * 0.13);
        const auto Left = qint16(30000 * Envelope * Beat);
        Curve.Samples.push_back(TAudioSample{{Left, qint16(Left * 0.85)}});
    }
    Curve.LastSampleIndex = Curve.Count() - 1;
    return Curve;
}

TEST(WindowLook, PreviewPlayerInBothLanguages)
{
    TScopedSettings Settings;
    (*Settings).IniFile_User->BooleanWrite("MediaPlayer", "AutoPlay", false);
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        // The language choice must be on disk before InitLanguage is given this folder; the
        // assertion on the locale stops the test if it was not taken up.
        testutil::WriteBytes(DataFolder.filePath("Language.ini"),
                             QByteArray("[Language]\r\nLanguage=") + Locale + "\r\n");
        LanguageManager().SetArguments({});
        LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                       "Tallyvox", DataFolder.path(), nullptr);
        ASSERT_EQ(LanguageManager().Locale(), Locale);
        const bool Russian = QByteArray(Locale) == "RUS";

        TMedia Media;
        Media.SetFileName(DataFolder.filePath("song.mp3"));
        // Execute opens no window for a file that does not exist, so something must be there. The
        // curve set below spares the window from reading these bytes as audio.
        testutil::WriteBytes(Media.FileName(), "stands for a song");
        Media.SetTitle(Russian ? QStringLiteral("Исполнитель - Песня")
                               : QStringLiteral("Artist - Song"));
        Media.SetDurationMs(30000);
        Media.Fade.AudioSamples = SongCurve();
        QPointer<TFormMediaPlayer> Form = TFormMediaPlayer::Execute(nullptr, Media, {});
        ASSERT_TRUE(Form);
        EXPECT_EQ(Form->Check_AutoPlay->text(),
                  Russian ? QStringLiteral("Автозапуск проигрывания")
                          : QStringLiteral("Start playing automatically"));
        // One line break means a tool tip of exactly two lines, in either language.
        EXPECT_EQ(Form->ToolButton_Play->toolTip().count('\n'), 1);
        EXPECT_EQ(Form->ToolButton_Stop->toolTip().count('\n'), 1);
        testutil::Look(*Form, "preview-player-" + QString::fromLatin1(Locale).toLower());
        // The window keeps a pointer to the caller's item, so it is closed before Media goes out
        // of scope at the end of the round.
        TFormMediaPlayer::ClosePlayers();
        LanguageManager().Reset();
    }
}

} // namespace
