// The about box's menu, information rows and the actions of its values.
#include "app/Form_About.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns a menu into one string per item, so that a whole menu compares at once and a failure
// prints both lists. A key "Menu_About_Email" with image 2 gives "Menu_About_Email[2]"; an item
// with an empty key gives "-" whatever its image.
QStringList Keys(const QList<TAboutMenuItem> &Items)
{
    QStringList Result;
    for (const TAboutMenuItem &Item : Items)
        Result << (Item.Key.isEmpty() ? QStringLiteral("-")
                                      : Item.Key + QLatin1Char('[') + QString::number(Item.Image) +
                                            QLatin1Char(']'));
    return Result;
}

TEST(AboutBox, UpdateItemsAppearOnceUpdatesAreEnabled)
{
    const QStringList Before{"Menu_About_HomePage[0]", "Menu_About_Support[1]",
                             "Menu_About_Email[2]", "-", "Menu_About_Version[5]"};
    EXPECT_EQ(Keys(AboutBox::MenuItems(false)), Before);
    // The update items come as a group with its own separator, put before the version item; the
    // items around them keep their order and images.
    const QStringList After{"Menu_About_HomePage[0]",
                            "Menu_About_Support[1]",
                            "Menu_About_Email[2]",
                            "-",
                            "Menu_About_WhatsNew[-1]",
                            "Menu_About_CheckUpdates[4]",
                            "-",
                            "Menu_About_Version[5]"};
    EXPECT_EQ(Keys(AboutBox::MenuItems(true)), After);
}

TEST(AboutBox, RowsSkipBlankValuesAndSplitAtTheFirstEquals)
{
    // Five lines give three rows: the value of "Version=  " is only spaces and "Nothing" has no
    // equals sign.
    const QStringList Info{"Program=Tallyvox Pro", "Version=  ", "Data folder=/srv/a=b/", "Nothing",
                           "System=Linux"};
    const QList<TAboutRow> Rows = AboutBox::Rows(Info);
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_EQ(Rows[1].Caption, QStringLiteral("Data folder"));
    EXPECT_EQ(Rows[1].Value, QStringLiteral("/srv/a=b/"));
    EXPECT_EQ(Rows[2].Caption, QStringLiteral("System"));
    // The copied text keeps the lines that got no row, spaces included, and ends without a line
    // break.
    EXPECT_EQ(
        AboutBox::ClipboardText(Info),
        QStringLiteral(
            "Program=Tallyvox Pro\nVersion=  \nData folder=/srv/a=b/\nNothing\nSystem=Linux"));
}

TEST(AboutBox, OnlyAnExistingFolderIsOpened)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    EXPECT_EQ(AboutBox::FolderToOpen(Folder.path()), Folder.path());
    // Plain text, an empty value and a missing subfolder are refused, and so is the relative
    // "tests", whether or not the working folder holds such a directory.
    for (const QString &Value : {QStringLiteral("Tallyvox Pro"), QStringLiteral("1.2.3"), QString(),
                                 Folder.path() + QStringLiteral("/gone"), QStringLiteral("tests")})
        EXPECT_TRUE(AboutBox::FolderToOpen(Value).isEmpty()) << Value.toStdString();
    EXPECT_EQ(AboutBox::MailSubject(QStringLiteral("Tallyvox Pro"), QStringLiteral("1.5.9")),
              QStringLiteral("Tallyvox Pro - [v. 1.5.9]"));
}

} // namespace
