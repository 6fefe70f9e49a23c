// The windows of the Archive page as a user sees them, in both languages:
// no caption cut off. With TALLYVOX_SCREENSHOT_DIR set the grabs are also
// saved there as PNG files, to be looked at.
#include "app/Class_Data.h"
#include "app/Class_DataUpgrade.h"
#include "app/Form_FadeWidgets.h"
#include "app/Form_FirmWidgets.h"
#include "app/Form_MediaPlayerWidgets.h"
#include "app/Form_MySQLSettingsWidgets.h"
#include "app/Form_SettingsWidgets.h"
#include "app/Form_TallyvoxSettingsWidgets.h"
#include "app/Form_TallyvoxWidgets.h"
#include "app/Form_TextViewWidgets.h"
#include "app/Frame_DataConfigWidgets.h"
#include "app/Frame_VisualFadeWidgets.h"
#include "audio/Class_Fade.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/Class_SettingsTree.h"
#include "framework/Dialog_Message.h"
#include "framework/Language_Functions.h"
#include "framework/OVListView.h"
#include "media/Class_Media.h"
#include "media/Class_MediaList.h"
#include "reports/Class_Firm.h"

#include "AppTestUtil.h"
#include "DataConfigPageFixture.h"
#include "common/TestUtil.h"
#include "common/WindowLook.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

#include <memory>

namespace {

using testutil::Look;

using apptest::UseLocale;

// Each pass builds its windows after the language has been chosen. The suffix in the names of the
// grabs keeps the second language from overwriting the pictures of the first.
TEST(WindowLook, ArchivePageDialogAndQuestionInBothLanguages)
{
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        UseLocale(DataFolder, Locale);
        const QString Suffix = QString::fromLatin1(Locale).toLower();

        TData OwnData;
        // Data is a global pointer that now refers to an object of this pass. The inner blocks
        // destroy the windows first, and the pointer is cleared before OwnData goes, so nothing is
        // left pointing at a dead object.
        Data = &OwnData;
        auto Setting = std::make_unique<TTallyvoxSettings>();
        Setting->Title = QStringLiteral("Эфир за день");
        Setting->SourceFolder = DataFolder.path();
        OwnData.RepSettingsList()->Add(std::move(Setting));
        OwnData.RepSourceList()->Add(TTallyvoxSourceType::tsFolderHistory, 0, DataFolder.path(),
                                     QString());
        OwnData.RepSourceList()->Add(TTallyvoxSourceType::tsFolderPlaylist, 0, QString(),
                                     QString());
        {
            TTallyvoxForm Form;
            Form.resize(1100, 600);
            Form.UpdateViews();
            Form.show();
            Look(Form, "main-empty-" + Suffix);

            const TPlayType Types[] = {TPlayType::ptMusic, TPlayType::ptAdvertise,
                                       TPlayType::ptNews, TPlayType::ptJingle, TPlayType::ptSource};
            // Twelve entries go round the five types, so each type appears at least twice and the
            // first two three times.
            for (int I = 0; I < 12; ++I) {
                auto Media = std::make_unique<TMedia>();
                Media->SetTitle(QStringLiteral("Песня номер %1").arg(I + 1));
                Media->SetFileName(QStringLiteral("/srv/audio/song%1.mp3").arg(I + 1));
                Media->ListTitle = QStringLiteral("Утро");
                Media->PlayType = Types[I % 5];
                // Times are in days and a day has 1440 minutes: 0.25 is six in the morning and
                // every entry lasts three minutes. They follow without a gap, from 06:00 to 06:03
                // for the first and 06:33 to 06:36 for the last.
                Media->LogStartTime = 45352 + 0.25 + I * 3.0 / 1440;
                Media->LogStopTime = Media->LogStartTime + 3.0 / 1440;
                Media->SetDuration(3.0 / 1440);
                Form.Medias().Add(std::move(Media));
            }
            Form.UpdateMediaView();
            // Selected after the view has been updated, so the selection is made in the filled
            // list and the grab shows selected and plain rows together.
            Form.ListView_Media->SelectRange(1, 3);
            // Lets pending events and short timers run before the window is grabbed.
            QTest::qWait(200);
            Look(Form, "main-loaded-" + Suffix);

            // Has to be set up before ExportHTML, because that call does not return while its
            // question is open. The handler grabs the box and then rejects it, which lets the call
            // go on.
            apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
                Look(Box, "export-question-" + Suffix);
                Box.reject();
            });
            Form.ExportHTML();
        }
        {
            TFormTallyvoxSettings Dialog(nullptr, OwnData.RepSourceList());
            Dialog.LoadFrom(*OwnData.RepSettingsList()->Items(0));
            Dialog.show();
            Look(Dialog, "report-setting-" + Suffix);
        }
        Data = nullptr;
        // Drops the language again so that the next pass, or the next test, does not start with
        // this one's texts.
        LanguageManager().Reset();
    }
}

TEST(SettingsTreeLanguage, NodesTakeThePagesNewCaptions)
{
    // The form is built before any language is loaded, so its tree starts with the captions from
    // the code. That makes the later change to Russian visible.
    TSettingsForm Form;
    // This pointer is used again after the translation, so the test relies on nodes being
    // relabelled in place; a rebuilt tree would leave it dangling.
    QTreeWidgetItem *Program = Form.TreeView_Settings->topLevelItem(0);
    EXPECT_EQ(Program->text(0), "Program");
    QTemporaryDir DataFolder;
    UseLocale(DataFolder, "RUS");
    // A window loads its language at most once a second.
    QTest::qWait(1100);
    LanguageManager().TranslateControl(&Form);
    EXPECT_EQ(Program->text(0), QStringLiteral("Программа"));
    EXPECT_EQ(Program->child(0)->text(0), QStringLiteral("Отладка"));
    LanguageManager().Reset();
}

TEST(WindowLook, SettingsPagesMySQLDialogAndFirmPagesInBothLanguages)
{
    // Each window lives in a block of its own, so it is gone before the next one opens and before
    // the language is reset.
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        UseLocale(DataFolder, Locale);
        const QString Suffix = QString::fromLatin1(Locale).toLower();
        {
            TSettingsForm Form;
            Form.show();
            for (int I = 0; I < Form.PageControl->count(); ++I) {
                QWidget *Page = Form.PageControl->widget(I);
                // As the tree shows them; the page of older windows is never shown.
                if (Page->objectName() == u"Settings_Autoload")
                    continue;
                // Goes through the tree and not the page control, so the grab has the matching
                // node selected as it would be for a user.
                Form.SettingTree()->ActivateControl(Page);
                // mid(9) cuts off "Settings_", so the page "Settings_Config" is saved as
                // "settings-config-eng" in the English pass.
                Look(Form, "settings-" + Page->objectName().mid(9).toLower() + "-" + Suffix);
            }
        }
        {
            TFormMySQLSettings Dialog(nullptr);
            TDBLogin Login;
            Login.Clear();
            Dialog.LoadFrom(Login);
            Dialog.show();
            Look(Dialog, "mysql-" + Suffix);
        }
        {
            // A new QImage has undefined pixels, so it is filled before it is saved. The file must
            // be on disk before its path is given to the dialog further down.
            QImage Logo(320, 120, QImage::Format_ARGB32);
            Logo.fill(QColor(30, 90, 160));
            Logo.save(DataFolder.filePath("logo.png"));
            TFirm Firm;
            Firm.SetID(QStringLiteral("Радио 1"));
            Firm.Color = 0x3399FF;
            Firm.FirmName = QStringLiteral("ООО «Радио Первое»");
            Firm.Phone = QStringLiteral("+7 495 000-00-00");
            Firm.INN = QStringLiteral("7700000000");
            Firm.Info = QStringList{QStringLiteral("Эфир круглосуточно")};
            TFormFirm Dialog(nullptr);
            Dialog.LoadFrom(Firm);
            Dialog.SetLogoFile(DataFolder.filePath("logo.png"));
            Dialog.show();
            // Every page is brought to the front before its grab, since a tab widget shows only
            // the current one. The page's object name without its first five characters tells the
            // pictures apart.
            for (int I = 0; I < Dialog.PageControl->count(); ++I) {
                Dialog.PageControl->setCurrentIndex(I);
                Look(Dialog, "firm-" +
                                 Dialog.PageControl->widget(I)->objectName().mid(5).toLower() +
                                 "-" + Suffix);
            }
        }
        LanguageManager().Reset();
    }
}

// The Configuration page as the program builds it, and the message after a
// backup made from it.
class ConfigPageLook : public apptest::TDataConfigPageTest
{
};

TEST_F(ConfigPageLook, PageAndBackupMessageInBothLanguages)
{
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        // The language's lookup in place of the fixture's keys.
        LanguageManager().Reset();
        QTemporaryDir LanguageFolder;
        UseLocale(LanguageFolder, Locale);
        const QString Suffix = QString::fromLatin1(Locale).toLower();
        // Declared before the form, so it is in place when the form is built and is released only
        // after the form has gone.
        const TDataConfigPageBinding Binding;
        TSettingsForm Form;
        Form.show();
        auto *Sheet = Form.PageControl->findChild<QWidget *>("Settings_Config");
        ASSERT_NE(Sheet, nullptr);
        Form.SettingTree()->ActivateControl(Sheet);
        // The page is looked up through its own class and then compared with the sheet, which
        // makes sure that it is the one placed in this form.
        TFrameDataConfig *Page = TFrameDataConfig::Current();
        ASSERT_NE(Page, nullptr);
        ASSERT_EQ(Page->parentWidget(), Sheet);
        Look(Form, "settings-config-page-" + Suffix);

        // Kept outside the handler because the message box no longer exists once Backup has
        // returned.
        QString Text;
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            Text = apptest::MessageText(Box);
            Look(Box, "backup-done-" + Suffix);
            Box.done(mrOk);
        });
        // Backup shows its message before it returns, so the handler above must already be
        // waiting. A result that is not empty stands for a backup that was made.
        EXPECT_FALSE(Page->Backup(&Form, true, true).isEmpty());
        // Data is the fixture's folder here, a text, and not the global pointer that the first
        // test sets. The separators are converted because the message shows the path in the
        // platform's own form.
        EXPECT_TRUE(Text.contains(QDir::toNativeSeparators(Data + "Backup/")))
            << Text.toStdString();
        // A key without a translation would appear as the key itself, so its absence shows that a
        // real text was found.
        EXPECT_FALSE(Text.contains("Config_Backup_Done"));
        LanguageManager().Reset();
    }
}

TEST(WindowLook, TextViewerInBothLanguages)
{
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        UseLocale(DataFolder, Locale);
        const QString Text = DataFolder.filePath("announce.txt");
        // The file begins with the UTF-8 byte order mark and uses CRLF line ends, so the viewer
        // has to handle both while showing Cyrillic text.
        testutil::WriteBytes(Text, "\xef\xbb\xbf"
                                   "Доброе утро! В эфире утреннее шоу.\r\nПогода: +5, ясно.\r\n");
        // Execute hands back a window that stays open after the call. QPointer turns null if the
        // window deletes itself, so the check notices that and the delete below cannot free it
        // twice.
        QPointer<TTextViewForm> Form = TTextViewForm::Execute(
            nullptr, Text, [](QObject *) {}, {}, true, false);
        ASSERT_TRUE(Form);
        Look(*Form, "text-viewer-" + QString::fromLatin1(Locale).toLower());
        delete Form.data();
        LanguageManager().Reset();
    }
}

// Half a minute of a song's level curve: a quiet start, loud verses, a fade.
TAudioSamples SongCurve()
{
    // 20 samples a second over 30000 ms make the 600 samples of the loop; the three numbers have
    // to be changed together.
    TAudioSamples Curve;
    Curve.SamplesPerSecond = 20;
    Curve.DurationMs = 30000;
    for (int I = 0; I < 600; ++I) {
        // The smallest of three lines: full level, a rise over the first 60 samples (3 seconds)
        // and a fall over the last 90 (4.5 seconds). Sample 30 gets 0.5 from the rise, and sample
        // 555 gets 45 / 90 = 0.5 from the fall.
        const double Envelope = std::min({1.0, I / 60.0, (600 - I) / 90.0});
        // Beat stays between 0.45 and 1.0, so the level never exceeds 30000 and fits into qint16.
        // A larger factor would have to respect the limit of 32767.
        const double Beat = 0.55 + 0.35 * std::abs(std::sin(I * 0.9)) + 0.1 * std::sin(I * 0.13);
        const auto Left = qint16(30000 * Envelope * Beat);
        Curve.Samples.push_back(TAudioSample{{Left, qint16(Left * 0.85)}});
    }
    // Set after the loop because it depends on the number of samples: 599 for the 600 made here.
    Curve.LastSampleIndex = Curve.Count() - 1;
    return Curve;
}

TEST(WindowLook, PreviewPlayerInBothLanguages)
{
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        UseLocale(DataFolder, Locale);
        // The expected captions are written out in the test for both languages, so a text missing
        // from the language files cannot agree with itself.
        const bool Russian = QByteArray(Locale) == "RUS";
        // As a stored curve opens it, without playing, with the pin its
        // state brings.
        QPointer<TFormMediaPlayer> Form = new TFormMediaPlayer(nullptr);
        TIniFile32::FindPinButton(Form->Panel_Buttons);
        Form->Check_AutoPlay->setChecked(false);
        // The curve is handed over ready-made, so no audio file is needed. The duration is given
        // separately and must equal the curve's own 30000 ms for the two to line up.
        Form->WaveFormView->SetAudioSamples(SongCurve());
        Form->WaveFormView->SetFileDurationMs(30000);
        Form->setWindowTitle(Russian ? QStringLiteral("Исполнитель - Песня")
                                     : QStringLiteral("Artist - Song"));
        Form->show();
        EXPECT_EQ(Form->Check_AutoPlay->text(),
                  Russian ? QStringLiteral("Автозапуск проигрывания")
                          : QStringLiteral("Start playing automatically"));
        // Exactly one line break means a hint of two lines.
        EXPECT_EQ(Form->ToolButton_Play->toolTip().count('\n'), 1);
        EXPECT_EQ(Form->ToolButton_Stop->toolTip().count('\n'), 1);
        Look(*Form, "preview-player-" + QString::fromLatin1(Locale).toLower());
        // The window was made with new and has no parent, so it is deleted here, before the
        // language it was shown in is reset.
        delete Form.data();
        LanguageManager().Reset();
    }
}

TEST(WindowLook, FadeDialogAndFadePageOverACurveInBothLanguages)
{
    QTemporaryDir AudioFolder;
    const QString Song = AudioFolder.filePath("song.wav");
    // Makes 20 seconds of noise that swells for 3 seconds and fades over the last 5. The volume
    // moves between 0.4 and 1.0, and eval=frame makes ffmpeg work it out again as time passes
    // instead of once. If ffmpeg cannot be started, execute returns a negative value and the test
    // stops here.
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           "anoisesrc=d=20:c=pink:r=11025:a=0.5", "-ac", "2", "-af",
                                           "afade=t=in:d=3,afade=t=out:st=15:d=5,"
                                           "volume='0.4+0.6*abs(sin(t))':eval=frame",
                                           Song}),
              0);
    TFadeIDList Presets;
    auto Soft = std::make_unique<TFade>();
    Soft->SetID(QStringLiteral("Утро"));
    Soft->Color = 0x66CC99;
    Soft->Simple.SetValue(TWaveMarkType::wmInLength, 2500);
    Soft->Simple.SetValue(TWaveMarkType::wmInVolume, 20000);
    // Counted back from the end: in the 20 second song the fade-out begins at 14 seconds.
    Soft->Simple.SetValue(TWaveMarkType::wmOutStart, 6000);
    Soft->Simple.SetValue(TWaveMarkType::wmOutLength, 4000);
    Soft->Simple.SetValue(TWaveMarkType::wmOutVolume, 10000);
    Soft->Simple.SetValue(TWaveMarkType::wmOutMix, 3000);
    // The list takes the fade over and Soft is empty afterwards, so the tests below use the
    // reference that Add returns.
    TFade &Preset = *Presets.Add(std::move(Soft), true, -1);
    // The hook refers to the local list, so it must be cleared before the test ends; otherwise
    // later code asking for presets would reach a destroyed list.
    FadeHooks::SetPresets([&Presets] { return &Presets; });
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        UseLocale(DataFolder, Locale);
        const QString Suffix = QString::fromLatin1(Locale).toLower();
        {
            TFormFade Dialog(nullptr);
            Dialog.LoadFrom(Preset);
            Dialog.show();
            Look(Dialog, "fade-dialog-" + Suffix);
        }
        {
            TFrameVisualFade Page(nullptr);
            Page.resize(900, 620);
            Page.SetFileName(Song);
            TFade Item;
            // The item carries only the preset's ID, so its fade values have to be found through
            // the hook set above. The intro mark is its own, as extra marks do not come from a
            // preset.
            Item.AssignFadeID(Preset.ID());
            Item.ExtraMarks.SetValue(TWaveMarkType::wmIntro, 4500);
            Page.SetFade(Item);
            Page.show();
            // The curve is loaded before the controls and marks are filled from the fade, so the
            // grab shows the marks over a real curve.
            Page.LoadWaveForm(false);
            Page.UpdateFromFade();
            Look(Page, "fade-page-item-" + Suffix);
        }
        LanguageManager().Reset();
    }
    FadeHooks::SetPresets({});
}

} // namespace

namespace {

// The text of a message key as the language files give it.
QString Lang(const char *Key, const QVariantList &Args = {})
{
    // Asks the same hook that supplies the program's texts, so the result follows the current
    // language and must be fetched after UseLocale.
    return Hooks::GetVarFormat(QString::fromLatin1(Key), Args);
}

} // namespace

TEST(WindowLook, UpgradeQuestionsInBothLanguagesAnswerTheButtonPressed)
{
    using A = TUpgradeAnswer;
    for (const char *Locale : {"ENG", "RUS"}) {
        SCOPED_TRACE(Locale);
        QTemporaryDir DataFolder;
        UseLocale(DataFolder, Locale);
        const QString Suffix = QString::fromLatin1(Locale).toLower();
        const std::unique_ptr<IDataUpgradeDialogs> Dialogs = NewDataUpgradeWindowDialogs();

        // Filled while the question is open and compared after it has closed, when its buttons are
        // gone.
        QStringList Captions;
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            Look(Box, "upgrade-question-" + Suffix);
            for (const QPushButton *Button : Box.ButtonList())
                Captions << Button->text();
            // The second button must give the second answer of the list passed to Ask. Taking the
            // middle one of three rules out an answer that is merely the first or the last.
            Box.ButtonList().at(1)->click();
        });
        EXPECT_EQ(Dialogs->Ask(Lang("QuestionConfigBackup"),
                               {A::uaCreateBackup, A::uaSkipBackup, A::uaCloseApplication}),
                  A::uaSkipBackup);
        // The captions must come in the order of the answers, as the position is what ties a
        // button to its answer.
        EXPECT_EQ(Captions, QStringList({Lang("UpdateCreateBackup"), Lang("UpdateSkipBackup"),
                                         Lang("CloseApplication")}));

        // A handler is set again for the second question, this time to answer by keyboard.
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            Look(Box, "upgrade-unsupported-" + Suffix);
            EXPECT_TRUE(apptest::MessageText(Box).contains("1.10.0"));
            // Escape is the last button: closing, never starting on unreadable data.
            QTest::keyClick(&Box, Qt::Key_Escape);
        });
        // The version is passed as an argument of the message, and the handler looks for it in the
        // text. Closing is last in this list, so that is what Escape has to return.
        EXPECT_EQ(Dialogs->Ask(Lang("WarningUnsupportedDataVersion", {"1.10.0"}),
                               {A::uaRestoreBackup, A::uaStartAnyway, A::uaCloseApplication}),
                  A::uaCloseApplication);
        LanguageManager().Reset();
    }
}
