// A playlist of one long line (a ".pls" whose one entry names a path of
// 25, 50, 100 and 200 MB): the program's line reader against Python reading
// and splitting the same file, and cat. The reader is timed twice: with the
// line-length limit above the file (the whole line is read) and with the
// default limit (a line past it ends the read with an error). Time per MB
// stays the same from size to size when reading is linear.
//
//     bench_longline [--rounds 3] [--folder /tmp]
#include "BenchProcess.h"

#include "core/TextLines.h"
#include "core/Type_Functions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using benchprocess::Measure;
using benchprocess::Median;

constexpr qsizetype MB = qsizetype(1) << 20;

void WriteOneLineList(const QString &Path, qsizetype Size)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(Path));
    File.write("[playlist]\r\nFile1=");
    const QByteArray Block(MB, 'a');
    for (qsizetype Done = 0; Done < Size; Done += MB)
        File.write(Block.constData(), std::min(MB, Size - Done));
    File.write("\r\nNumberOfEntries=1\r\n");
}

// Seconds of the program's reader; Refused tells whether it raised.
double ReadSeconds(const QString &Path, bool &Refused)
{
    Refused = false;
    return Measure([&] {
               QStringList Lines;
               try {
                   TStringsTypeHelper::LoadFromFileUTF8(Lines, Path);
               } catch (const ELineTooLong &) {
                   Refused = true;
               }
           })
        .Wall;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QStringList Args = App.arguments();
    const int Rounds = benchprocess::TakeOption(Args, QStringLiteral("--rounds"), 3);
    const qsizetype FolderAt = Args.indexOf(QStringLiteral("--folder"));
    QTemporaryDir Dir(FolderAt > 0 && FolderAt + 1 < Args.size()
                          ? Args.at(FolderAt + 1) + QStringLiteral("/longline-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/longline-XXXXXX"));
    const std::string Python =
        "import sys\n"
        "print(len(open(sys.argv[1], 'rb').read().decode('utf-8').splitlines()))\n";

    std::printf("%8s %11s %11s %11s %11s %9s %9s %9s\n", "size", "read", "refused", "python", "cat",
                "read/MB", "py/MB", "read/py");
    for (const int SizeMB : {25, 50, 100, 200}) {
        const QString Path = Dir.filePath(QStringLiteral("one-line-%1.pls").arg(SizeMB));
        WriteOneLineList(Path, SizeMB * MB);
        const std::string File = QFile::encodeName(Path).toStdString();
        std::vector<double> Read, Limited, Py, Cat;
        bool WholeRefused = false, LimitRefused = false;
        for (int Round = 0; Round < Rounds; ++Round) {
            SetTextLineLimit(qsizetype(1) << 30);
            Read.push_back(ReadSeconds(Path, WholeRefused));
            SetTextLineLimit(0);
            Limited.push_back(ReadSeconds(Path, LimitRefused));
            Py.push_back(Measure([&] {
                             benchprocess::RunProgram({"python3", "-c", Python, File}, true);
                         }).Wall);
            Cat.push_back(Measure([&] { benchprocess::RunProgram({"cat", File}, true); }).Wall);
        }
        if (WholeRefused)
            qFatal("the raised limit refused the file");
        const double R = Median(Read), L = Median(Limited), P = Median(Py), C = Median(Cat);
        std::printf("%5d MB %8.0f ms %8.0f ms%s %8.0f ms %8.0f ms %6.2f ms %6.2f ms %9.2f\n",
                    SizeMB, R * 1e3, L * 1e3, LimitRefused ? "*" : " ", P * 1e3, C * 1e3,
                    R * 1e3 / SizeMB, P * 1e3 / SizeMB, R / P);
        QFile::remove(Path);
    }
    std::printf("* refused at the default limit of %lld MB\n",
                static_cast<long long>(DefaultTextLineLimit / MB));
    return 0;
}
