#pragma once
// The lines of a text file, decoded in one pass. A play log is a few hundred
// kilobytes and a year of them is read at a time, so reading never holds a
// copy of a whole large file and never allocates anew what the thread's last
// file left free: the bytes are read into a buffer kept per thread, decoded
// and cut at the line breaks at once, and the lines of a block share one
// decoded buffer (each line break becomes the line's terminating NUL). A line
// that is changed later gets a buffer of its own, as every shared text does.
#include "core/Exception.h"

#include <QByteArrayView>
#include <QStringList>

class QFile;

// The most bytes read and decoded at once: a day's play log fits whole, a
// larger file is read in blocks of this size.
constexpr qsizetype TextLinesBlock = qsizetype(1) << 20;

enum class TLineCodec
{
    Utf8, // strict UTF-8: the first byte that is not ends the reading
    Ansi  // the ANSI code page, one character per byte
};

// The longest line a file may hold, in bytes: a longer one is no text this
// program reads, and holding it would cost memory without bound.
constexpr qsizetype DefaultTextLineLimit = qsizetype(64) << 20;
qsizetype TextLineLimit();
// Bytes <= 0 sets the default; the limit is never below one block.
void SetTextLineLimit(qsizetype Bytes);

// A line of the file is longer than TextLineLimit; the message names the file.
TALLYVOX_DECLARE_EXCEPTION(ELineTooLong, Exception)
[[noreturn]] void RaiseLineTooLong(const QString &FileName);

// Reads File from its start into Lines (cleared first), cut at CR LF, CR or
// LF; a final line break gives no empty line. UTF-8 skips a byte-order mark
// at the start. False when the bytes are not strict UTF-8 (Lines then hold
// nothing), or for Ansi when the code page is not one byte per character.
// Raises ELineTooLong (Lines then hold nothing) for a line over the limit.
bool ReadTextLines(QFile &File, TLineCodec Codec, QStringList &Lines);

// The same for bytes in memory, without any byte-order mark handling.
bool CutTextLines(QByteArrayView Bytes, TLineCodec Codec, QStringList &Lines);
