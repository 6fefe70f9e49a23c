/*
 * Checks the warnings that a settings object shows over an owner widget, for a refused right and
 * for a manager program that isn't found. A modal box blocks the call that opens it, so a
 * TBoxWatcher has to exist before that call: its timer fires inside the box's own event loop,
 * keeps the text and closes the box, which lets the call return.
 */
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "framework/Dialog_Message.h"
#include "media/Class_CommonSettings_Media.h"
#include "platform/registry/UninstallStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>

using testutil::TTempHome;
using testutil::WriteBytes;

namespace {

// Reads the message of the next box shown and closes it with Escape; the
// text stays empty when no box opens.
class TBoxWatcher
{
public:
    TBoxWatcher()
    {
        FPoll.setInterval(5);
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            auto *Box = qobject_cast<TDialogMessage *>(QApplication::activeModalWidget());
            if (!Box || !Box->isVisible())
                return;
            // Stopped before the key press, so only the first box is read and closed.
            FPoll.stop();
            if (const auto *Label = Box->findChild<QLabel *>(QStringLiteral("Label_Message")))
                Message = Label->text();
            QTest::keyClick(Box, Qt::Key_Escape);
        });
        FPoll.start();
    }

    QString Message;

private:
    // Owned by the watcher, so polling ends with it and the lambda can't run on a dead this.
    QTimer FPoll;
};

class TUsersSettings : public TCommonSettingsMedia
{
public:
    TUsersSettings() : TCommonSettingsMedia(QStringList()) {}
    // Mutable because the const UserList() below hands out a non-const pointer to it.
    mutable TUserPropList Users;

protected:
    TUserPropList *UserList() const override { return &Users; }
};

} // namespace

TEST(SettingsMessagesTest, RefusedRightIsShownOnlyOverAnOwner)
{
    TUsersSettings S;
    auto Guest = std::make_unique<TUserProp>();
    Guest->SetID("Guest");
    S.Users.Add(Guest.release());
    S.UserID = "Guest";
    QWidget Owner;

    {
        TBoxWatcher Watcher;
        EXPECT_FALSE(S.HasAccess(TUserAccess::uaDeleteReports, &Owner));
        EXPECT_EQ(Watcher.Message, "WarningAccess");
    }
    {
        TBoxWatcher Watcher;
        EXPECT_FALSE(S.HasAdminAccess(&Owner));
        EXPECT_EQ(Watcher.Message, "WarningAccess");
    }
    {
        // Without an owner the answer comes without a box.
        TBoxWatcher Watcher;
        EXPECT_FALSE(S.HasAdminAccess(nullptr));
        // Runs the event loop for about six polling intervals, enough for the watcher to notice a
        // box if one were open.
        QTest::qWait(30);
        EXPECT_EQ(Watcher.Message, "");
    }
}

TEST(SettingsMessagesTest, StartBasoranRunsTheInstalledManagerOrWarns)
{
    TTempHome Home;
    Home.Set("QUORVANE_PROGRAM_FILES", Home.Path("opt"));
    TCommonSettingsMedia S{QStringList()};
    QWidget Owner;
    {
        TBoxWatcher Watcher;
        S.StartBasoran(&Owner);
        EXPECT_EQ(Watcher.Message, "WarningBasoranNotFound");
    }

    const QString Installed = Home.Path("installed/Basoran 3/");
    WriteBytes(UninstallStore::FileName(),
               ("[Basoran 3_is1]\r\nInstallLocation=" + Installed + "\r\n").toUtf8());
    WriteBytes(Installed + "Basoran", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    QFile::setPermissions(Installed + "Basoran",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TBoxWatcher Watcher;
    S.StartBasoran(&Owner);
    // The script runs in a process of its own, so its file may appear late: look every 10 ms, for
    // 10 s at most.
    QDeadlineTimer Deadline(10000);
    while (!QFileInfo::exists(Installed + "started") && !Deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(Installed + "started"));
    EXPECT_EQ(Watcher.Message, "");
}
