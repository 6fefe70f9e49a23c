#pragma once
// The settings object of the settings-window tests pointed at a temporary
// data folder holding a version file, one settings file and one template,
// for the Configuration page; and a way to answer the message boxes it
// shows one after the other.
#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "common/TestUtil.h"
#include "framework/Dialog_Message.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <memory>

namespace apptest {

class TDataConfigPageTest : public TSettingsWindowTest
{
protected:
    void SetUp() override
    {
        TSettingsWindowTest::SetUp();
        Own->Folder_Data = Data;
        Own->Folder_Temp = Data + "Temp/";
        Own->Folder_Ini = Data + "Ini/";
        Own->Folder_Reports = Data + "Reports/";
        Own->Ini_Version = Data + "Version.ini";
        testutil::WriteBytes(Data + "Version.ini",
                             "[Version]\r\nApplication=3.2.1\r\nData=1.4.0\r\n");
        testutil::WriteBytes(Data + "Ini/Tallyvox.ini", "[Settings]\r\n");
        testutil::WriteBytes(Data + "Reports/Day.frf", "<report/>");
    }

    void TearDown() override
    {
        // A restart asked for by a restore or reset would start this test
        // program again when the settings object goes.
        Own->RestartMode = TRestartMode::rmNone;
        TSettingsWindowTest::TearDown();
    }

    QStringList Archives() const
    {
        return QDir(Data + "Backup").entryList(QDir::Files, QDir::Name);
    }

    QString Data = Folder.filePath("data/");
};

// Closes the next message boxes, as they come, with Results in turn; their
// texts go to Texts.
inline void Answer(QList<int> Results, std::shared_ptr<QStringList> Texts)
{
    if (Results.isEmpty())
        return;
    OnModal<TDialogMessage>([Results, Texts](TDialogMessage &Box) mutable {
        *Texts << MessageText(Box);
        const int Result = Results.takeFirst();
        Answer(Results, Texts);
        Box.done(Result);
    });
}

} // namespace apptest
