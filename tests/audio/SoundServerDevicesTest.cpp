// The device lists of the sound server, against the test daemon with the
// null sinks A and B (scripts/test-pulseaudio.sh, ctest fixture
// "pulseaudio").
#include "audio/AudioTestUtil.h"
#include "audio/Audio_MixerDevice.h"
#include "common/TestUtil.h"
#include "platform/pulse/PulseDevices.h"
#include "audio/TestSoundServer.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Pactl(const QStringList &Arguments)
{
    return QString::fromUtf8(audiotest::Run("pactl", Arguments)).trimmed();
}

// Each device as "ID|Name|*" (* for the system default) in list order.
QStringList Rows(const TMixerDevices &List)
{
    QStringList Result;
    for (TMixerDevice *Device : List)
        Result << Device->ID + "|" + Device->Name + (Device->SystemDefault ? "|*" : "|");
    return Result;
}

class SoundServerDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray Address = audiotest::TestSoundServerAddress();
        ASSERT_FALSE(Address.isEmpty());
        FServer = std::make_unique<testutil::ScopedEnv>("PULSE_SERVER", Address);
        FSink = Pactl({"get-default-sink"});
        FSource = Pactl({"get-default-source"});
    }
    void TearDown() override
    {
        // The daemon is shared: its defaults go back as they were.
        if (FServer) {
            audiotest::Run("pactl", {"set-default-sink", FSink});
            audiotest::Run("pactl", {"set-default-source", FSource});
        }
    }

    std::unique_ptr<testutil::ScopedEnv> FServer;
    QString FSink;
    QString FSource;
};

} // namespace

TEST_F(SoundServerDevices, PlaybackListHoldsBothSinksWithTheServersDefault)
{
    Pactl({"set-default-sink", "A"});
    TMixerDevices List;
    FillDirectSoundDevices(List, false);
    EXPECT_EQ(Rows(List), QStringList({"A|A|*", "|Default|*", "B|B|"}));

    Pactl({"set-default-sink", "B"});
    FillDirectSoundDevices(List, false);
    EXPECT_EQ(Rows(List), QStringList({"B|B|*", "|Default|*", "A|A|"}));
    // A real device stands in for the default entry where one is needed.
    EXPECT_EQ(List.FindDevice("/Default", true, true)->ID, "B");
}

TEST_F(SoundServerDevices, CaptureListHoldsTheMonitors)
{
    Pactl({"set-default-source", "B.monitor"});
    TMixerDevices List;
    FillDirectSoundDevices(List, true);
    ASSERT_EQ(List.Count(), 3);
    QStringList IDs;
    for (TMixerDevice *Device : List)
        IDs << Device->ID;
    // The server's default and the default entry first, by name.
    EXPECT_EQ(IDs, QStringList({"", "B.monitor", "A.monitor"}));
    EXPECT_TRUE(List[1]->SystemDefault);
    EXPECT_FALSE(List[2]->SystemDefault);
    // The descriptions the server gives, not the bare names.
    EXPECT_NE(List[1]->Name, "B.monitor");
    EXPECT_TRUE(List[1]->Name.contains('B')) << List[1]->Name.toStdString();
}

TEST_F(SoundServerDevices, ProcessListsComeFromTheServer)
{
    // Made on first use, then kept.
    TMixerDevices &Play = DirectSoundPlayDevices();
    EXPECT_EQ(&Play, &DirectSoundPlayDevices());
    EXPECT_NE(&Play, &DirectSoundCaptureDevices());
    // Some earlier test in this process may have made them without a server.
    FillDirectSoundDevices(Play, false);
    EXPECT_EQ(Play.Count(), 3);
    EXPECT_TRUE(Play.HasReal());
}

TEST(SoundServerAbsent, ListsHoldOnlyTheDefaultEntry)
{
    QTemporaryDir Folder;
    // A socket nobody listens on, and one that accepts but never answers.
    const QString Silent = Folder.filePath("silent");
    QLocalServer Server;
    ASSERT_TRUE(Server.listen(Silent));
    for (const QString &Address : {Folder.filePath("nothing"), Silent}) {
        testutil::ScopedEnv Env("PULSE_SERVER", ("unix:" + Address).toLocal8Bit());
        const TPulseDeviceList Found = PulseListDevices(TPulseDeviceKind::pdkSink, 300);
        EXPECT_FALSE(Found.Connected) << Address.toStdString();
        EXPECT_TRUE(Found.Devices.empty());
        if (Address == Silent)
            continue;
        for (bool Capture : {false, true}) {
            TMixerDevices List;
            List.Add(new TMixerDevice());
            FillDirectSoundDevices(List, Capture);
            ASSERT_EQ(List.Count(), 1);
            EXPECT_EQ(List[0]->Name, "Default");
            EXPECT_TRUE(List[0]->SystemDefault);
        }
    }
}
