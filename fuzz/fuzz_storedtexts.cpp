// Arbitrary texts read as a stored number, date-time and time: the shortcuts
// for the texts the writers make must give, to the bit, what the general
// readers give (the storage-format scanner, then the user's format), and
// leave every other text to them.
#include "core/FormatSettings.h"
#include "core/NumberText.h"
#include "core/Type_Functions.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// A default no text reads as, so that "not read" shows.
constexpr double Unread = -7.25;

void CheckNumber(const QString &Text)
{
    double Read = 0, General = 0;
    TDoubleTypeHelper::FromString(Read, Text, Unread);
    if (!StorageTextToFloat(TDoubleTypeHelper::FixDecimalSeparator(Text), General))
        General = Unread;
    if (!SameBits(Read, General))
        __builtin_trap();
}

void CheckDateTime(const QString &Text)
{
    TDateTime Read = 0, General = Unread;
    TDateTimeTypeHelper::FromDateTimeString(Read, Text, Unread);
    if (!Text.isEmpty() && !TryStrToDateTime(Text, General, StorageFormatSettings()) &&
        !TryStrToDateTime(Text, General, UserFormatSettings()))
        General = Unread;
    if (!SameBits(Read, General))
        __builtin_trap();
}

// A time led by "[0]" (no whole days) takes the general road with the very
// same text after it.
void CheckTime(const QString &Text)
{
    if (Text.startsWith(u'['))
        return;
    TDateTime Read = 0, General = 0;
    TDateTimeTypeHelper::FromTimeString(Read, Text, Unread);
    TDateTimeTypeHelper::FromTimeString(General, QStringLiteral("[0]") + Text, Unread);
    if (!Text.isEmpty() && !SameBits(Read, General))
        __builtin_trap();
}

void CheckAll(const QString &Text)
{
    CheckNumber(Text);
    CheckDateTime(Text);
    CheckTime(Text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The program's own language: its user format is the second road.
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    // Stored values are short; longer texts teach nothing more.
    if (Size > 64)
        return 0;
    const char *Bytes = reinterpret_cast<const char *>(Data);
    CheckAll(QString::fromLatin1(Bytes, qsizetype(Size)));
    CheckAll(QString::fromUtf8(Bytes, qsizetype(Size)));
    return 0;
}
