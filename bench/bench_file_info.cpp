// The technical information of 1,000 files of the four formats, read from
// their headers, against an in-process probe of the media library for all
// of them and against an ffprobe run per file (timed for 50 and scaled).
#include "audio/Class_InfoData.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int FileCount = 1000;
// Starting a process for each file is slow, so ffprobe runs on these first 50 only and main
// multiplies the time by 1000 / 50 = 20.
constexpr int ToolCount = 50;

// Encodes one 20-second template per format and copies it under new names, so ffmpeg runs four
// times and not a thousand. The paths are valid only while Dir lives, since it deletes its folder
// when destroyed.
QStringList MakeFiles(const QTemporaryDir &Dir)
{
    const QList<QPair<QString, QStringList>> Templates = {
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"ogg", {"-c:a", "libvorbis", "-q:a", "4"}},
        {"wav", {"-c:a", "pcm_s16le", "-fflags", "+bitexact", "-flags:a", "+bitexact"}},
        {"wma", {"-c:a", "wmav2", "-b:a", "128k"}},
    };
    QStringList Sources;
    for (const auto &[Ext, Options] : Templates) {
        const QString Path = Dir.filePath("template." + Ext);
        QProcess::execute(QStringLiteral("ffmpeg"),
                          QStringList{"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "anoisesrc=d=20:c=pink:r=44100:a=0.3:seed=1", "-ac", "2"} +
                              Options + QStringList{Path});
        Sources << Path;
    }
    QStringList Files;
    for (int i = 0; i < FileCount; ++i) {
        // The formats take turns: file0 is mp3, file1 ogg, file2 wav, file3 wma, file4 mp3 again.
        // Any leading slice is therefore mixed too; the first 50 hold 13, 13, 12 and 12.
        const QString Source = Sources.at(i % Sources.size());
        const QString Path =
            Dir.filePath(QStringLiteral("file%1.").arg(i) + QFileInfo(Source).suffix());
        QFile::copy(Source, Path);
        Files << Path;
    }
    return Files;
}

// Returns the fastest of the rounds, as other load on the machine can only make a round slower.
double Seconds(const QStringList &Files, const std::function<void(const QString &)> &Read,
               int Rounds = 3)
{
    double Best = 1e9;
    for (int Round = 0; Round < Rounds; ++Round) {
        const auto Start = std::chrono::steady_clock::now();
        for (const QString &File : Files)
            Read(File);
        const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
        Best = std::min(Best, Took.count());
    }
    return Best;
}

void Own(const QString &File)
{
    TInfoData Info;
    Info.LoadFromFile(File);
    if (Info.InfoType == TInfoType::infoUnknown)
        std::printf("not read: %s\n", qPrintable(File));
}

void Probe(const QString &File)
{
    AVFormatContext *Format = nullptr;
    // A failed open frees the context and leaves the pointer null, so there is nothing to close on
    // this path.
    if (avformat_open_input(&Format, QFile::encodeName(File).constData(), nullptr, nullptr) < 0)
        return;
    avformat_find_stream_info(Format, nullptr);
    avformat_close_input(&Format);
}

void Ffprobe(const QString &File)
{
    QProcess Tool;
    // The output is dropped by the system, so no time goes into collecting it here.
    Tool.setStandardOutputFile(QProcess::nullDevice());
    Tool.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", File});
    Tool.waitForFinished(-1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Dir;
    const QStringList Files = MakeFiles(Dir);
    Seconds(Files, Own); // warms the cache
    const double OwnSec = Seconds(Files, Own);
    const double ProbeSec = Seconds(Files, Probe);
    // One round is enough for the slow tool. The double is multiplied before the division, so no
    // fraction is lost: 2.5 s for 50 files gives 50 s.
    const double ToolSec = Seconds(Files.mid(0, ToolCount), Ffprobe, 1) * FileCount / ToolCount;
    std::printf(
        "%d files: headers %.3f s, in-process probe %.3f s, ffprobe (scaled) %.1f s\n"
        "ratio headers/probe: %.3f (goal: below 1), ffprobe/headers: %.0f (goal: at least 100)\n",
        FileCount, OwnSec, ProbeSec, ToolSec, OwnSec / ProbeSec, ToolSec / OwnSec);
    return 0;
}
