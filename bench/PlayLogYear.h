#pragma once
// The year of play logs the load benchmarks read: written by the generator
// (bench/gen_playlogs.py), then every file once more by the media item's own
// writer, so that the benchmarks read what the program itself writes: every
// key of an item in the writer's order and form. A file keeps its encoding
// (UTF-8 with a byte-order mark, or Windows-1251). The folder remembers the
// pass in a marker file; a folder without one is written again.
#include "core/TextEncoding.h"
#include "media/Class_MediaList.h"

#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <string>
#include <vector>

namespace benchprocess {

inline const char *WriterMarkerName()
{
    return "written-by-the-media-writer";
}

inline QByteArray ReadAll(const QString &File)
{
    QFile In(File);
    if (!In.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(File));
    return In.readAll();
}

inline void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QSaveFile Out(File);
    if (!Out.open(QIODevice::WriteOnly) || Out.write(Bytes) != Bytes.size() || !Out.commit())
        qFatal("cannot write %s", qPrintable(File));
}

// One file read into a media list and written back by it; an ANSI file is
// encoded in the ANSI code page again. Answers whether the bytes changed.
inline bool RewriteByMediaWriter(const QString &File)
{
    const QByteArray Before = ReadAll(File);
    const bool Ansi = !Before.startsWith(Utf8Bom());
    TMediaList List(true);
    if (!List.LoadFromFile(File))
        qFatal("the media list cannot read %s", qPrintable(File));
    List.SaveToFile(File);
    if (Ansi) {
        const QString Text = QString::fromUtf8(ReadAll(File).mid(Utf8Bom().size()));
        WriteAll(File, EncodeText(Text, TTextEncoding::ANSI));
    }
    return ReadAll(File) != Before;
}

// The logs of Folder after the writer's pass; GeneratorArgs fill an empty
// folder first (e.g. {"--archive"}).
inline QStringList PreparedYear(const QString &Folder, const std::string &BenchDir,
                                const std::vector<std::string> &GeneratorArgs)
{
    if (FindLogs(Folder).isEmpty()) {
        std::vector<std::string> Args{"python3", BenchDir + "/gen_playlogs.py"};
        Args.insert(Args.end(), GeneratorArgs.begin(), GeneratorArgs.end());
        Args.push_back(Folder.toStdString());
        std::printf("generator: %s", RunProgram(Args).c_str());
    }
    const QStringList Files = FindLogs(Folder);
    const QString Marker = QDir(Folder).filePath(QLatin1String(WriterMarkerName()));
    if (!QFile::exists(Marker)) {
        int Changed = 0;
        for (const QString &File : Files)
            Changed += RewriteByMediaWriter(File) ? 1 : 0;
        WriteAll(Marker, QByteArray());
        std::printf("written again by the media item's writer: %d of %lld files changed\n",
                    Changed, static_cast<long long>(Files.size()));
    }
    return Files;
}

} // namespace benchprocess
