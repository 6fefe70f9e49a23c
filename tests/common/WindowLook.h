#pragma once
// Looking at a window as a user sees it: no caption, number or edit cut
// off, and with TALLYVOX_SCREENSHOT_DIR set the grab saved there as a PNG
// file; in the Russian interface, none of Qt's own English texts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>

namespace testutil {

// Captions wider or taller than their button, or wider than their group box,
// numbers wider than their field, edits lower than their text and tool bars
// whose pictures did not grow with the DPI, by object name.
inline QStringList ClippedCaptions(QWidget &Window)
{
    QStringList Clipped;
    for (QAbstractButton *Button : Window.findChildren<QAbstractButton *>())
        if (Button->isVisible() && !Button->text().isEmpty() &&
            (Button->sizeHint().width() > Button->width() + 1 ||
             Button->minimumSizeHint().height() > Button->height()))
            Clipped << Button->objectName();
    for (QGroupBox *Group : Window.findChildren<QGroupBox *>())
        if (Group->isVisible() &&
            Group->fontMetrics().horizontalAdvance(Group->title()) > Group->width())
            Clipped << Group->objectName();
    // A number must show whole; an edit's text must not be cut at its top or bottom.
    for (QAbstractSpinBox *Spin : Window.findChildren<QAbstractSpinBox *>()) {
        const QLineEdit *Edit = Spin->findChild<QLineEdit *>();
        if (!Spin->isVisible() || !Edit)
            continue;
        const QMargins Margins = Edit->textMargins();
        // QLineEdit keeps two pixels on either side of its text.
        const int Room = Edit->contentsRect().width() - Margins.left() - Margins.right() - 4;
        if (Edit->fontMetrics().horizontalAdvance(Edit->displayText()) > Room ||
            Edit->fontMetrics().height() > Edit->contentsRect().height())
            Clipped << Spin->objectName();
    }
    // Tool-bar pictures grow with the screen's DPI: never below 16 pixels at 96 DPI.
    for (QToolBar *Bar : Window.findChildren<QToolBar *>())
        if (Bar->isVisible() && Bar->iconSize().height() * 96 < 16 * Bar->logicalDpiY())
            Clipped << Bar->objectName() + " icons";
    for (QLineEdit *Edit : Window.findChildren<QLineEdit *>())
        if (Edit->isVisible() && !qobject_cast<QAbstractSpinBox *>(Edit->parentWidget()) &&
            Edit->fontMetrics().height() > Edit->contentsRect().height())
            Clipped << Edit->objectName();
    return Clipped;
}

// The English texts of Qt's own buttons, dialogs and edit menus, without "&".
inline const QStringList &QtEnglishTexts()
{
    static const QStringList Texts{
        "Cancel",     "Close",          "Apply",     "Reset",        "Restore Defaults",
        "Help",       "Save",           "Save All",  "Open",         "Yes",
        "No",         "Yes to All",     "No to All", "Abort",        "Retry",
        "Ignore",     "Discard",        "Print",     "Printer",      "Options >>",
        "Options <<", "Properties",     "Copies:",   "Pages",        "Look in:",
        "File name:", "Files of type:", "Choose",    "Undo",         "Redo",
        "Cut",        "Copy",           "Paste",     "Delete",       "Select All",
        "Name:",      "Location:",      "Type:",     "Output file:", "Print range",
        "Page Size:", "Orientation",    "Portrait",  "Landscape",    "Margins"};
    return Texts;
}

// The visible captions of a window (buttons, labels, tabs, group boxes,
// menus and the items of its menus) that are one of Qt's English texts.
inline QStringList QtEnglishTextsShown(QWidget &Window)
{
    QStringList Texts;
    for (QAbstractButton *Button : Window.findChildren<QAbstractButton *>())
        if (Button->isVisible())
            Texts << Button->text();
    for (QLabel *Label : Window.findChildren<QLabel *>())
        if (Label->isVisible())
            Texts << Label->text();
    for (QGroupBox *Group : Window.findChildren<QGroupBox *>())
        if (Group->isVisible())
            Texts << Group->title();
    for (QTabBar *Tabs : Window.findChildren<QTabBar *>())
        for (int I = 0; Tabs->isVisible() && I < Tabs->count(); ++I)
            Texts << Tabs->tabText(I);
    for (QMenu *Menu : Window.findChildren<QMenu *>())
        for (QAction *Action : Menu->actions())
            Texts << Action->text();
    QStringList English;
    for (QString Text : Texts) {
        Text.remove(QLatin1Char('&'));
        if (Text.contains(QLatin1Char('\t')))
            Text.truncate(Text.indexOf(QLatin1Char('\t')));
        if (QtEnglishTexts().contains(Text.trimmed()))
            English << Text.trimmed();
    }
    return English;
}

inline void Look(QWidget &Window, const QString &Name)
{
    QCoreApplication::processEvents();
    const QImage Image = Window.grab().toImage();
    EXPECT_FALSE(Image.isNull()) << Name.toStdString();
    EXPECT_EQ(ClippedCaptions(Window).join(", ").toStdString(), "") << Name.toStdString();
    // Where Qt speaks another language, so must the window.
    if (QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel")) {
        EXPECT_EQ(QtEnglishTextsShown(Window).join(", ").toStdString(), "") << Name.toStdString();
    }
    const QString Folder = qEnvironmentVariable("TALLYVOX_SCREENSHOT_DIR");
    if (!Folder.isEmpty()) {
        QDir().mkpath(Folder);
        // A grab at another DPI than the usual 96 is named by its DPI.
        const int Dpi = Window.logicalDpiX();
        Image.save(Folder + "/" + Name +
                   (Dpi == 96 ? QString() : QStringLiteral("-%1dpi").arg(Dpi)) + ".png");
    }
}

} // namespace testutil
