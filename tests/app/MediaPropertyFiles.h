#pragma once
// Small audio files for the media property tests, made by ffmpeg once per
// test program, and fresh copies of them for tests that write tags.
#include "audio/AudioTestUtil.h"
#include "common/TestUtil.h"
#include "tags/Mp3FileUtils.h"

#include <QString>

namespace mediaproptest {

// Two seconds of a tone, 44.1 kHz stereo, without tags.
inline QString Mp3()
{
    return audiotest::Ffmpeg(
        "prop.mp3", audiotest::Tone(2, 44100, 2),
        {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0"});
}
inline QString Ogg()
{
    return audiotest::Ffmpeg("prop.ogg", audiotest::Tone(2, 44100, 2), {"-c:a", "libvorbis"});
}
inline QString Flac()
{
    return audiotest::Ffmpeg("prop.flac", audiotest::Tone(2, 44100, 1), {"-c:a", "flac"});
}
inline QString Wav()
{
    return audiotest::Ffmpeg("prop.wav", audiotest::Tone(2, 22050, 1), {"-c:a", "pcm_s16le"});
}

// A copy of Mp3() tagged by id3v2 with a title, an artist and an album.
inline QString TaggedMp3()
{
    const QString Path = audiotest::CopyOf(Mp3());
    audiotest::Run("id3v2", {"-a", "The Band", "-t", "Evening Song", "-A", "Long Play", Path});
    return Path;
}

// Mp3() behind an ID3v2 tag whose frame claims more bytes than the tag
// holds: the tag cannot be read whole, and writing back what was read would
// lose the rest. Answers the file's bytes.
inline QByteArray WriteDamagedID3v2Mp3(const QString &Path)
{
    QByteArray Body = "TIT2" + QByteArray::fromHex("0000007F0000") + '\0' + "Kept";
    Body += QByteArray(16, '\0');
    QByteArray Tag = "ID3" + QByteArray::fromHex("030000") + QByteArray(4, '\0') + Body;
    IntToSyncSafe(quint32(Body.size()), reinterpret_cast<uchar *>(Tag.data()) + 6);
    const QByteArray Bytes = Tag + testutil::ReadBytes(Mp3());
    testutil::WriteBytes(Path, Bytes);
    return Bytes;
}

} // namespace mediaproptest
