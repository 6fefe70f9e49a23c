#include "core/FileRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filerewrite {

namespace {

constexpr qint64 CopyBlock = 1 << 20;

// A temporary of a temporary (a whole-file writer run on an edited copy) is
// one more prefix; a kill can leave both.
constexpr int TempDepth = 2;

thread_local std::set<QString> PrivateCopies;

QString Reason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

QByteArray Native(const QString &Name)
{
    return QFile::encodeName(Name);
}

// The real file behind a link, so that the link stays a link.
QString RealTarget(const QString &Target)
{
    const QString Canonical = QFileInfo(Target).canonicalFilePath();
    return Canonical.isEmpty() ? QFileInfo(Target).absoluteFilePath() : Canonical;
}

void RemoveStale(const QString &Target)
{
    QString Name = Target;
    for (int Depth = 0; Depth < TempDepth; ++Depth) {
        Name = TempNameOf(Name);
        ::unlink(Native(Name).constData());
    }
}

bool Fail(QString &Error, int Code)
{
    Error = Reason(Code);
    return false;
}

// Target's mode and, where this user may set them, its owner and group.
bool TakeOwnerAndMode(const QString &Temp, const struct stat &Old, QString &Error)
{
    const QByteArray Name = Native(Temp);
    if (::chown(Name.constData(), Old.st_uid, Old.st_gid) != 0)
        (void)::chown(Name.constData(), uid_t(-1), Old.st_gid);
    if (::chmod(Name.constData(), Old.st_mode & 07777) != 0)
        return Fail(Error, errno);
    return true;
}

bool KeepTimesOf(const QString &Temp, const struct stat &Old, QString &Error)
{
    const struct timespec Times[2] = {Old.st_atim, Old.st_mtim};
    if (::utimensat(AT_FDCWD, Native(Temp).constData(), Times, 0) != 0)
        return Fail(Error, errno);
    return true;
}

bool SyncByName(const QString &Name, int Flags, QString &Error)
{
    const int Fd = ::open(Native(Name).constData(), Flags | O_CLOEXEC);
    if (Fd < 0)
        return Fail(Error, errno);
    const bool Synced = ::fsync(Fd) == 0;
    const int Code = errno;
    ::close(Fd);
    return Synced || Fail(Error, Code);
}

// Makes the complete temporary the target: attributes, on disk, renamed.
bool Commit(const QString &Temp, const QString &Target, const struct stat &Old, bool KeepTimes,
            QString &Error)
{
    if (!TakeOwnerAndMode(Temp, Old, Error) || (KeepTimes && !KeepTimesOf(Temp, Old, Error)))
        return false;
    if (!SyncByName(Temp, O_RDONLY, Error))
        return false;
    if (::rename(Native(Temp).constData(), Native(Target).constData()) != 0)
        return Fail(Error, errno);
    // The rename lasts only once the folder's entry is on disk too.
    QString Ignored;
    SyncByName(QFileInfo(Target).absolutePath(), O_RDONLY | O_DIRECTORY, Ignored);
    return true;
}

// Created new and only for this user until it is complete: a name planted
// in between (a link) is never followed.
bool CreateTemp(const QString &Temp, QFile &File, QString &Error)
{
    const int Fd = ::open(Native(Temp).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        return Fail(Error, errno);
    if (!File.open(Fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Fd);
        Error = File.errorString();
        return false;
    }
    return true;
}

// The old version's attributes; false with the reason when there is none or
// this user may not change it (its own mode or an immutable flag), as an
// in-place write would refuse.
bool CheckTarget(const QString &Target, struct stat &Old, QString &Error)
{
    if (::stat(Native(Target).constData(), &Old) != 0 ||
        ::access(Native(Target).constData(), W_OK) != 0)
        return Fail(Error, errno);
    return true;
}

bool CopyInto(const QString &Source, QFile &Target, QString &Error)
{
    QFile In(Source);
    if (!In.open(QIODevice::ReadOnly)) {
        Error = In.errorString();
        return false;
    }
    while (!In.atEnd()) {
        const QByteArray Block = In.read(CopyBlock);
        if (Block.isEmpty() && In.error() != QFileDevice::NoError) {
            Error = In.errorString();
            return false;
        }
        if (Target.write(Block) != Block.size()) {
            Error = Target.errorString();
            return false;
        }
    }
    return true;
}

class TPrivateCopy
{
public:
    explicit TPrivateCopy(const QString &Name) : FName(Name) { PrivateCopies.insert(Name); }
    ~TPrivateCopy() { PrivateCopies.erase(FName); }
    TPrivateCopy(const TPrivateCopy &) = delete;
    TPrivateCopy &operator=(const TPrivateCopy &) = delete;

private:
    QString FName;
};

} // namespace

QString TempNameOf(const QString &Target)
{
    const QFileInfo Info(Target);
    return QDir(Info.path()).filePath(QLatin1String(TempPrefix) + Info.fileName());
}

bool IsPrivateCopy(const QString &FileName)
{
    return PrivateCopies.contains(RealTarget(FileName));
}

bool Replace(const QString &Target, const std::function<bool(QFile &)> &Write, QString &Error)
{
    const QString Real = RealTarget(Target);
    struct stat Old
    {
    };
    if (!CheckTarget(Real, Old, Error))
        return false;
    RemoveStale(Real);
    const QString Temp = TempNameOf(Real);
    bool Done = false;
    {
        QFile File;
        if (!CreateTemp(Temp, File, Error))
            return false;
        try {
            Done = Write(File) && File.flush();
        } catch (...) {
            File.close();
            ::unlink(Native(Temp).constData());
            throw;
        }
        if (!Done && Error.isEmpty())
            Error = File.error() != QFileDevice::NoError ? File.errorString()
                                                         : QStringLiteral("Write failed");
    }
    Done = Done && Commit(Temp, Real, Old, false, Error);
    if (!Done)
        ::unlink(Native(Temp).constData());
    return Done;
}

bool EditCopy(const QString &Target, bool KeepTimes,
              const std::function<void(const QString &Copy)> &Edit, QString &Error)
{
    const QString Real = RealTarget(Target);
    if (PrivateCopies.contains(Real)) {
        Edit(Real);
        return true;
    }
    struct stat Old
    {
    };
    if (!CheckTarget(Real, Old, Error))
        return false;
    RemoveStale(Real);
    const QString Temp = TempNameOf(Real);
    {
        QFile File;
        if (!CreateTemp(Temp, File, Error))
            return false;
        if (!CopyInto(Real, File, Error) || !File.flush()) {
            if (Error.isEmpty())
                Error = File.errorString();
            File.close();
            ::unlink(Native(Temp).constData());
            return false;
        }
    }
    try {
        const TPrivateCopy Mark(Temp);
        Edit(Temp);
    } catch (...) {
        ::unlink(Native(Temp).constData());
        throw;
    }
    if (!Commit(Temp, Real, Old, KeepTimes, Error)) {
        ::unlink(Native(Temp).constData());
        return false;
    }
    return true;
}

} // namespace filerewrite
