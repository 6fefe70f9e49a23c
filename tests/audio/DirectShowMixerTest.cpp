// The sound-output back end without a sound server: its limits, its error
// texts and what it does with names it cannot play.
#include "audio/AudioTestUtil.h"
#include "audio/Audio_DirectShowMixer.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

TEST(DirectShowMixer, SettersClampToTheirRanges)
{
    TDirectShowMixer Mixer;
    struct Case
    {
        qint32 Value, Buffer, Timer, Frequency;
    };
    // One value goes through three setters with different ranges: 100 to 100000 for buffer and
    // frequency, 10 to 1000 for the timer. So 50 is raised for two of them but kept by the timer,
    // and 2000 is lowered only there.
    for (const Case &C : {Case{5, 100, 10, 100}, Case{50, 100, 50, 100}, Case{500, 500, 500, 500},
                          Case{2000, 2000, 1000, 2000}, Case{200000, 100000, 1000, 100000}}) {
        Mixer.SetBufferMs(C.Value);
        Mixer.SetTimerMs(C.Value);
        Mixer.SetFrequency(C.Value);
        EXPECT_EQ(Mixer.GetBufferMs(), C.Buffer) << C.Value;
        EXPECT_EQ(Mixer.TimerMs(), C.Timer) << C.Value;
        EXPECT_EQ(Mixer.Frequency(), C.Frequency) << C.Value;
    }
    EXPECT_EQ(Mixer.GetBufferPercent(), 100);
    EXPECT_EQ(Mixer.BitsPerSample(), TacahBitsPerSample::bs16Bit);
}

TEST(DirectShowMixer, ErrorTexts)
{
    struct Case
    {
        quint32 Code;
        const char *Text;
    };
    // Known codes get a fixed text and zero gets one without the prefix. Other codes are printed
    // as signed decimals, so 0x88780079 appears as -2005401479.
    const Case Cases[] = {
        {0, "The request completed successfully."},
        {0x88780096, "DirectSound error. The buffer memory has been lost and must be restored."},
        {0x8007000E, "DirectSound error. Could not allocate sufficient memory to complete the "
                     "caller\u0491s request."},
        {0x88781161, "DirectSound error. The object requested was not found (numerically equal "
                     "to DMUS_E_NOT_FOUND)."},
        {0x80004005, "DirectSound error. An undetermined error occurred inside the DirectSound "
                     "subsystem."},
        {0xFFFFFFFF, "DirectSound error. Code -1."},
        {0x88780079, "DirectSound error. Code -2005401479."},
        {7, "DirectSound error. Code 7."},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(EDXError::DSErrorString(qint32(C.Code)), QString::fromUtf8(C.Text)) << C.Code;
    EXPECT_NO_THROW(EDXError::Check(0));
    try {
        // The code is written as an unsigned literal but kept as a signed number, hence the casts
        // here and in the comparison.
        EDXError::Check(qint32(0x88780064));
        FAIL() << "no error raised";
    } catch (const EDXError &Error) {
        EXPECT_EQ(Error.ErrorCode(), qint32(0x88780064));
        EXPECT_EQ(Error.Message(),
                  "DirectSound error. The specified wave format is not supported.");
        EXPECT_EQ(Error.ClassName(), "EDXError");
    }
}

TEST(DirectShowMixer, ServerFailuresMapToTheNearestCode)
{
    struct Case
    {
        TPulseError Kind;
        quint32 Code;
    };
    // Four kinds of server failure are translated into codes that DSErrorString can describe. The
    // server's own words follow on a second line.
    for (const Case &C :
         {Case{TPulseError::peNoDevice, 0x88780078}, Case{TPulseError::peAccess, 0x80070005},
          Case{TPulseError::peFormat, 0x88780064}, Case{TPulseError::peOther, 0x80004005}}) {
        try {
            EDXError::Raise({C.Kind, "Server text"});
        } catch (const EDXError &Error) {
            EXPECT_EQ(Error.ErrorCode(), qint32(C.Code));
            EXPECT_EQ(Error.Message(),
                      EDXError::DSErrorString(qint32(C.Code)) + QStringLiteral("\r\nServer text"));
        }
    }
}

TEST(DirectShowMixer, UnknownNameLoadsNoReader)
{
    TDirectShowMixer Mixer;
    // A missing file raises nothing: the name is kept, but without a reader there is no length,
    // seeking stays at 0 and Play leaves the mixer stopped.
    Mixer.LoadMedia("/no/such/file.wav");
    EXPECT_EQ(Mixer.GetMediaName(), "/no/such/file.wav");
    EXPECT_EQ(Mixer.GetDurationMs(), 0);
    Mixer.SetPositionMs(1000);
    EXPECT_EQ(Mixer.GetPositionMs(), 0);
    Mixer.Play();
    EXPECT_EQ(Mixer.GetStatus(), TPlayStatus::psStop);
    EXPECT_FALSE(Mixer.Channel->HasBuffer());
    // The levels start at -1 so that the zeros below prove that GetMeter wrote them.
    qint32 Left = -1;
    qint32 Right = -1;
    Mixer.GetMeter(Left, Right);
    EXPECT_EQ(Left, 0);
    EXPECT_EQ(Right, 0);
    Mixer.LoadMedia("");
    EXPECT_EQ(Mixer.GetMediaName(), "");
}

TEST(DirectShowMixer, NoServerFailsTheLoadAndKeepsNothing)
{
    // A real, playable file is needed; with an unreadable name the load would return before it
    // tried the sound server.
    const QString File =
        audiotest::Ffmpeg("short-tone.wav", audiotest::Tone(0.5, 44100, 2), {"-c:a", "pcm_s16le"});
    // PulseAudio clients take the server address from this variable. It is set before the mixer
    // exists and points to a socket path that is not there.
    const testutil::ScopedEnv Server("PULSE_SERVER", "unix:/nonexistent/tallyvox/native");
    TDirectShowMixer Mixer;
    try {
        Mixer.LoadMedia(File);
        FAIL() << "the load did not fail";
    } catch (const EDXError &Error) {
        EXPECT_EQ(Error.ErrorCode(), qint32(0x88780078));
        // Only the beginning is compared, because the server text after the line break can differ
        // between systems.
        EXPECT_TRUE(Error.Message().startsWith(
            "DirectSound error. No sound driver is available for use.\r\n"))
            << Error.Message().toStdString();
    }
    // Unlike a name without a reader, a load that fails on the server also drops the name.
    EXPECT_EQ(Mixer.GetMediaName(), "");
    EXPECT_EQ(Mixer.GetDurationMs(), 0);
}
