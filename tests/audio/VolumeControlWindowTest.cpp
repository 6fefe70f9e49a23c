// Opening the sound server's volume control: both entry points start the
// program found on PATH with the page for their side, or say clearly that
// it is missing. A stub on PATH stands in for the real window.
#include "audio/Audio_Capture.h"
#include "audio/SystemMixer.h"
#include "common/TestUtil.h"
#include "core/Hooks.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TOpener
{
    const char *Label;
    // Opens the window; false with the error text when it cannot.
    std::function<bool(QString &Error)> Open;
    QByteArray ExpectedArguments;
};

const TOpener Openers[] = {
    {"system mixer: output devices page",
     [](QString &Error) { return TSystemMixers::OpenSystemMixer(&Error); }, "--tab=3\n"},
    {"capture: input devices page",
     [](QString &Error) {
         TDSCapture Capture;
         const bool Opened = Capture.OpenSystemMixer();
         Error = Capture.LastError();
         return Opened;
     },
     "--tab=4\n"},
};

// A "pavucontrol" that writes its arguments, one a line, to Record. It
// renames the finished file into place so that a reader never sees half.
void WriteStub(const QString &Folder, const QString &Record)
{
    const QString Stub = Folder + QStringLiteral("/pavucontrol");
    testutil::WriteBytes(Stub, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + Record.toUtf8() +
                                   ".part' && /bin/mv '" + Record.toUtf8() + ".part' '" +
                                   Record.toUtf8() + "'\n");
    ASSERT_TRUE(
        QFile::setPermissions(Stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The program is started detached: its record appears some time later.
QByteArray WaitForRecord(const QString &Record)
{
    for (int Tries = 0; Tries < 200 && !QFileInfo::exists(Record); ++Tries)
        QThread::msleep(50);
    return testutil::ReadBytes(Record);
}

} // namespace

TEST(VolumeControlWindow, StartsTheProgramOnPathWithItsPage)
{
    for (const TOpener &Opener : Openers) {
        SCOPED_TRACE(Opener.Label);
        QTemporaryDir Folder;
        ASSERT_TRUE(Folder.isValid());
        const QString Record = Folder.filePath(QStringLiteral("arguments"));
        WriteStub(Folder.path(), Record);
        const testutil::ScopedEnv OnlyTheStub("PATH", Folder.path().toUtf8());
        QString Error;
        EXPECT_TRUE(Opener.Open(Error));
        EXPECT_EQ(Error, QString());
        EXPECT_EQ(WaitForRecord(Record).toStdString(), Opener.ExpectedArguments.toStdString());
    }
}

TEST(VolumeControlWindow, MissingProgramGivesTheClearError)
{
    const QString Expected = Hooks::GetVar(QStringLiteral("Error.VolumeControlMissing"));
    ASSERT_FALSE(Expected.isEmpty());
    for (const TOpener &Opener : Openers) {
        SCOPED_TRACE(Opener.Label);
        QTemporaryDir Empty;
        const testutil::ScopedEnv NoProgram("PATH", Empty.path().toUtf8());
        QString Error;
        EXPECT_FALSE(Opener.Open(Error));
        EXPECT_EQ(Error, Expected);
    }
}
