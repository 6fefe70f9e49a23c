// The cost of 1,000 file durations of each format a station keeps, without
// the BASS library: the header readers answer for plain PCM WAV and MP3, the
// in-process media probe for the rest. Beside each, an ffprobe run per file
// (timed for 20 and scaled) as the yardstick of a separate prober.
#include "audio/Audio_BassDll.h"
#include "audio/Class_InfoData.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int Count = 1000;
constexpr int ToolCount = 20;

// The suffix of File makes ffmpeg choose the container and Options the encoder; empty Options
// select the hand-built APE file.
struct TFormat
{
    const char *Name;
    const char *File;
    QStringList Options;
};

// Monkey's Audio cannot be written here: a header announcing 20 s of one
// frame, as the probe reads only the header for the length.
QByteArray ApeFile()
{
    QByteArray Bytes("MAC ");
    // Both helpers copy the value as it lies in memory, so the fields are little-endian on a
    // little-endian processor.
    const auto Add16 = [&](quint16 V) { Bytes.append(reinterpret_cast<const char *>(&V), 2); };
    const auto Add32 = [&](quint32 V) { Bytes.append(reinterpret_cast<const char *>(&V), 4); };
    Add16(3990);
    Add16(0);
    for (quint32 V : {52u, 24u, 4u, 0u, 4000u, 0u, 0u})
        Add32(V);
    Bytes += QByteArray(16, '\0');
    Add16(2000);
    Add16(0);
    Add32(73728 * 16);
    // 882,000 samples at the 44,100 a second written below: 20 s, as long as the noise in the
    // other files.
    Add32(44100 * 20);
    Add32(1);
    Add16(16);
    Add16(2);
    Add32(44100);
    Add32(52 + 24 + 4);
    return Bytes + QByteArray(4000, '\0');
}

QString Make(const QTemporaryDir &Dir, const TFormat &Format)
{
    const QString Path = Dir.filePath(QString::fromLatin1(Format.File));
    if (Format.Options.isEmpty()) {
        QFile Out(Path);
        if (Out.open(QIODevice::WriteOnly))
            Out.write(ApeFile());
        return Path;
    }
    // A fixed seed gives each encoder the same 20 s of pink noise. Format.Options follows "-ac 2"
    // so that an entry can override it, as the six-channel WAV does.
    QProcess::execute(QStringLiteral("ffmpeg"),
                      QStringList{"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "anoisesrc=d=20:c=pink:r=44100:a=0.3:seed=1", "-ac", "2"} +
                          Format.Options + QStringList{Path});
    return Path;
}

// The answer is the time of all Times calls together, not of one; the best of three rounds is the
// one least disturbed by other load.
double Seconds(int Times, const std::function<void()> &Work)
{
    double Best = 1e9;
    for (int Round = 0; Round < 3; ++Round) {
        const auto Start = std::chrono::steady_clock::now();
        for (int i = 0; i < Times; ++i)
            Work();
        const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
        Best = std::min(Best, Took.count());
    }
    return Best;
}

// Starts a new process per call, so the measured time includes its start; the wait has no limit.
void Ffprobe(const QString &File)
{
    QProcess Tool;
    Tool.setStandardOutputFile(QProcess::nullDevice());
    Tool.start(QStringLiteral("ffprobe"),
               {"-v", "error", "-show_entries", "format=duration", File});
    Tool.waitForFinished(-1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    if (IsBassLoaded())
        std::printf("note: BASS is loaded; the figures are not those of the probe\n");
    QTemporaryDir Dir;
    const TFormat Formats[] = {
        {"WAV 16-bit (header)", "a.wav", {"-c:a", "pcm_s16le"}},
        {"MP3 (header)", "a.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"Ogg Vorbis", "a.ogg", {"-c:a", "libvorbis", "-q:a", "4"}},
        {"FLAC", "a.flac", {"-c:a", "flac"}},
        {"WMA", "a.wma", {"-c:a", "wmav2", "-b:a", "128k"}},
        {"APE (header only)", "a.ape", {}},
        {"WAV 24-bit extensible", "b.wav", {"-c:a", "pcm_s24le"}},
        {"WAV 32-bit float", "c.wav", {"-c:a", "pcm_f32le"}},
        {"WAV 6 channels", "d.wav", {"-c:a", "pcm_s16le", "-ac", "6"}},
    };
    double HeaderWav = 0;
    std::printf("%-24s %12s %10s %14s %10s\n", "format", "1,000 (ms)", "x WAV hdr", "ffprobe (ms)",
                "ffprobe/us");
    for (const TFormat &Format : Formats) {
        const QString File = Make(Dir, Format);
        double Length = 0;
        // One file is asked 1,000 times a round, so after the first call its data normally comes
        // from the page cache.
        const double Took = Seconds(Count, [&] { Length = GetFileDurationSec(File); });
        // The first entry sets the base of the ratio column, so the plain WAV must stay first in
        // Formats.
        if (HeaderWav == 0)
            HeaderWav = Took;
        // Scaled by 1000 / 20 = 50: 20 runs in 0.8 s count as 40 s.
        const double Tool = Seconds(ToolCount, [&] { Ffprobe(File); }) * Count / ToolCount;
        // Took and Tool are seconds for 1,000 files; the last ratio divides them and has no unit:
        // 40 s against 0.02 s prints 2000.
        std::printf("%-24s %12.1f %10.1f %14.0f %10.0f   (%.2f s)\n", Format.Name, Took * 1000,
                    Took / HeaderWav, Tool * 1000, Tool / Took, Length);
    }
    return 0;
}
