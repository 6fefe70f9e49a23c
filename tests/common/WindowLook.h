#pragma once
// Looking at a window as a user sees it: no caption cut off, and with
// TALLYVOX_SCREENSHOT_DIR set the grab saved there as a PNG file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QStringList>
#include <QWidget>

namespace testutil {

// Captions wider or taller than their button, or wider than their group box,
// by object name.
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
    return Clipped;
}

inline void Look(QWidget &Window, const QString &Name)
{
    QCoreApplication::processEvents();
    const QImage Image = Window.grab().toImage();
    EXPECT_FALSE(Image.isNull()) << Name.toStdString();
    EXPECT_EQ(ClippedCaptions(Window).join(", ").toStdString(), "") << Name.toStdString();
    const QString Folder = qEnvironmentVariable("TALLYVOX_SCREENSHOT_DIR");
    if (!Folder.isEmpty()) {
        QDir().mkpath(Folder);
        Image.save(Folder + "/" + Name + ".png");
    }
}

} // namespace testutil
