// The media property page and dialog on real audio files: what they show,
// the tag buttons against independent tag programs, and what OK and Cancel
// hand back to the caller.
#include "app/Form_MediaPropertyWidgets.h"

#include "AppTestUtil.h"
#include "MediaPropertyFiles.h"
#include "SettingsWindowFixture.h"
#include "SoundServerUse.h"
#include "app/Frame_VisualFadeWidgets.h"
#include "audio/Audio_MixerDevice.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "audio/TestSoundServer.h"
#include "common/TestUtil.h"
#include "framework/Form_Exception.h"
#include "framework/OVButtonEdits.h"
#include "framework/OVTimeEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using testutil::ReadBytes;

// Drives the media property page and its dialog through their real widgets, then compares the
// controls, the item and the file with what is expected. The page fixture builds a new page inside
// a plain host widget for each test, and its helpers find tag controls by object name. The dialog
// fixture runs the modal form on a caller's item, with a callback that plays the user, so the
// result and the item afterwards show what came back. A fixture derived from it adds a sound
// server for the test that plays.
class MediaPropertyForm : public apptest::TSettingsWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the page lives entirely inside
        // its lifetime.
        apptest::TSettingsWindowTest::SetUp();
        Host = std::make_unique<QWidget>();
        // The layout attaches itself to Host, which then owns it, so the pointer need not be kept.
        new QVBoxLayout(Host.get());
        Frame = new TFrameMediaProperty(Host.get());
    }
    void TearDown() override
    {
        // Destroys the page along with its parent. Frame dangles from here on, which does no harm
        // because each test runs on a fixture object of its own.
        Host.reset();
        apptest::TSettingsWindowTest::TearDown();
    }

    static std::unique_ptr<TMedia> ItemOf(const QString &FileName)
    {
        auto Media = std::make_unique<TMedia>();
        Media->SetFileName(FileName);
        return Media;
    }
    // The tag tab's editor of a value on the tab of a format ("ID32", "OGG").
    QLineEdit *TagEdit(const QString &Format, const QString &Value) const
    {
        // The search goes through the tab first because editor names such as Edit_Title repeat
        // from one format tab to the next. A missing tab or editor gives null.
        QWidget *Tab = Frame->PageControl_Tag->findChild<QWidget *>("Tab_" + Format);
        return Tab ? Tab->findChild<QLineEdit *>("Edit_" + Value) : nullptr;
    }
    QCheckBox *TagCheck(const QString &Format) const
    {
        // The format is part of the check box's own name, so one search over the whole tag control
        // is enough. The result is null if there is no such box.
        return Frame->PageControl_Tag->findChild<QCheckBox *>("Check_" + Format);
    }

    std::unique_ptr<QWidget> Host;
    TFrameMediaProperty *Frame = nullptr;
};

TEST_F(MediaPropertyForm, ATaggedMp3FillsEveryTab)
{
    const QString File = mediaproptest::TaggedMp3();
    const auto Media = ItemOf(File);
    Media->SetTitle(QStringLiteral("Evening"));
    Frame->SetMedia(*Media);

    // The tests ask isHidden and not isVisible because Host is not shown. Children of a widget
    // that is not on screen all count as not visible, while isHidden tells whether the control
    // itself was hidden.
    EXPECT_TRUE(Frame->Label_FileNotExist->isHidden());
    EXPECT_EQ(Frame->Edit_Main_FileName->Text(), File);
    // The item was given no artist, song or album, so these three texts can only come from the
    // file's tags.
    EXPECT_EQ(Frame->Edit("Edit_Main_Artist")->text(), QStringLiteral("The Band"));
    EXPECT_EQ(Frame->Edit("Edit_Main_Song")->text(), QStringLiteral("Evening Song"));
    EXPECT_EQ(Frame->Edit("Edit_Main_Album")->text(), QStringLiteral("Long Play"));
    EXPECT_EQ(Frame->Edit_Main_Title->text(), QStringLiteral("Evening")) << "not forced";
    EXPECT_TRUE(Frame->Edit_Main_DBID->text().isEmpty());
    // An MP3 consists of whole frames, about 26 ms each at 44100 Hz, and encoders add padding, so
    // the length comes near 2000 ms and not exactly to it.
    EXPECT_NEAR(Frame->Edit_Main_Duration->TimeMs(), 2000, 100);
    // The field may group its digits, so everything that is not a digit is removed first:
    // 1,234,567 becomes 1234567.
    EXPECT_EQ(Frame->Edit("Edit_Info_FileSize")->text().remove(QRegularExpression("\\D")),
              QString::number(QFileInfo(File).size()));
    EXPECT_TRUE(Frame->Edit("Edit_Info_MP3_Type")->text().startsWith("MPEG 1"));
    EXPECT_EQ(Frame->Edit("Edit_Info_ALL_SampleRate")->text(), QStringLiteral("44100 Hz"));

    EXPECT_FALSE(Frame->PageControl_Tag->isHidden());
    EXPECT_TRUE(Frame->Label_NoTag->isHidden());
    EXPECT_FALSE(Frame->Button_Tag_Save->isHidden());
    EXPECT_FALSE(Frame->Button_Tag_Clear->isHidden());
    // Stops the test here if the editor is missing, as the next line dereferences it.
    ASSERT_NE(TagEdit("ID32", "Title"), nullptr);
    EXPECT_EQ(TagEdit("ID32", "Title")->text(), QStringLiteral("Evening Song"));

    // The order counts as much as the names, because an index in this list is used as the number
    // of a TMediaMark; the dialog test below selects fmLock that way.
    const QStringList Marks = [this] {
        QStringList Items;
        for (int I = 0; I < Frame->Combo_Main_Mark->count(); ++I)
            Items << Frame->Combo_Main_Mark->itemText(I);
        return Items;
    }();
    EXPECT_EQ(Marks, QStringList({"Mark_No", "Mark_Cycle", "Mark_CycleStart", "Mark_CycleStop",
                                  "Mark_Stop", "Mark_StopBreak", "Mark_Lock"}));
}

// Saves and then clears a title and an artist in three formats, with the file time kept and not
// kept, which makes six rounds. A separate program reads the result, so a mistake shared by the
// page's own reader and writer would still show.
TEST_F(MediaPropertyForm, TagButtonsRoundTripThroughOtherTagPrograms)
{
    struct TCase
    {
        QString Source;
        QString Format;
        QString Program;
        // Options that go before the file name, which Listing appends as the last argument.
        QStringList Arguments;
    };
    const TCase Cases[] = {
        {mediaproptest::Mp3(), "ID32", "id3v2", {"-l"}},
        {mediaproptest::Ogg(), "OGG", "vorbiscomment", {"-l"}},
        {mediaproptest::Flac(), "FLAC", "metaflac", {"--list", "--block-type=VORBIS_COMMENT"}},
    };
    for (const bool Preserve : {false, true}) {
        Own->Mode_MediaPlay.Tag_PreserveFileTime = Preserve;
        for (const TCase &Case : Cases) {
            SCOPED_TRACE((Case.Format + (Preserve ? " preserving" : "")).toStdString());
            // The buttons write into the file, and the same source is needed again in the second
            // Preserve round, hence the copy.
            const QString File = audiotest::CopyOf(Case.Source);
            const QDateTime Old(QDate(2021, 1, 2), QTime(3, 4, 5), Qt::UTC);
            {
                // ReadWrite opens the file without truncating it, and the enclosing block closes
                // the handle before the page works on the file.
                QFile Handle(File);
                ASSERT_TRUE(Handle.open(QIODevice::ReadWrite));
                Handle.setFileTime(Old, QFileDevice::FileModificationTime);
            }
            const auto Media = ItemOf(File);
            Frame->SetMedia(*Media);
            ASSERT_NE(TagCheck(Case.Format), nullptr);
            ASSERT_FALSE(Frame->Button_Tag_Save->isHidden());
            TagCheck(Case.Format)->setChecked(true);
            TagEdit(Case.Format, "Title")->setText(QStringLiteral("Saved Title"));
            TagEdit(Case.Format, "Artist")->setText(QStringLiteral("Saved Artist"));
            QTest::mouseClick(Frame->Button_Tag_Save, Qt::LeftButton);

            // Runs the program anew on each call, so the same lambda shows the file after Save and
            // again after Clear.
            const auto Listing = [&] {
                return QString::fromUtf8(
                    audiotest::Run(Case.Program, Case.Arguments + QStringList{File}));
            };
            EXPECT_TRUE(Listing().contains("Saved Title")) << Listing().toStdString();
            EXPECT_TRUE(Listing().contains("Saved Artist"));
            const QDateTime Written = QFileInfo(File).lastModified().toUTC();
            // One comparison covers both modes: the time must still be the one from 2021 when
            // preserving, and must differ when not.
            EXPECT_EQ(Written == Old, Preserve);
            // The page shows the file as written.
            EXPECT_EQ(Frame->Edit("Edit_Main_Artist")->text(), QStringLiteral("Saved Artist"));

            QTest::mouseClick(Frame->Button_Tag_Clear, Qt::LeftButton);
            EXPECT_FALSE(Listing().contains("Saved Title")) << Listing().toStdString();
            EXPECT_FALSE(Listing().contains("Saved Artist"));
            // Clear is measured against the time after Save, not against Old. When preserving,
            // that is still the 2021 time; otherwise Clear has to move the time once more.
            EXPECT_EQ(QFileInfo(File).lastModified().toUTC() == Written, Preserve);
        }
    }
}

TEST_F(MediaPropertyForm, AnUnreadableID3v2TagShowsTheErrorAndTheFileStays)
{
    const QString File = Folder.filePath("damaged.mp3");
    const QByteArray Original = mediaproptest::WriteDamagedID3v2Mp3(File);
    const auto Media = ItemOf(File);
    Frame->SetMedia(*Media);
    // A damaged tag does not take the Save button away; the refusal comes only when it is pressed.
    ASSERT_FALSE(Frame->Button_Tag_Save->isHidden());
    TagCheck("ID32")->setChecked(true);
    TagEdit("ID32", "Title")->setText(QStringLiteral("Overwritten"));
    QTest::mouseClick(Frame->Button_Tag_Save, Qt::LeftButton);

    // Keeps the event loop running until the window is counted or the wait times out, so the error
    // window may also open after the click has returned.
    QTRY_COMPARE(TFormSmartException::OpenWindowCount(), 1);
    for (TFormSmartException *Window : TFormSmartException::OpenWindows()) {
        const auto *Message = Window->findChild<QLabel *>("Label_Error");
        ASSERT_NE(Message, nullptr);
        EXPECT_EQ(Message->text(), QStringLiteral("Tag.Error.ID3v2Unreadable"));
        // The count of open windows is static and would outlive this test, while the playing test
        // below expects it to be 0.
        delete Window;
    }
    EXPECT_EQ(ReadBytes(File), Original);
}

TEST_F(MediaPropertyForm, AWavFileOffersItsId3v2TagAndShowsItsFormat)
{
    const auto Media = ItemOf(mediaproptest::Wav());
    Frame->SetMedia(*Media);
    EXPECT_FALSE(Frame->Button_Tag_Save->isHidden()) << "a WAV file's ID3v2 tag is written";
    // The MP3 fields stay blank for a WAV file, while the general fields, such as the sample rate,
    // are filled.
    EXPECT_TRUE(Frame->Edit("Edit_Info_MP3_Type")->text().isEmpty());
    EXPECT_EQ(Frame->Edit("Edit_Info_ALL_SampleRate")->text(), QStringLiteral("22050 Hz"));
}

TEST_F(MediaPropertyForm, ANewFileNameReadsThatFileOrWarnsAndKeepsTheFields)
{
    // The WAV file's 22050 Hz differs from the 44100 Hz of the MP3 loaded later, so the rate tells
    // which file the page is showing.
    const auto Media = ItemOf(mediaproptest::Wav());
    Frame->SetMedia(*Media);
    Frame->Edit_Main_Title->setText(QStringLiteral("Typed"));

    const QString Missing = Folder.filePath("missing.mp3");
    // Setting the text is enough to make the page look for the file; no button or focus change is
    // needed.
    Frame->Edit_Main_FileName->SetText(Missing);
    EXPECT_FALSE(Frame->Label_FileNotExist->isHidden());
    EXPECT_EQ(Frame->Edit_Main_Title->text(), QStringLiteral("Typed"));
    EXPECT_EQ(Frame->Edit("Edit_Info_ALL_SampleRate")->text(), QStringLiteral("22050 Hz"));

    const QString Tagged = mediaproptest::TaggedMp3();
    Frame->Edit_Main_FileName->SetText(Tagged);
    EXPECT_TRUE(Frame->Label_FileNotExist->isHidden());
    // Here the title is rebuilt from artist and song and replaces the typed one, unlike SetMedia,
    // which keeps a title the item already has.
    EXPECT_EQ(Frame->Edit_Main_Title->text(), QStringLiteral("The Band - Evening Song"));
    EXPECT_EQ(Frame->Edit("Edit_Info_ALL_SampleRate")->text(), QStringLiteral("44100 Hz"));
    EXPECT_NEAR(Frame->Edit_Main_Duration->TimeMs(), 2000, 100);
    EXPECT_EQ(TagEdit("ID32", "Title")->text(), QStringLiteral("Evening Song"));
    // The item handed out follows the new name and not the WAV file the page was first given.
    EXPECT_EQ(Frame->GetMedia(true).FileName(), Tagged);
}

TEST_F(MediaPropertyForm, AMissingFileShowsTheWarningAndTheStoredValues)
{
    const auto Media = ItemOf(Folder.filePath("gone.ogg"));
    Media->SetTitle(QStringLiteral("Stored title"));
    // With no file to read, the values below can only come from the item, so the duration is
    // compared exactly, without a tolerance.
    Media->SetDurationMs(75000);
    Media->BasoranID = 17;
    Media->Info.Artist = QStringLiteral("Stored artist");
    Frame->SetMedia(*Media);
    EXPECT_FALSE(Frame->Label_FileNotExist->isHidden());
    EXPECT_EQ(Frame->Edit_Main_Title->text(), QStringLiteral("Stored title"));
    EXPECT_EQ(Frame->Edit_Main_Duration->TimeMs(), 75000);
    EXPECT_EQ(Frame->Edit_Main_DBID->text(), QStringLiteral("17"));
    EXPECT_EQ(Frame->Edit("Edit_Main_Artist")->text(), QStringLiteral("Stored artist"));
    EXPECT_TRUE(Frame->Button_Tag_Save->isHidden());
    EXPECT_TRUE(Frame->Button_Tag_Clear->isHidden());
}

TEST_F(MediaPropertyForm, ReadOnlyPageEditsNothing)
{
    const auto Media = ItemOf(mediaproptest::TaggedMp3());
    Frame->SetMedia(*Media);
    // Applied after a file with a tag has been loaded, so the button panel is hidden by the
    // read-only mode and not for lack of something to write.
    Frame->SetReadOnly(true);
    EXPECT_TRUE(Frame->Edit_Main_Title->isReadOnly());
    EXPECT_TRUE(Frame->Edit("Edit_Main_Partition")->isReadOnly());
    EXPECT_TRUE(Frame->Edit_Main_FileName->ReadOnly());
    // Line edits have a read-only state that still lets text be selected and copied. A combo box
    // has none, so it is disabled, as is the duration panel.
    EXPECT_FALSE(Frame->Panel_Main_Duration->isEnabled());
    EXPECT_FALSE(Frame->Combo_Main_Mark->isEnabled());
    EXPECT_TRUE(Frame->Panel_TagButtons->isHidden());
}

TEST_F(MediaPropertyForm, PagesShowAsAskedAndPlayingSelectsThePlaybackTab)
{
    Frame->SetVisiblePages({TMediaPropertyPage::mpMain, TMediaPropertyPage::mpTag});
    EXPECT_FALSE(Frame->PageControl->isTabVisible(Frame->PageControl->indexOf(Frame->Sheet_Fade)));
    // With the fade page left out there is no playback tab to go to, so the page stays on the main
    // tab.
    Frame->StartPlay();
    EXPECT_EQ(Frame->PageControl->currentWidget(), Frame->Sheet_Main);
    Frame->SetVisiblePages(AllMediaPropertyPages());
    Frame->StartPlay();
    EXPECT_EQ(Frame->PageControl->currentWidget(), Frame->Sheet_Fade);
}

// --- the dialog --------------------------------------------------------------------------

class MediaPropertyDialog : public apptest::TSettingsWindowTest
{
protected:
    // Runs the dialog on Media; Act works on it once it shows.
    bool Run(TMedia &Media, bool ReadOnly, bool StartPlay,
             std::function<void(TFormMediaProperty &)> Act)
    {
        // The callback must be in place before Execute, which blocks while the dialog is open.
        // Each callback in these tests therefore ends by closing the form.
        apptest::OnModal<TFormMediaProperty>(std::move(Act));
        // A new form for each run, so whatever a second run remembers must come from stored
        // settings and not from the object.
        TFormMediaProperty Form(nullptr);
        return Form.Execute(nullptr, Media, ReadOnly, StartPlay, AllMediaPropertyPages());
    }
};

TEST_F(MediaPropertyDialog, OkHandsTheEditBackAndCancelDoesNot)
{
    const QString File = audiotest::CopyOf(mediaproptest::TaggedMp3());
    const QByteArray Bytes = ReadBytes(File);
    TMedia Media;
    Media.SetFileName(File);
    Media.SetTitle(QStringLiteral("Before"));

    EXPECT_FALSE(Run(Media, false, false, [](TFormMediaProperty &Form) {
        Form.FrameMediaProperty->Edit_Main_Title->setText(QStringLiteral("Cancelled"));
        // Escape is pressed after the edit, so the dialog really holds a change that has to be
        // dropped.
        QTest::keyClick(&Form, Qt::Key_Escape);
    }));
    EXPECT_EQ(Media.Title(), QStringLiteral("Before"));
    EXPECT_TRUE(Media.Info.Artist.isEmpty()) << "the file's tags were read into the copy only";

    EXPECT_TRUE(Run(Media, false, false, [File](TFormMediaProperty &Form) {
        EXPECT_EQ(Form.windowTitle(), QFileInfo(File).fileName());
        TFrameMediaProperty &Page = *Form.FrameMediaProperty;
        Page.Edit_Main_Title->setText(QStringLiteral("After"));
        Page.Edit("Edit_Main_Partition")->setText(QStringLiteral("Evening"));
        Page.Combo_Main_Mark->setCurrentIndex(int(TMediaMark::fmLock));
        // The tag editor is changed but the tag Save button is not pressed, so the comment has to
        // reach Media.TagData while the file keeps its bytes.
        Page.findChild<QWidget *>("Tab_ID32")
            ->findChild<QLineEdit *>("Edit_Comment")
            ->setText(QStringLiteral("Only in memory"));
        QTest::keyClick(&Form, Qt::Key_Return, Qt::ControlModifier);
    }));
    EXPECT_EQ(Media.Title(), QStringLiteral("After"));
    EXPECT_EQ(Media.Info.Partition, QStringLiteral("Evening"));
    // The artist was not typed: it comes from the tags read into the dialog's copy, and OK hands
    // it back with the rest.
    EXPECT_EQ(Media.Info.Artist, QStringLiteral("The Band"));
    EXPECT_EQ(Media.Mark, TMediaMark::fmLock);
    EXPECT_EQ(Media.TagData.GetStrValue(TTagValueType::tvComment),
              QStringLiteral("Only in memory"));
    EXPECT_EQ(ReadBytes(File), Bytes) << "OK and Cancel write nothing to the file";
}

TEST_F(MediaPropertyDialog, ReadOnlyHasNoOkAndClosesWithoutChanges)
{
    TMedia Media;
    Media.SetFileName(mediaproptest::TaggedMp3());
    Media.SetTitle(QStringLiteral("Before"));
    EXPECT_FALSE(Run(Media, true, false, [](TFormMediaProperty &Form) {
        EXPECT_TRUE(Form.Button_Ok->isHidden());
        EXPECT_EQ(Form.Button_Cancel->text(), QStringLiteral("Close"));
        EXPECT_TRUE(Form.FrameMediaProperty->Panel_TagButtons->isHidden());
        // Read-only stops the user but not setText, so the page really does hold another title
        // when it closes, and the caller must still not receive it.
        Form.FrameMediaProperty->Edit_Main_Title->setText(QStringLiteral("Edited"));
        // Ctrl+Enter finds no OK button to press.
        QTest::keyClick(&Form, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(Form.isVisible());
        Form.Button_Cancel->click();
    }));
    EXPECT_EQ(Media.Title(), QStringLiteral("Before"));
}

// The dialog with the test sound server as the headphones: Space really plays.
class SoundServerMediaPropertyDialog : public MediaPropertyDialog
{
protected:
    void SetUp() override
    {
        MediaPropertyDialog::SetUp();
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so Stop is also
        // called after a failed Start.
        ASSERT_TRUE(FSound.Start()) << "no test sound server (fixture \"pulseaudio\")";
    }
    void TearDown() override
    {
        // The server stops before the base fixture is torn down, the reverse of the order in
        // SetUp.
        FSound.Stop();
        MediaPropertyDialog::TearDown();
    }

private:
    apptest::TSoundServerUse FSound;
};

TEST_F(SoundServerMediaPropertyDialog, SpaceOnAButtonPlaysInsteadOfPressingIt)
{
    TMedia Media;
    Media.SetFileName(mediaproptest::Wav());
    EXPECT_FALSE(Run(Media, false, false, [](TFormMediaProperty &Form) {
        TFrameMediaProperty &Page = *Form.FrameMediaProperty;
        EXPECT_EQ(Page.PageControl->currentWidget(), Page.Sheet_Main);
        // A focused button normally takes Space as a press, and pressing OK would close the form
        // with true. The dialog has to catch the key first.
        Form.Button_Ok->setFocus();
        QTest::keyClick(Form.Button_Ok, Qt::Key_Space);
        EXPECT_TRUE(Form.isVisible()) << "OK was not pressed";
        EXPECT_EQ(Page.PageControl->currentWidget(), Page.Sheet_Fade);
        EXPECT_EQ(TFormSmartException::OpenWindowCount(), 0) << "the play failed";
        EXPECT_NE(Page.FrameFade->WaveFormView->UniPlayer().Status(), TPlayStatus::psStop);
        Form.Button_Cancel->click();
    }));
}

TEST_F(MediaPropertyDialog, TabsAndSizeComeBackNextTime)
{
    TMedia Media;
    Media.SetFileName(mediaproptest::TaggedMp3());
    Run(Media, false, false, [](TFormMediaProperty &Form) {
        const QRect Work = Form.screen()->availableGeometry();
        // The width may take nine tenths of the work area plus one pixel for rounding: 800 pixels
        // give 721. The qMax keeps the bound at 1 or more.
        EXPECT_LE(Form.width(), qMax(Work.width() * 9 / 10 + 1, 1));
        EXPECT_EQ(Form.minimumSize(), Form.size());
        TFrameMediaProperty &Page = *Form.FrameMediaProperty;
        Page.PageControl->setCurrentWidget(Page.Sheet_Tag);
        // The second tag tab is picked on purpose, since the first could also be current by
        // default.
        Page.PageControl_Tag->setCurrentIndex(1);
        Form.Button_Cancel->click();
    });
    // The tabs are stored although the dialog was cancelled. Indexes count from zero, so 1 stands
    // for the tag sheet after the main sheet.
    EXPECT_EQ(User().StringRead("FormMediaProperty.FrameMediaProperty",
                                "PageControl.ActivePageIndex", ""),
              QStringLiteral("1"));
    Run(Media, false, false, [](TFormMediaProperty &Form) {
        TFrameMediaProperty &Page = *Form.FrameMediaProperty;
        EXPECT_EQ(Page.PageControl->currentWidget(), Page.Sheet_Tag);
        EXPECT_EQ(Page.PageControl_Tag->currentIndex(), 1);
        Form.Button_Cancel->click();
    });
}

} // namespace
