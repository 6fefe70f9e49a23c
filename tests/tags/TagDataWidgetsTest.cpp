// The editor tabs of a tag set.
#include "tags/Class_TagData.h"

#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"
#include "tags/TagFiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using enum TTagValueType;

class TagDataWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The English choice must be stored before InitLanguage, as the tests compare tab captions
        // and labels with English texts.
        langtest::TLanguageFolder::WriteChoice(FLanguageData.path(), "ENG");
        FLanguage.SetArguments({});
        FLanguage.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                               "Tallyvox", FLanguageData.path(), nullptr);
    }

    // With VisibleOnly false the hidden tabs are listed too: the page control holds a tab for each
    // tag, and hiding one does not shift the numbers of the others.
    static QStringList TabTexts(const QTabWidget &Pages, bool VisibleOnly)
    {
        QStringList Texts;
        for (int I = 0; I < Pages.count(); ++I)
            if (!VisibleOnly || Pages.isTabVisible(I))
                Texts << Pages.tabText(I);
        return Texts;
    }

    QTemporaryDir FLanguageData;
    TLanguageManager FLanguage;
};

TEST_F(TagDataWidgets, ReadOnlyFormatsHaveDisabledEditorsAndCheckedTabsAStar)
{
    TTagData Data;
    // This pattern creates the tags of all seven formats, so that the file name given to ToEditors
    // alone decides which tabs show.
    Data.CreateTags("*.*");
    Data.Tag_WMA->TagExists = true;
    Data.Tag_WMA->SetStrValue(tvTitle, "Wma title");
    Data.Tag_Digiton->TagExists = true;
    QTabWidget Pages;
    // The order matters: the tags must exist before tabs are built for them, and the tabs before
    // ToEditors can fill them.
    Data.CreatePageControl(&Pages);
    Data.ToEditors("a.mp3");

    EXPECT_EQ(TabTexts(Pages, false),
              (QStringList{"ID3 v.2", "ID3 v.1", "APE", "WMA *", "OGG", "FLAC", "Digiton *"}));
    // For a.mp3 both ID3 tabs show although neither tag exists, since an MP3 may carry them. WMA
    // and Digiton show because their TagExists is set; APE, OGG and FLAC meet neither condition.
    EXPECT_EQ(TabTexts(Pages, true), (QStringList{"ID3 v.2", "ID3 v.1", "WMA *", "Digiton *"}))
        << "a tag shows when the file has it or may carry it";
    // The tabs are found by object name, "Tab_" and the short name of the format, which for
    // Digiton is DIG.
    for (const char *Format : {"WMA", "DIG"}) {
        auto *Tab = Pages.findChild<QWidget *>(QString("Tab_") + Format);
        ASSERT_TRUE(Tab) << Format;
        auto *Check = Tab->findChild<QCheckBox *>();
        ASSERT_TRUE(Check);
        EXPECT_FALSE(Check->isEnabled()) << Format;
        const auto Edits = Tab->findChildren<QLineEdit *>();
        // The number of editors differs by format, as a tab has them just for the values its
        // format offers.
        EXPECT_EQ(Edits.size(), QString(Format) == "WMA" ? 7 : 5);
        for (const QLineEdit *Edit : Edits)
            EXPECT_FALSE(Edit->isEnabled()) << Format << " " << Edit->objectName().toStdString();
    }
    auto *Title = Pages.findChild<QWidget *>("Tab_WMA")->findChild<QLineEdit *>("Edit_Title");
    EXPECT_EQ(Title->text(), "Wma title");
    auto *Id3Check = Pages.findChild<QWidget *>("Tab_ID32")->findChild<QCheckBox *>();
    EXPECT_TRUE(Id3Check->isEnabled());

    // Ticking shows the editors and marks the caption; unticking hides them.
    Pages.show();
    // A widget counts as visible only while its parents are shown, so Pages must be shown before
    // the editors are asked. Tab 0 is the current one, and its box starts unticked.
    Id3Check->click();
    EXPECT_EQ(Pages.tabText(0), "ID3 v.2 *");
    auto *Edit = Pages.findChild<QWidget *>("Tab_ID32")->findChild<QLineEdit *>("Edit_Publisher");
    EXPECT_TRUE(Edit->isVisible());
    EXPECT_EQ(
        Pages.findChild<QWidget *>("Tab_ID32")->findChild<QLabel *>("Label_Publisher")->text(),
        "Publisher");
    // The spaces around the text are dropped on the way back. FromEditors also takes TagExists
    // from the box, and the Publisher editor feeds tvProducer.
    Edit->setText("  Label  ");
    Data.FromEditors();
    EXPECT_TRUE(Data.Tag_ID32->TagExists);
    EXPECT_EQ(Data.Tag_ID32->GetStrValue(tvProducer), "Label");
    Id3Check->click();
    EXPECT_EQ(Pages.tabText(0), "ID3 v.2");
    EXPECT_FALSE(Edit->isVisible());
    // Unticking changes just the tab at first; the tag learns of it when FromEditors runs.
    Data.FromEditors();
    EXPECT_FALSE(Data.Tag_ID32->TagExists);
}

TEST_F(TagDataWidgets, RebuildingForgetsTheOldTabs)
{
    TTagData Data;
    Data.CreateTags("a.ogg");
    QTabWidget Pages;
    Data.CreatePageControl(&Pages);
    // A second build on the same widget replaces the first tab, so the count stays at 1 and does
    // not grow to 2.
    Data.CreatePageControl(&Pages);
    EXPECT_EQ(Pages.count(), 1);
    Data.CreateTags("a.flac");
    Data.CreatePageControl(&Pages);
    EXPECT_EQ(TabTexts(Pages, false), QStringList{"FLAC"});
    // QTabWidget::clear takes the pages out without deleting them, so the tag set has to notice
    // for itself that its tabs are no longer there.
    Pages.clear();
    Data.ToEditors("a.flac"); // tabs gone: nothing to fill
    Data.FromEditors();

    // The tags go while their tab is shown: its check box is inert then.
    Data.CreatePageControl(&Pages);
    auto *Check = Pages.widget(0)->findChild<QCheckBox *>("Check_FLAC");
    ASSERT_TRUE(Check);
    // New tags replace the one behind the open tab, but the tab stays. The click must not reach
    // the old tag, so the caption stays "FLAC" and gets no star.
    Data.CreateTags("a.ogg");
    Check->click();
    EXPECT_EQ(Pages.tabText(0), "FLAC");
}

// The tab page of an MP3, grabbed for a look by eye (the path is printed).
TEST_F(TagDataWidgets, Mp3TabPageGrab)
{
    QTemporaryDir Dir;
    const QString Mp3 = Dir.filePath("song.mp3");
    testutil::WriteBytes(Mp3, tagfiles::MpegAudio());
    TTagData Data;
    Data.CreateTags(Mp3);
    for (const auto &[Type, Text] : std::initializer_list<std::pair<TTagValueType, const char *>>{
             {tvTitle, "Morning Show Jingle"},
             {tvArtist, "Studio Band"},
             {tvAlbum, "Idents 2026"},
             {tvYear, "2026"},
             {tvGenre, "Jingle"},
             {tvTrack, "3"},
             {tvComment, "Top of the hour"},
             {tvComposer, "A. Composer"},
             {tvFade, "Intro=1,5;Outro=12"}}) {
        // Both tags are filled directly, so that each tab has values of its own to show; ID3v1
        // accepts the call also for types such as the composer, for which its block has no field.
        Data.Tag_ID32->SetStrValue(Type, QString::fromUtf8(Text));
        Data.Tag_ID31->SetStrValue(Type, QString::fromUtf8(Text));
    }
    // Nothing is saved here: the flags alone tick the boxes and show the editors, and the file on
    // disk stays without tags.
    Data.Tag_ID32->TagExists = Data.Tag_ID31->TagExists = true;
    QTabWidget Pages;
    Pages.resize(640, 330);
    Data.CreatePageControl(&Pages);
    Data.ToEditors(Mp3);
    Pages.show();
    // The picture goes to the system's temporary folder and not into Dir, which is deleted at the
    // end of the test; a later run writes to the same name.
    const QString Png = QDir::temp().filePath("tallyvox_tagpages_mp3.png");
    ASSERT_TRUE(Pages.grab().save(Png));
    std::printf("tag pages grabbed to %s\n", qPrintable(Png));
    // No APE tag and no sidecar were found or set, so their tabs stay hidden and do not appear in
    // the picture.
    EXPECT_EQ(TabTexts(Pages, true), (QStringList{"ID3 v.2 *", "ID3 v.1 *"}));
}

} // namespace
