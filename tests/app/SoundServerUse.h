#pragma once
// Points the program's sound output at the test sound server (a null sink,
// fixture "pulseaudio") between Start and Stop, and the device lists with it.
#include "audio/Audio_MixerDevice.h"
#include "audio/TestSoundServer.h"
#include "common/TestUtil.h"

#include <memory>

namespace apptest {

class TSoundServerUse
{
public:
    // False when no test server runs; the caller's assertion says so.
    bool Start()
    {
        const QByteArray Address = audiotest::TestSoundServerAddress();
        if (Address.isEmpty())
            return false;
        FServer = std::make_unique<testutil::ScopedEnv>("PULSE_SERVER", Address);
        FillDirectSoundDevices(DirectSoundPlayDevices(), false);
        return true;
    }
    void Stop()
    {
        FServer.reset();
        FillDirectSoundDevices(DirectSoundPlayDevices(), false);
    }

private:
    std::unique_ptr<testutil::ScopedEnv> FServer;
};

} // namespace apptest
