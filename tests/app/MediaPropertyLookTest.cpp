// The media property dialog as a user sees it, in both languages: its three
// tabs for a tagged MP3 and the warning of a missing file.
#include "app/Form_MediaPropertyWidgets.h"
#include "framework/Language_Functions.h"

#include "MediaPropertyFiles.h"
#include "common/TestUtil.h"
#include "common/WindowLook.h"

#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The offscreen test screen is 800 x 600, where the dialog is capped at nine
// tenths of it; it is looked at in the size a desktop gives it.
void ShowAsOnADesktop(TFormMediaProperty &Form)
{
    Form.setMinimumSize(Form.UncappedSize());
    Form.resize(Form.UncappedSize());
    Form.show();
}

TEST(WindowLook, MediaPropertyDialogInBothLanguages)
{
    const QString Tagged = mediaproptest::TaggedMp3();
    // The program always has the default fade preset to choose; the list makes it.
    TFadeIDList Presets;
    FadeHooks::SetPresets([&Presets] { return &Presets; });
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        testutil::WriteBytes(DataFolder.filePath("Language.ini"),
                             QByteArray("[Language]\r\nLanguage=") + Locale + "\r\n");
        LanguageManager().SetArguments({});
        LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                       "Tallyvox", DataFolder.path(), nullptr);
        const QString Suffix = QString::fromLatin1(Locale).toLower();
        {
            TFormMediaProperty Form(nullptr);
            TMedia Media;
            Media.SetFileName(Tagged);
            Media.SetTitle(QStringLiteral("The Band - Evening Song"));
            Media.Info.Partition = QStringLiteral("Утро");
            Media.Mark = TMediaMark::fmCycleStart;
            Form.FrameMediaProperty->SetMedia(Media);
            ShowAsOnADesktop(Form);
            TFrameMediaProperty &Page = *Form.FrameMediaProperty;
            const char *Names[] = {"main", "tags", "play"};
            for (int I = 0; I < Page.PageControl->count(); ++I) {
                Page.PageControl->setCurrentIndex(I);
                testutil::Look(
                    Form,
                    QStringLiteral("media-property-%1-%2").arg(QLatin1String(Names[I]), Suffix));
            }
        }
        {
            TFormMediaProperty Form(nullptr);
            TMedia Media;
            Media.SetFileName(DataFolder.filePath("Утренний эфир.mp3"));
            Media.SetTitle(QStringLiteral("Утренний эфир"));
            Media.SetDurationMs(185000);
            Form.FrameMediaProperty->SetMedia(Media);
            ShowAsOnADesktop(Form);
            testutil::Look(Form, "media-property-missing-" + Suffix);
        }
        LanguageManager().Reset();
    }
    FadeHooks::SetPresets({});
}

} // namespace
