#include "core/TextLines.h"

#include "core/Hooks.h"
#include "core/TextEncoding.h"

#include <QFile>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Each block is decoded into a buffer of its own.
constexpr qsizetype MaxBlock = TextLinesBlock;

// A decoded buffer of at least this many units is kept for the thread's next
// file once its lines are gone; smaller ones come cheap from the allocator.
constexpr qsizetype KeptUnits = 16 * 1024;

// The thread's byte buffer: sized to the files it reads, up to a block and
// whatever a line longer than a block needs.
class TByteBuffer
{
public:
    char *Reserve(qsizetype Size)
    {
        if (Size > FSize) {
            FData = std::make_unique_for_overwrite<char[]>(size_t(Size));
            FSize = Size;
        }
        return FData.get();
    }
    // Grows to at least Size keeping the first Kept bytes; at least doubling,
    // so that a line of many blocks is copied a bounded number of times.
    char *Grow(qsizetype Size, qsizetype Kept)
    {
        if (Size > FSize) {
            Size = std::max(Size, 2 * FSize);
            auto Data = std::make_unique_for_overwrite<char[]>(size_t(Size));
            std::memcpy(Data.get(), FData.get(), size_t(Kept));
            FData = std::move(Data);
            FSize = Size;
        }
        return FData.get();
    }
    // What a very long line made the buffer grow to is not kept.
    void Trim()
    {
        if (FSize > 2 * MaxBlock) {
            FData.reset();
            FSize = 0;
        }
    }

private:
    std::unique_ptr<char[]> FData;
    qsizetype FSize = 0;
};

TByteBuffer &ThreadBytes()
{
    thread_local TByteBuffer Buffer;
    return Buffer;
}

// A buffer for Units decoded units: the thread's kept one when none of its
// lines is held any more and it is not much larger than needed (a small
// file's lines kept for long must not hold a large buffer), else a new one.
QString DecodedBuffer(qsizetype Units)
{
    thread_local QString Kept;
    const bool Free = Kept.isDetached() && !Kept.isNull();
    if (Free && Kept.size() >= Units && Kept.size() <= 2 * Units + KeptUnits)
        return Kept;
    QString Fresh(Units, Qt::Uninitialized);
    if (Units >= KeptUnits && !(Free && Kept.size() > Units))
        Kept = Fresh;
    return Fresh;
}

// Decodes bytes and cuts them into lines that share the decoded buffer.
class TLineCutter
{
public:
    TLineCutter(QStringList &Lines, TLineCodec Codec)
        : FLines(Lines), FTable(Codec == TLineCodec::Ansi ? AnsiCodePageTable() : nullptr)
    {}

    bool CanDecode(TLineCodec Codec) const { return Codec == TLineCodec::Utf8 || FTable; }

    // Every line of the bytes; the text after the last line break is a line
    // of its own only when Last (otherwise the caller passes whole lines).
    bool Cut(const char *Bytes, qsizetype Size, bool Last)
    {
        if (Size == 0)
            return true;
        // Every byte gives at most one unit (four give two), and a line
        // break at least one: room for all and the last line's NUL.
        FShared = DecodedBuffer(Size + 1);
        FBase = FShared.data_ptr().data();
        FOut = FLineStart = FBase;
        FBreaks.clear();
        const auto *p = reinterpret_cast<const uchar *>(Bytes);
        const bool Ok = FTable ? CutAnsi(p, p + Size) : CutUtf8(p, p + Size);
        if (Ok && Last && FOut > FLineStart)
            EndLine();
        if (Ok)
            MakeLines();
        FShared = QString();
        return Ok;
    }

private:
    QStringList &FLines;
    const char16_t *FTable;
    QString FShared;
    char16_t *FBase = nullptr;
    char16_t *FOut = nullptr;
    char16_t *FLineStart = nullptr;
    // Where each line of the block starts in the buffer and how long it is,
    // kept per thread, as the next file needs as much room again.
    struct TBreak
    {
        qsizetype Start, Length;
    };
    std::vector<TBreak> &FBreaks = ThreadBreaks();

    static std::vector<TBreak> &ThreadBreaks()
    {
        thread_local std::vector<TBreak> Breaks;
        return Breaks;
    }

    // The line decoded since the last break, ended by a NUL in the buffer.
    void EndLine()
    {
        *FOut = u'\0';
        FBreaks.push_back({FLineStart - FBase, FOut - FLineStart});
        FLineStart = ++FOut;
    }

    // The lines of the block into the list at once: room first (the one step
    // that may raise), then every line adopts a reference to the shared
    // buffer, counted in with one atomic operation in place of one a line.
    void MakeLines()
    {
        const qsizetype First = FLines.size(), Count = qsizetype(FBreaks.size());
        FLines.resize(First + Count);
        QString *Out = FLines.data() + First;
        QTypedArrayData<char16_t> *Header = FShared.data_ptr().d_ptr();
        Header->ref_.fetchAndAddOrdered(int(Count));
        for (const TBreak &Break : FBreaks)
            *Out++ = QString(QString::DataPointer(Header, FBase + Break.Start, Break.Length));
    }

    // Copies plain ASCII up to the next byte that needs a look of its own
    // (a line break or a byte above 127), 16 bytes at a time.
    void CopyAscii(const uchar *&p, const uchar *End)
    {
#if defined(__SSE2__)
        const __m128i Cr = _mm_set1_epi8('\r');
        const __m128i Lf = _mm_set1_epi8('\n');
        const __m128i Zero = _mm_setzero_si128();
        while (End - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // The unit buffer has room: a unit is never written ahead of its byte.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(FOut), _mm_unpacklo_epi8(v, Zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(FOut + 8), _mm_unpackhi_epi8(v, Zero));
            const __m128i Breaks = _mm_or_si128(_mm_cmpeq_epi8(v, Cr), _mm_cmpeq_epi8(v, Lf));
            const unsigned Stop = unsigned(_mm_movemask_epi8(_mm_or_si128(Breaks, v)));
            const int Plain = Stop ? __builtin_ctz(Stop) : 16;
            p += Plain;
            FOut += Plain;
            if (Stop)
                return;
        }
#endif
        while (p < End && *p < 0x80 && *p != '\r' && *p != '\n')
            *FOut++ = *p++;
    }

    // A line break at p: the line ends; CR LF counts as one break.
    void Break(const uchar *&p, const uchar *End)
    {
        const bool Cr = *p++ == '\r';
        if (Cr && p < End && *p == '\n')
            ++p;
        EndLine();
    }

    bool CutAnsi(const uchar *p, const uchar *End)
    {
        while (p < End) {
            CopyAscii(p, End);
            while (p < End && *p >= 0x80)
                *FOut++ = FTable[*p++];
            if (p < End && (*p == '\r' || *p == '\n'))
                Break(p, End);
        }
        return true;
    }

    static bool IsTail(uchar c)
    {
        return (c & 0xC0) == 0x80;
    }

    bool CutUtf8(const uchar *p, const uchar *End)
    {
        while (p < End) {
            CopyAscii(p, End);
            // Letters of other scripts come in runs: they are decoded in one,
            // those of two bytes (Cyrillic among them) without a call.
            while (p < End && *p >= 0x80) {
                if (End - p >= 2 && uchar(p[0] - 0xC2) <= 0xDF - 0xC2 && IsTail(p[1])) {
                    *FOut++ = char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
                    p += 2;
                } else if (!DecodeOne(p, End)) {
                    return false;
                }
            }
            if (p < End && (*p == '\r' || *p == '\n'))
                Break(p, End);
        }
        return true;
    }

    // One character of two to four bytes; false for anything short of strict
    // UTF-8: a stray tail byte, an overlong form, a surrogate, a code point
    // above U+10FFFF, a sequence cut short.
    bool DecodeOne(const uchar *&p, const uchar *End)
    {
        const uchar c = p[0];
        const qsizetype Left = End - p;
        if (c >= 0xC2 && c <= 0xDF) {
            if (Left < 2 || !IsTail(p[1]))
                return false;
            *FOut++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
            return true;
        }
        if (c >= 0xE0 && c <= 0xEF) {
            // E0 would be overlong below A0; ED would reach the surrogates from A0 on.
            const uchar Low = c == 0xE0 ? 0xA0 : 0x80, High = c == 0xED ? 0x9F : 0xBF;
            if (Left < 3 || p[1] < Low || p[1] > High || !IsTail(p[2]))
                return false;
            *FOut++ = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
            return true;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            // F0 would be overlong below 90; F4 would pass U+10FFFF from 90 on.
            const uchar Low = c == 0xF0 ? 0x90 : 0x80, High = c == 0xF4 ? 0x8F : 0xBF;
            if (Left < 4 || p[1] < Low || p[1] > High || !IsTail(p[2]) || !IsTail(p[3]))
                return false;
            const char32_t Point = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                                   (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            *FOut++ = char16_t(0xD800 + ((Point - 0x10000) >> 10));
            *FOut++ = char16_t(0xDC00 + ((Point - 0x10000) & 0x3FF));
            p += 4;
            return true;
        }
        return false;
    }
};

// The bytes up to the last line break that is sure to be whole: a CR at the
// very end waits for a possible LF in the next block. The bytes before From
// are known to hold no break, so a long line is looked at once.
qsizetype CompleteLines(const char *p, qsizetype n, qsizetype From)
{
    for (qsizetype i = n - 1; i >= From; --i)
        if (p[i] == '\n' || (p[i] == '\r' && i + 1 < n))
            return i + 1;
    return 0;
}

// Where the first line break at or after From is; n when there is none.
qsizetype FirstBreak(const char *p, qsizetype n, qsizetype From)
{
    const char *End = p + n;
    return std::find_if(p + From, End, [](char c) { return c == '\n' || c == '\r'; }) - p;
}

// Fills Data up to Size from the file; fewer bytes only at its end. A read
// error ends the text where it stops, as readAll() would.
qsizetype ReadUpTo(QFile &File, char *Data, qsizetype Size)
{
    qsizetype Got = 0;
    while (Got < Size) {
        const qint64 n = File.read(Data + Got, Size - Got);
        if (n <= 0)
            break;
        Got += qsizetype(n);
    }
    return Got;
}

// The length of the byte-order marks at the start of UTF-8 text: one, and a
// second right after it, as a whole-text decoding drops them.
qsizetype Utf8Marks(const char *p, qsizetype n)
{
    const QByteArrayView Bom("\xEF\xBB\xBF", 3);
    qsizetype Skip = 0;
    while (Skip < 6 && QByteArrayView(p + Skip, n - Skip).startsWith(Bom))
        Skip += 3;
    return Skip;
}

// How many LF bytes there are, 16 at a time.
qsizetype CountLineFeeds(const char *p, qsizetype n)
{
    qsizetype Count = 0, i = 0;
#if defined(__SSE2__)
    // Sixteen byte counters, each raised by every LF in its lane (a match is
    // -1), summed up before any of them can overflow.
    const __m128i Lf = _mm_set1_epi8('\n');
    const __m128i Zero = _mm_setzero_si128();
    const auto Sum = [&Zero](__m128i Counters) {
        const __m128i Halves = _mm_sad_epu8(Counters, Zero);
        return qsizetype(_mm_cvtsi128_si64(Halves) + _mm_extract_epi16(Halves, 4));
    };
    __m128i Counters = Zero;
    for (int Rounds = 0; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        Counters = _mm_sub_epi8(Counters, _mm_cmpeq_epi8(v, Lf));
        if (++Rounds == 255) {
            Count += Sum(Counters);
            Counters = Zero;
            Rounds = 0;
        }
    }
    Count += Sum(Counters);
#endif
    for (; i < n; ++i)
        Count += p[i] == '\n';
    return Count;
}

// Room for as many lines as the first block promises for the whole file.
void ReserveLines(QStringList &Lines, const char *p, qsizetype n, qint64 FileSize)
{
    if (n <= 0)
        return;
    const double Breaks = double(CountLineFeeds(p, n) + 1);
    Lines.reserve(qsizetype(Breaks * double(std::max<qint64>(FileSize, n)) / double(n)) + 1);
}

std::atomic<qsizetype> &LineLimitValue()
{
    static std::atomic<qsizetype> Limit{DefaultTextLineLimit};
    return Limit;
}

} // namespace

qsizetype TextLineLimit()
{
    return LineLimitValue().load(std::memory_order_relaxed);
}

void RaiseLineTooLong(const QString &FileName)
{
    throw ELineTooLong(Hooks::GetVarFormat(QStringLiteral("TextLineTooLong"),
                                           {FileName, QString::number(TextLineLimit())}));
}

void SetTextLineLimit(qsizetype Bytes)
{
    // A line within one block is never held over: the limit is at least that.
    LineLimitValue().store(Bytes > 0 ? std::max(Bytes, TextLinesBlock) : DefaultTextLineLimit,
                           std::memory_order_relaxed);
}

bool ReadTextLines(QFile &File, TLineCodec Codec, QStringList &Lines)
{
    Lines.clear();
    TLineCutter Cutter(Lines, Codec);
    if (!Cutter.CanDecode(Codec) || !File.seek(0))
        return false;
    TByteBuffer &Buffer = ThreadBytes();
    const qint64 FileSize = File.size();
    // One byte more than the file holds, so that a file read whole shows its end.
    const qsizetype Block = qsizetype(std::clamp<qint64>(FileSize + 1, 4096, MaxBlock));
    char *Data = Buffer.Reserve(Block);
    const qsizetype LineLimit = TextLineLimit();
    qsizetype Kept = 0; // the start of a line that the next block ends
    bool First = true;
    bool Ok = true;
    while (Ok) {
        Data = Buffer.Grow(Kept + Block, Kept);
        const qsizetype Got = ReadUpTo(File, Data + Kept, Block);
        const qsizetype n = Kept + Got;
        qsizetype Skip = 0;
        if (First) {
            Skip = Codec == TLineCodec::Utf8 ? Utf8Marks(Data, n) : 0;
            ReserveLines(Lines, Data + Skip, n - Skip, FileSize);
            First = false;
        }
        const char *Text = Data + Skip;
        // Only the line held from the last round can have grown past the
        // limit: every other line of the round fits in one block.
        const qsizetype From = std::max<qsizetype>(Kept - 1, 0);
        if (FirstBreak(Text, n - Skip, From) > LineLimit) {
            Buffer.Trim();
            Lines.clear();
            RaiseLineTooLong(File.fileName());
        }
        if (Got < Block) {
            Ok = Cutter.Cut(Text, n - Skip, true);
            break;
        }
        // A CR that ended the held bytes may be a whole break now.
        const qsizetype Used = CompleteLines(Text, n - Skip, From);
        Ok = Cutter.Cut(Text, Used, false);
        Kept = n - Skip - Used;
        if (Skip + Used > 0)
            std::memmove(Data, Text + Used, size_t(Kept));
    }
    Buffer.Trim();
    if (!Ok)
        Lines.clear();
    return Ok;
}

bool CutTextLines(QByteArrayView Bytes, TLineCodec Codec, QStringList &Lines)
{
    Lines.clear();
    TLineCutter Cutter(Lines, Codec);
    if (!Cutter.CanDecode(Codec))
        return false;
    ReserveLines(Lines, Bytes.data(), Bytes.size(), Bytes.size());
    if (!Cutter.Cut(Bytes.data(), Bytes.size(), true)) {
        Lines.clear();
        return false;
    }
    return true;
}
