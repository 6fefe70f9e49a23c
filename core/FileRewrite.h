#pragma once
// Rewrites of a user's file that a kill, a crash or a full disk cannot tear:
// the new version is built in a temporary file beside the target and renamed
// over it once complete, so the target is always either the old or the new
// version. The temporary is named as ours (TempPrefix + the target's name);
// one left by a killed write is removed before the next write of that target.
// The new version keeps the target's mode and, as far as the system lets
// this user, its owner and group.
#include <QString>

#include <functional>

class QFile;

namespace filerewrite {

inline constexpr char TempPrefix[] = ".tallyvox-new.";

// The temporary file beside Target that a rewrite of Target uses.
QString TempNameOf(const QString &Target);

// Writes a whole new version of the existing file Target through Write, which
// gets the empty temporary file open for writing. On any failure (Write
// answering false included) Target stays as it was, the temporary is gone
// and Error tells why.
bool Replace(const QString &Target, const std::function<bool(QFile &)> &Write, QString &Error);

// Copies Target to its temporary, lets Edit change the copy (by its name),
// then renames it over Target; with KeepTimes the new version keeps Target's
// last-access and last-write times. Edit may raise: the temporary is removed
// and the exception passes on. While Edit runs, an EditCopy of the copy edits
// it directly, so that several writers make one change of Target.
bool EditCopy(const QString &Target, bool KeepTimes,
              const std::function<void(const QString &Copy)> &Edit, QString &Error);

// True for the copy an EditCopy of this thread is editing.
bool IsPrivateCopy(const QString &FileName);

} // namespace filerewrite
