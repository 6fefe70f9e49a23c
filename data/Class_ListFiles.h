#pragma once
// Reading the files of many lists at once: a period of play logs is hundreds
// of files, each read into a list of its own. The files are shared out among
// threads, but what the caller gets is what reading them one after the other
// gives: the lists in the order of the files, and the exception of the first
// file that failed after the lists of the files before it.
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace ListFiles {

// How many threads "Threads" means: a number above 0 as it is, else one per
// processor core.
int ThreadCount(int Threads);

// Runs Work(0) .. Work(Count - 1) on up to Threads threads at once (0: one
// per core), the calling thread among them, and returns when they are done.
// After an index raised, no higher index starts; the exception of the lowest
// index that raised is passed back, and FirstFailed tells that index (Count
// when none raised) before it is. The calling thread serves no events
// meanwhile.
void ForEachIndex(qsizetype Count, int Threads, const std::function<void(qsizetype)> &Work,
                  qsizetype *FirstFailed = nullptr);

} // namespace ListFiles

// Reads every file into a list of its own with Read (on any thread; a null
// list stands for a file that gave nothing), then hands the lists to Take on
// the calling thread in the order of the files, with the file's index. When
// a Read raises, the lists of the files before it are taken and then its
// exception is passed back: what a plain loop over the files would do.
template <class L>
void ReadListFiles(const QStringList &FileNames, int Threads,
                   const std::function<std::unique_ptr<L>(const QString &FileName)> &Read,
                   const std::function<void(std::unique_ptr<L> List, qsizetype Index)> &Take)
{
    std::vector<std::unique_ptr<L>> Lists(size_t(FileNames.size()));
    qsizetype Failed = FileNames.size();
    std::exception_ptr Error;
    try {
        ListFiles::ForEachIndex(
            FileNames.size(), Threads,
            [&](qsizetype I) { Lists[size_t(I)] = Read(FileNames.at(I)); }, &Failed);
    } catch (...) {
        Error = std::current_exception();
    }
    for (qsizetype I = 0; I < Failed; ++I)
        Take(std::move(Lists[size_t(I)]), I);
    if (Error)
        std::rethrow_exception(Error);
}
