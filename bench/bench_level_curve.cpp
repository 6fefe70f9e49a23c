// The level curve of a 3-minute MP3 and WAV against a bare decode of the
// same file through the same reader, and against the ffmpeg command line
// decoding it to nothing (its figure includes the process start).
#include "audio/Audio_Analysis.h"
#include "audio/DirectShowFileReader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Rounds = 3;

QString Generate(const QTemporaryDir &Dir, const QString &Name, const QStringList &Options)
{
    const QString Path = Dir.filePath(Name);
    QProcess::execute(QStringLiteral("ffmpeg"),
                      QStringList{"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "anoisesrc=d=180:c=pink:r=44100:a=0.3:seed=1", "-ac", "2"} +
                          Options + QStringList{Path});
    return Path;
}

double Seconds(const std::function<void()> &Work)
{
    double Best = 1e9;
    for (int Round = 0; Round < Rounds; ++Round) {
        const auto Start = std::chrono::steady_clock::now();
        Work();
        const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
        Best = std::min(Best, Took.count());
    }
    return Best;
}

void Curve(const QString &File)
{
    TAudioAnalyzer Analyzer;
    Analyzer.SetPrefereBass(false);
    Analyzer.LoadFromFileAsyncWait(File);
    if (Analyzer.Samples().IsEmpty())
        std::printf("no curve: %s\n", qPrintable(Analyzer.LastError()));
}

// The same reader and the same step size as the curve, nothing else.
void Decode(const QString &File)
{
    TDirectShowFileReader Reader;
    Reader.SetFileName(File);
    std::vector<unsigned char> Buffer(std::size_t(Reader.WaveFormat().nAvgBytesPerSec / 20 + 8));
    while (Reader.ReadBytes(Buffer.data(), qint64(Buffer.size())) > 0) {
    }
}

void Ffmpeg(const QString &File)
{
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {"-nostdin", "-v", "error", "-i", File, "-f", "null", "-"});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Dir;
    const QStringList Files = {
        Generate(Dir, "curve.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}),
        Generate(Dir, "curve.wav", {"-c:a", "pcm_s16le"}),
    };
    for (const QString &File : Files) {
        Decode(File); // warms the cache
        const double Own = Seconds([&] { Curve(File); });
        const double Bare = Seconds([&] { Decode(File); });
        const double Tool = Seconds([&] { Ffmpeg(File); });
        std::printf("%s: curve %.3f s, bare decode %.3f s, ffmpeg %.3f s\n"
                    "  ratio curve/decode: %.2f, curve/ffmpeg: %.2f (goal: at most 1.20 each)\n",
                    qPrintable(QFileInfo(File).fileName()), Own, Bare, Tool, Own / Bare,
                    Own / Tool);
    }
    return 0;
}
