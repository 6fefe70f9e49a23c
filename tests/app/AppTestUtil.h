#pragma once
// Helpers of the window tests: acting on a modal window once it shows, and
// audio files for the windows that play or draw them.
#include "framework/Language_Functions.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace apptest {

// Runs Act on the first visible modal window of class T (polled from the
// event loop of whatever modal loop runs then).
template <class T> void OnModal(std::function<void(T &)> Act)
{
    auto *Poll = new QTimer;
    Poll->setInterval(5);
    QObject::connect(Poll, &QTimer::timeout, [Poll, Act] {
        auto *Window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!Window || !Window->isVisible())
            return;
        Poll->stop();
        Poll->deleteLater();
        Act(*Window);
    });
    Poll->start();
}

// Loads the interface language of Locale from the source tree; its choice
// is kept in DataFolder.
inline void UseLocale(const QTemporaryDir &DataFolder, const char *Locale)
{
    testutil::WriteBytes(DataFolder.filePath("Language.ini"),
                         QByteArray("[Language]\r\nLanguage=") + Locale + "\r\n");
    LanguageManager().SetArguments({});
    LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                   "Tallyvox", DataFolder.path(), nullptr);
    ASSERT_EQ(LanguageManager().Locale(), Locale);
}

// The text of a message box.
inline QString MessageText(QWidget &Box)
{
    const QLabel *Label = Box.findChild<QLabel *>(QStringLiteral("Label_Message"));
    return Label ? Label->text() : QString();
}

// Makes an audio file at Path from an ffmpeg lavfi source and output
// options; answers whether ffmpeg made it.
inline bool MakeAudio(const QString &Path, const QString &Source, const QStringList &Options = {})
{
    return QProcess::execute(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y",
                                                                   "-f", "lavfi", "-i", Source} +
                                                           Options + QStringList{Path}) == 0;
}

} // namespace apptest
