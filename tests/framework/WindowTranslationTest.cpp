// The program's own windows take their texts from the program's language files.
#include "framework/Dialog_SelectFolder.h"
#include "framework/Form_Exception.h"
#include "framework/Language_Functions.h"
#include "framework/OVColumnsForm.h"
#include "framework/OVListView.h"

#include "LanguageTestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include <memory>

using langtest::TLanguageFolder;

namespace {

// Component must point to a string, never null, because Shown reads its first character to tell
// the window itself from a child.
struct TExpectedText
{
    const char *Component; // empty for the window itself
    const char *Property;  // "Caption" or "Hint"
    const char *Text;
};

// Finds a child by its object name and reads the text the user would see. A name that isn't found
// gives a marker such as "<no Button_Add>", so the comparison in ExpectTexts fails with a readable
// value and the remaining rows are still checked.
QString Shown(QWidget *Window, const TExpectedText &Expected)
{
    QWidget *target = *Expected.Component
                          ? Window->findChild<QWidget *>(QLatin1String(Expected.Component))
                          : Window;
    if (!target)
        return QStringLiteral("<no %1>").arg(QLatin1String(Expected.Component));
    // Tested before the widget's kind, since every QWidget has a tool tip, while the caption is
    // read differently from a window, a button and a label.
    if (QLatin1String(Expected.Property) == QLatin1String("Hint"))
        return target->toolTip();
    if (target == Window)
        return target->windowTitle();
    if (auto *button = qobject_cast<QAbstractButton *>(target))
        return button->text();
    return qobject_cast<QLabel *>(target)->text();
}

// Uses EXPECT_EQ, so one wrong text does not hide the others; the window's object name, the
// component and the property are added to each failure.
void ExpectTexts(QWidget *Window, std::initializer_list<TExpectedText> Texts)
{
    for (const TExpectedText &expected : Texts)
        EXPECT_EQ(Shown(Window, expected), QString::fromUtf8(expected.Text))
            << Window->objectName().toStdString() << " " << expected.Component << "."
            << expected.Property;
}

// The program's language files under the given interface language.
void StartLanguage(const TLanguageFolder &Folder, const char *Locale)
{
    // Written before InitLanguage, which is given the same data folder.
    Folder.WriteChoice(Folder.DataFolder(), Locale);
    LanguageManager().SetArguments({});
    InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language", "Tallyvox",
                 Folder.DataFolder(), nullptr);
}

} // namespace

// The language is started before the first window is built, and each window is then checked as
// constructed, without being shown.
TEST(WindowTranslation, TheFrameworkWindowsShowTheEnglishTexts)
{
    TLanguageFolder folder;
    StartLanguage(folder, "ENG");

    // Declared before the columns form that gets its address, so it is destroyed after it.
    TOVListView view;
    TColumnsForm columns(&view);
    ExpectTexts(&columns, {{"", "Caption", "Columns"},
                           {"Button_Add", "Hint", "Add"},
                           {"Button_Reset", "Hint", "Reset the columns"},
                           {"Button_Cancel", "Caption", "Cancel"}});

    TDialogSelectFolder folderDialog(nullptr);
    ExpectTexts(&folderDialog, {{"", "Caption", "Select Folder"},
                                {"Check_Recurse", "Caption", "With subfolders"},
                                {"Button_CreateFolder", "Caption", "Create"}});

    auto *error = new TFormSmartException(nullptr);
    const std::unique_ptr<TFormSmartException> errorOwner(error);
    ExpectTexts(error, {{"Button_Copy", "Caption", "Copy"},
                        {"Button_Details", "Caption", "Details"},
                        {"Button_Terminate", "Hint", "End the program"}});
}
