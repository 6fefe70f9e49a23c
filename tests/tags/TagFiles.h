#pragma once
// Audio files for the tag-set tests, made by the tools a station uses
// (ffmpeg, flac, oggenc) or written byte by byte, and the outside tools that
// check what the program wrote (metaflac, vorbiscomment, mutagen, mid3v2).
#include "common/TestUtil.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tagfiles {

// Runs a program (with Input on its standard input) and answers its standard
// output; the test fails when it does not end well.
inline QString Run(const QString &Program, const QStringList &Arguments,
                   const QByteArray &Input = QByteArray())
{
    QProcess Process;
    Process.start(Program, Arguments);
    EXPECT_TRUE(Process.waitForStarted(30000)) << Program.toStdString();
    if (!Input.isEmpty())
        Process.write(Input);
    Process.closeWriteChannel();
    EXPECT_TRUE(Process.waitForFinished(60000)) << Program.toStdString();
    EXPECT_EQ(Process.exitCode(), 0)
        << Program.toStdString() << ": " << Process.readAllStandardError().toStdString();
    return QString::fromUtf8(Process.readAllStandardOutput());
}

// Half a second of 16-bit stereo PCM at 44.1 kHz: a quiet saw wave.
inline QByteArray RawPcm()
{
    QByteArray Pcm(44100 / 2 * 4, '\0');
    for (int I = 0; I < Pcm.size() / 2; ++I)
        qToLittleEndian<qint16>(qint16((I % 200) * 20 - 2000), Pcm.data() + 2 * I);
    return Pcm;
}

inline const QByteArray &MpegAudio()
{
    static const QByteArray Audio = [] {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath("s.mp3");
        Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0.5",
                       "-c:a", "libmp3lame", "-b:a", "64k", "-id3v2_version", "0", "-write_xing",
                       "0", "-map_metadata", "-1", Path});
        return testutil::ReadBytes(Path);
    }();
    return Audio;
}

inline QByteArray WaveFile()
{
    const QByteArray Pcm = RawPcm();
    QByteArray Head(44, '\0');
    auto Put32 = [&](int At, quint32 V) { qToLittleEndian<quint32>(V, Head.data() + At); };
    auto Put16 = [&](int At, quint16 V) { qToLittleEndian<quint16>(V, Head.data() + At); };
    Head.replace(0, 4, "RIFF");
    Put32(4, quint32(36 + Pcm.size()));
    Head.replace(8, 8, "WAVEfmt ");
    Put32(16, 16);
    Put16(20, 1);
    Put16(22, 2);
    Put32(24, 44100);
    Put32(28, 44100 * 4);
    Put16(32, 4);
    Put16(34, 16);
    Head.replace(36, 4, "data");
    Put32(40, quint32(Pcm.size()));
    return Head + Pcm;
}

// A FLAC file made by the reference encoder from raw PCM.
inline QString FlacFile(const QString &Path)
{
    Run("flac",
        {"--silent", "--force", "--endian=little", "--sign=signed", "--channels=2", "--bps=16",
         "--sample-rate=44100", "-o", Path, "-"},
        RawPcm());
    return Path;
}

// An Ogg Vorbis file made by oggenc from raw PCM, without comments.
inline QString OggFile(const QString &Path)
{
    Run("oggenc", {"--quiet", "-r", "-B", "16", "-C", "2", "-R", "44100", "-o", Path, "-"},
        RawPcm());
    return Path;
}

// An APEv2 tag with a footer only: (key, value) text items in order.
inline QByteArray ApeTag(const QList<std::pair<QByteArray, QByteArray>> &Items)
{
    QByteArray Body;
    for (const auto &[Key, Value] : Items) {
        QByteArray Item(8, '\0');
        qToLittleEndian<quint32>(quint32(Value.size()), Item.data());
        Body += Item + Key + '\0' + Value;
    }
    QByteArray Footer("APETAGEX");
    Footer += QByteArray(24, '\0');
    qToLittleEndian<quint32>(2000, Footer.data() + 8);
    qToLittleEndian<quint32>(quint32(Body.size() + 32), Footer.data() + 12);
    qToLittleEndian<quint32>(quint32(Items.size()), Footer.data() + 16);
    return Body + Footer;
}

// A hand-made Monkey's Audio file: a header and some frame bytes (nothing
// here decodes them), then Tag.
inline QByteArray ApeFile(const QByteArray &Tag = QByteArray())
{
    QByteArray Head("MAC ");
    Head += QByteArray::fromHex("960f") + QByteArray(200, '\x11');
    return Head + Tag;
}

// Debian's mutagen belongs to the system's Python.
// The APEv2 items of a file as mutagen reads them: "KEY=value" lines, the
// values of one item joined by "/".
inline QStringList MutagenApe(const QString &Path)
{
    const QString Script = QStringLiteral("import sys\n"
                                          "from mutagen.apev2 import APEv2\n"
                                          "t = APEv2(sys.argv[1])\n"
                                          "for k in t.keys():\n"
                                          "    print(k.upper() + '=' + '/'.join(list(t[k])))\n");
    return Run("/usr/bin/python3", {"-c", Script, Path}).split('\n', Qt::SkipEmptyParts);
}

// The ID3v2 title of a WAV file's RIFF chunk as mutagen reads it (the
// library of mid3v2, which itself reads only a tag at a file's start).
inline QString MutagenWaveTitle(const QString &Path)
{
    const QString Script =
        QStringLiteral("import sys\n"
                       "from mutagen.wave import WAVE\n"
                       "t = WAVE(sys.argv[1]).tags\n"
                       "print(t['TIT2'].text[0] if t and 'TIT2' in t else '')\n");
    return Run("/usr/bin/python3", {"-c", Script, Path}).trimmed();
}

// Gives a WAV file an ID3v2.4 tag in a RIFF chunk with mutagen.
inline void MutagenWaveTag(const QString &Path, const QString &Title, const QString &Genre)
{
    const QString Script = QStringLiteral("import sys\n"
                                          "from mutagen.wave import WAVE\n"
                                          "from mutagen.id3 import TIT2, TCON\n"
                                          "f = WAVE(sys.argv[1])\n"
                                          "f.add_tags()\n"
                                          "f.tags.add(TIT2(encoding=3, text=sys.argv[2]))\n"
                                          "f.tags.add(TCON(encoding=3, text=sys.argv[3]))\n"
                                          "f.save()\n");
    Run("/usr/bin/python3", {"-c", Script, Path, Title, Genre});
}

// Writes APEv2 items (replacing the tag) with mutagen.
inline void MutagenWriteApe(const QString &Path, const QStringList &KeyValues)
{
    const QString Script = QStringLiteral("import sys\n"
                                          "from mutagen.apev2 import APEv2\n"
                                          "t = APEv2()\n"
                                          "for kv in sys.argv[2:]:\n"
                                          "    k, v = kv.split('=', 1)\n"
                                          "    t[k] = v\n"
                                          "t.save(sys.argv[1])\n");
    Run("/usr/bin/python3", QStringList{"-c", Script, Path} + KeyValues);
}

} // namespace tagfiles
