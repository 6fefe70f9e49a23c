// The picture exports. A picture is written in strips of rows, top to bottom,
// as its pages are rendered: a picture of many pages never stands whole in
// memory. Each format has a writer that takes the rows as they come.
#include "platform/report/ReportExport.h"

#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExportFiles.h"

#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

// libjpeg's header needs size_t and FILE first.
#include <jpeglib.h>

#include <gif_lib.h>

namespace {

// --- Writers ---------------------------------------------------------------------------

// Takes the rows of one picture of a known size, top to bottom.
class TPictureWriter
{
public:
    // Device is kept by reference and has to outlive the writer.
    TPictureWriter(QIODevice &Device, const QString &FileName)
        : FDevice(Device), FFileName(FileName)
    {}
    virtual ~TPictureWriter() = default;
    // The GIF writer's destructor closes a library handle, which a copy would close a second time.
    TPictureWriter(const TPictureWriter &) = delete;
    TPictureWriter &operator=(const TPictureWriter &) = delete;

    // Called once, before the first rows.
    virtual void Begin(QSize Size, int Resolution) = 0;
    // The next rows: as wide as the picture, RGB32. One call holds one page.
    virtual void Rows(const QImage &Strip) = 0;
    // Called after the last rows. The JPEG and GIF writers finish their files here; for BMP and
    // TIFF the last rows already complete them.
    virtual void End() = 0;

protected:
    // A short write counts as a failure just like an error, so a full disk cannot leave a cut-off
    // file that looks finished.
    void Put(const char *Data, qint64 Size)
    {
        if (FDevice.write(Data, Size) != Size)
            RaiseExportWrite(FFileName, FDevice.errorString());
    }
    void Put(const QByteArray &Bytes) { Put(Bytes.constData(), Bytes.size()); }
    [[noreturn]] void Fail(const QString &Reason) const { RaiseExportWrite(FFileName, Reason); }

    QIODevice &FDevice;
    QString FFileName;
};

// Appends the lowest Size bytes of Value, lowest byte first: 54 in 4 bytes becomes 36 00 00 00 in
// hexadecimal.
void PutLE(QByteArray &Bytes, quint32 Value, int Size)
{
    for (int i = 0; i < Size; ++i)
        Bytes.append(char((Value >> (8 * i)) & 0xFF));
}

// The rows of a picture as 24-bit blue-green-red, each padded to four bytes.
QByteArray BgrRows(const QImage &Strip, int Stride)
{
    // Filled with zeros, which then serve as the padding: the loops write only the three bytes of
    // each pixel and start every row afresh at a multiple of Stride.
    QByteArray bytes(qsizetype(Stride) * Strip.height(), '\0');
    for (int y = 0; y < Strip.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(Strip.constScanLine(y));
        char *to = bytes.data() + qsizetype(y) * Stride;
        for (int x = 0; x < Strip.width(); ++x) {
            *to++ = char(qBlue(from[x]));
            *to++ = char(qGreen(from[x]));
            *to++ = char(qRed(from[x]));
        }
    }
    return bytes;
}

// The rows follow each other without padding. The TIFF offsets and the JPEG writer's row pointers
// count on exactly three bytes a pixel.
QByteArray RgbRows(const QImage &Strip)
{
    QByteArray bytes(qsizetype(Strip.width()) * 3 * Strip.height(), '\0');
    char *to = bytes.data();
    for (int y = 0; y < Strip.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(Strip.constScanLine(y));
        for (int x = 0; x < Strip.width(); ++x) {
            *to++ = char(qRed(from[x]));
            *to++ = char(qGreen(from[x]));
            *to++ = char(qBlue(from[x]));
        }
    }
    return bytes;
}

int DotsPerMeter(int Resolution)
{
    // An inch is 0.0254 m: 96 dots per inch give 3779.5, rounded to 3780.
    return int(std::lround(Resolution / 0.0254));
}

// 24 bits, no compression, rows from the bottom as most readers expect: each
// strip is written at its place from the end of the file backwards.
class TBmpWriter : public TPictureWriter
{
public:
    using TPictureWriter::TPictureWriter;
    static constexpr quint32 HeaderSize = 14 + 40;

    // Computed in 64 bits, so that SizeProblem sees a file too large for 32-bit fields instead of
    // a wrapped number. A picture 10 wide and 5 high has a stride of 32 and takes 54 + 160 = 214
    // bytes.
    static qint64 FileSize(QSize Size)
    {
        return HeaderSize + qint64(Stride(Size.width())) * Size.height();
    }

    // Writes the whole header before any pixel. The narrowing to 32 bits loses nothing because
    // WritePictures asks SizeProblem first.
    void Begin(QSize Size, int Resolution) override
    {
        FStride = Stride(Size.width());
        FHeight = Size.height();
        QByteArray header("BM");
        PutLE(header, quint32(FileSize(Size)), 4);
        PutLE(header, 0, 4);
        PutLE(header, HeaderSize, 4);
        PutLE(header, 40, 4);
        PutLE(header, quint32(Size.width()), 4);
        // A positive height tells readers that the rows run from the bottom up, which is the order
        // Rows stores them in.
        PutLE(header, quint32(Size.height()), 4);
        PutLE(header, 1, 2);
        PutLE(header, 24, 2);
        PutLE(header, 0, 4);
        PutLE(header, quint32(qint64(FStride) * Size.height()), 4);
        PutLE(header, quint32(DotsPerMeter(Resolution)), 4);
        PutLE(header, quint32(DotsPerMeter(Resolution)), 4);
        PutLE(header, 0, 4);
        PutLE(header, 0, 4);
        Put(header);
    }
    void Rows(const QImage &Strip) override
    {
        // Counted before the seek, since the strip's lowest row comes first in the file. In a
        // picture 100 high, a first strip of 40 rows goes 60 rows behind the header, and the next
        // one of 60 directly behind it.
        FTop += Strip.height();
        if (!FDevice.seek(HeaderSize + qint64(FStride) * (FHeight - FTop)))
            Fail(FDevice.errorString());
        // Turned upside down, because within a strip the rows also run from the bottom up.
        Put(BgrRows(Strip.mirrored(false, true), FStride));
    }
    void End() override {}

private:
    // Rounds the row up to a multiple of four: a width of 10 needs 30 bytes and gets 32.
    static int Stride(int Width) { return (Width * 3 + 3) / 4 * 4; }
    int FStride = 0;
    int FHeight = 0;
    // The rows written so far, from the top.
    int FTop = 0;
};

// Baseline TIFF: RGB, uncompressed, in strips of about 64 KB; the directory
// stands before the pixels, as every size is known at the start.
class TTiffWriter : public TPictureWriter
{
public:
    using TPictureWriter::TPictureWriter;

    static qint64 FileSize(QSize Size)
    {
        const qint64 strips = StripCount(Size);
        return DataStart(strips) + qint64(Size.width()) * 3 * Size.height();
    }

    // Writes the fixed part, then the strip tables if there are several strips. Its length has to
    // equal DataStart, as the strip offsets point behind it. For 1000 by 100 pixels there are 21
    // rows to a strip and 5 strips, so the fixed part takes 194 bytes, the tables 40, and the
    // pixels start at 234.
    void Begin(QSize Size, int Resolution) override
    {
        const qint64 stride = qint64(Size.width()) * 3;
        const quint32 rowsPerStrip = RowsPerStrip(Size.width());
        const qint64 strips = StripCount(Size);
        const qint64 data = DataStart(strips);
        // The length is given because the text ends in a zero byte that belongs to the file.
        QByteArray header("II*\0", 4);
        PutLE(header, 8, 4);
        // Must match the number of entry calls below and the 13 in DataStart, or each offset
        // behind the directory shifts.
        constexpr int entries = 13;
        PutLE(header, entries, 2);
        // The values that do not fit in their entry follow the directory.
        const quint32 extra = 8 + 2 + entries * 12 + 4;
        // Offsets of the values written below, in the same order: 170 for the bit depths, 178 and
        // 186 for the two resolutions, 194 for the strip tables.
        const quint32 bits = extra, xres = extra + 8, yres = extra + 16, offsets = extra + 24;
        const quint32 counts = offsets + quint32(4 * strips);
        // Always 12 bytes. A Short value can be written in four bytes as well, because the lowest
        // byte comes first and the rest is zero.
        const auto entry = [&header](quint16 Tag, quint16 Type, quint32 Count, quint32 Value) {
            PutLE(header, Tag, 2);
            PutLE(header, Type, 2);
            PutLE(header, Count, 4);
            PutLE(header, Value, 4);
        };
        constexpr quint16 Short = 3, Long = 4, Rational = 5;
        // TIFF wants the entries in ascending order of their tags, so a new one has to go in at
        // its place.
        entry(256, Long, 1, quint32(Size.width()));
        entry(257, Long, 1, quint32(Size.height()));
        entry(258, Short, 3, bits);
        entry(259, Short, 1, 1);
        entry(262, Short, 1, 2);
        // With one strip the offset fits into the entry itself and no table is written; the byte
        // counts further down follow the same rule.
        entry(273, Long, quint32(strips), strips == 1 ? quint32(data) : offsets);
        entry(277, Short, 1, 3);
        entry(278, Long, 1, rowsPerStrip);
        entry(279, Long, quint32(strips), strips == 1 ? quint32(stride * Size.height()) : counts);
        entry(282, Rational, 1, xres);
        entry(283, Rational, 1, yres);
        entry(284, Short, 1, 1);
        entry(296, Short, 1, 2);
        // No further directory follows: the file holds one image.
        PutLE(header, 0, 4);
        for (int i = 0; i < 3; ++i)
            PutLE(header, 8, 2);
        // Pads the three 2-byte depths to 8 bytes, so that the resolutions start where xres
        // points.
        PutLE(header, 0, 2);
        // Each resolution is a fraction of two numbers, here Resolution over 1.
        for (int i = 0; i < 2; ++i) {
            PutLE(header, quint32(Resolution), 4);
            PutLE(header, 1, 4);
        }
        Put(header);
        if (strips > 1) {
            QByteArray table;
            for (qint64 i = 0; i < strips; ++i)
                PutLE(table, quint32(data + i * rowsPerStrip * stride), 4);
            for (qint64 i = 0; i < strips; ++i) {
                // The last strip may be shorter: with 100 rows and 21 to a strip, the fifth holds
                // 100 - 84 = 16.
                const qint64 rows =
                    std::min<qint64>(rowsPerStrip, Size.height() - i * rowsPerStrip);
                PutLE(table, quint32(rows * stride), 4);
            }
            Put(table);
        }
    }
    // Pages need not end where TIFF strips do. The rows lie one behind the other without gaps, so
    // the strip offsets hold however the rows arrive.
    void Rows(const QImage &Strip) override { Put(RgbRows(Strip)); }
    void End() override {}

private:
    // At least one row, also when a single row is longer than 64 KB.
    static quint32 RowsPerStrip(int Width) { return quint32(std::max(1, 65536 / (Width * 3))); }
    static qint64 StripCount(QSize Size)
    {
        const quint32 rows = RowsPerStrip(Size.width());
        return (Size.height() + rows - 1) / rows;
    }
    // The length of everything Begin writes: 194 bytes, and for several strips 8 more for each, 4
    // in either table. Change it together with Begin.
    static qint64 DataStart(qint64 Strips)
    {
        return 8 + 2 + 13 * 12 + 4 + 24 + (Strips > 1 ? 8 * Strips : 0);
    }
};

// libjpeg's state with a destination that writes to the device. Its errors
// jump back to the call that went into libjpeg: no C++ frame lies between.
struct TJpegState
{
    jpeg_compress_struct Info{};
    jpeg_error_mgr Errors{};
    jpeg_destination_mgr Destination{};
    // Set anew by each method before it calls libjpeg, because a jump is only valid while the
    // function that called setjmp is still running.
    std::jmp_buf Jump{};
    QIODevice *Device = nullptr;
    // Tells Raise whose message to use: when the device fails, libjpeg has reported nothing and
    // Message says nothing about it.
    bool DeviceFailed = false;
    char Message[JMSG_LENGTH_MAX] = {};
    unsigned char Buffer[65536] = {};
};

TJpegState &StateOf(j_common_ptr Info)
{
    return *static_cast<TJpegState *>(Info->client_data);
}

// Stands in for libjpeg's own handler, which would end the process. It must not return, as libjpeg
// does not expect to go on after an error.
void JpegError(j_common_ptr Info)
{
    TJpegState &state = StateOf(Info);
    Info->err->format_message(Info, state.Message);
    std::longjmp(state.Jump, 1);
}

// Hands libjpeg the whole buffer, at the start of the compression and again after each time it has
// been written out.
void JpegInitDestination(j_compress_ptr Info)
{
    TJpegState &state = StateOf(reinterpret_cast<j_common_ptr>(Info));
    Info->dest->next_output_byte = state.Buffer;
    Info->dest->free_in_buffer = sizeof(state.Buffer);
}

boolean JpegEmptyBuffer(j_compress_ptr Info)
{
    TJpegState &state = StateOf(reinterpret_cast<j_common_ptr>(Info));
    // Writes the full buffer whatever free_in_buffer says, since libjpeg calls this only when the
    // buffer is full and does not keep that count up to date.
    if (state.Device->write(reinterpret_cast<const char *>(state.Buffer), sizeof(state.Buffer)) !=
        qint64(sizeof(state.Buffer))) {
        state.DeviceFailed = true;
        std::longjmp(state.Jump, 1);
    }
    JpegInitDestination(Info);
    return TRUE;
}

void JpegTermDestination(j_compress_ptr Info)
{
    TJpegState &state = StateOf(reinterpret_cast<j_common_ptr>(Info));
    // Only the used part goes out: with 60000 bytes still free, 5536 are written.
    const qint64 size = qint64(sizeof(state.Buffer) - Info->dest->free_in_buffer);
    if (state.Device->write(reinterpret_cast<const char *>(state.Buffer), size) != size) {
        state.DeviceFailed = true;
        std::longjmp(state.Jump, 1);
    }
}

class TJpegWriter : public TPictureWriter
{
public:
    TJpegWriter(QIODevice &Device, const QString &FileName, int Quality)
        : TPictureWriter(Device, FileName), FQuality(std::clamp(Quality, 1, 100)),
          FState(std::make_unique<TJpegState>())
    {
        FState->Device = &Device;
        FState->Info.err = jpeg_std_error(&FState->Errors);
        FState->Errors.error_exit = JpegError;
        // Set before jpeg_create_compress, which keeps this pointer and the error manager, so that
        // an error during creation already finds its state.
        FState->Info.client_data = FState.get();
        if (setjmp(FState->Jump) == 0) {
            jpeg_create_compress(&FState->Info);
            FCreated = true;
        } else {
            Raise();
        }
    }
    ~TJpegWriter() override
    {
        // Also frees the memory of a compression that was broken off before End.
        if (FCreated)
            jpeg_destroy_compress(&FState->Info);
    }

    void Begin(QSize Size, int Resolution) override
    {
        jpeg_compress_struct &info = FState->Info;
        FState->Destination.init_destination = JpegInitDestination;
        FState->Destination.empty_output_buffer = JpegEmptyBuffer;
        FState->Destination.term_destination = JpegTermDestination;
        // The destination has to be in place before jpeg_start_compress, which calls its init
        // function.
        info.dest = &FState->Destination;
        info.image_width = JDIMENSION(Size.width());
        info.image_height = JDIMENSION(Size.height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        if (setjmp(FState->Jump) != 0)
            Raise();
        // Reads in_color_space, so that is set before. It also resets the density, so the density
        // is set after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, FQuality, TRUE);
        info.density_unit = 1;
        // The fields hold 16 bits; a larger resolution is cut to 65535 instead of wrapping.
        info.X_density = UINT16(std::min(Resolution, 65535));
        info.Y_density = UINT16(std::min(Resolution, 65535));
        jpeg_start_compress(&info, TRUE);
    }

    void Rows(const QImage &Strip) override
    {
        // Made before setjmp, so that it is unchanged and still alive when an error jumps back,
        // and is freed as Raise leaves the method.
        const QByteArray rgb = RgbRows(Strip);
        const qsizetype stride = qsizetype(Strip.width()) * 3;
        if (setjmp(FState->Jump) != 0)
            Raise();
        for (int y = 0; y < Strip.height(); ++y) {
            JSAMPROW row =
                reinterpret_cast<JSAMPROW>(const_cast<char *>(rgb.constData())) + y * stride;
            // One row at a time. The const_cast above only suits the parameter type; libjpeg reads
            // the row without changing it.
            jpeg_write_scanlines(&FState->Info, &row, 1);
        }
    }

    void End() override
    {
        if (setjmp(FState->Jump) != 0)
            Raise();
        // Writes what is still buffered through JpegTermDestination, so a failing device can jump
        // back from here too. libjpeg also reports an error here if fewer rows came than Begin
        // announced.
        jpeg_finish_compress(&FState->Info);
    }

private:
    [[noreturn]] void Raise() const
    {
        Fail(FState->DeviceFailed ? FDevice.errorString()
                                  : QString::fromLocal8Bit(FState->Message));
    }

    int FQuality;
    std::unique_ptr<TJpegState> FState;
    bool FCreated = false;
};

// Returns the number of bytes written. giflib takes any number other than Size as a failure, which
// covers the -1 of a failed write.
int GifOutput(GifFileType *Gif, const GifByteType *Data, int Size)
{
    auto *device = static_cast<QIODevice *>(Gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(Data), Size));
}

// GIF89a: each page is an image of its own at its place in the picture,
// with the 256 colours that suit it best.
class TGifWriter : public TPictureWriter
{
public:
    using TPictureWriter::TPictureWriter;
    ~TGifWriter() override
    {
        // Still set only when End was not reached, for instance after an error.
        if (FGif)
            EGifCloseFile(FGif, nullptr);
    }

    void Begin(QSize Size, int) override
    {
        int error = 0;
        FGif = EGifOpen(&FDevice, GifOutput, &error);
        if (!FGif)
            Raise(error);
        EGifSetGifVersion(FGif, true);
        // No palette for the whole picture: each page brings its own in Rows.
        if (EGifPutScreenDesc(FGif, Size.width(), Size.height(), 8, 0, nullptr) == GIF_ERROR)
            Raise(FGif->Error);
    }

    void Rows(const QImage &Strip) override
    {
        const size_t count = size_t(Strip.width()) * size_t(Strip.height());
        // GifQuantizeBuffer wants each colour in an array of its own and fills pixels with palette
        // indices.
        std::vector<GifByteType> red(count), green(count), blue(count), pixels(count);
        size_t i = 0;
        for (int y = 0; y < Strip.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(Strip.constScanLine(y));
            for (int x = 0; x < Strip.width(); ++x, ++i) {
                red[i] = GifByteType(qRed(line[x]));
                green[i] = GifByteType(qGreen(line[x]));
                blue[i] = GifByteType(qBlue(line[x]));
            }
        }
        // Owned here, so that it is freed on each way out, errors included.
        std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> palette(
            GifMakeMapObject(256, nullptr), GifFreeMapObject);
        int colours = 256;
        if (!palette || GifQuantizeBuffer(unsigned(Strip.width()), unsigned(Strip.height()),
                                          &colours, red.data(), green.data(), blue.data(),
                                          pixels.data(), palette->Colors) == GIF_ERROR)
            Raise(E_GIF_ERR_NOT_ENOUGH_MEM);
        // Has to come before EGifPutImageDesc, which writes the palette to the file.
        Centre(palette->Colors, pixels, red, green, blue);
        if (EGifPutImageDesc(FGif, 0, FTop, Strip.width(), Strip.height(), false, palette.get()) ==
            GIF_ERROR)
            Raise(FGif->Error);
        for (int y = 0; y < Strip.height(); ++y)
            if (EGifPutLine(FGif, pixels.data() + size_t(y) * size_t(Strip.width()),
                            Strip.width()) == GIF_ERROR)
                Raise(FGif->Error);
        // The next page's image is placed directly below this one.
        FTop += Strip.height();
    }

    void End() override
    {
        int error = 0;
        // Taken out before closing, because EGifCloseFile frees the handle; otherwise the
        // destructor would close it again when Raise leaves this method.
        GifFileType *gif = std::exchange(FGif, nullptr);
        if (EGifCloseFile(gif, &error) == GIF_ERROR)
            Raise(error);
    }

private:
    // The quantizer gives each colour the middle of its 5-bit box: white
    // would come out grey. Each colour becomes the mean of its pixels.
    static void Centre(GifColorType *Colours, const std::vector<GifByteType> &Pixels,
                       const std::vector<GifByteType> &Red, const std::vector<GifByteType> &Green,
                       const std::vector<GifByteType> &Blue)
    {
        struct TSum
        {
            quint64 Count = 0, Red = 0, Green = 0, Blue = 0;
        } sums[256];
        for (size_t i = 0; i < Pixels.size(); ++i) {
            TSum &sum = sums[Pixels[i]];
            ++sum.Count;
            sum.Red += Red[i];
            sum.Green += Green[i];
            sum.Blue += Blue[i];
        }
        for (int i = 0; i < 256; ++i)
            if (sums[i].Count > 0) {
                // Adding half the count rounds to the nearest value: three pixels of 250, 251 and
                // 251 give (752 + 1) / 3 = 251.
                const quint64 half = sums[i].Count / 2;
                Colours[i].Red = GifByteType((sums[i].Red + half) / sums[i].Count);
                Colours[i].Green = GifByteType((sums[i].Green + half) / sums[i].Count);
                Colours[i].Blue = GifByteType((sums[i].Blue + half) / sums[i].Count);
            }
    }

    [[noreturn]] void Raise(int Error) const
    {
        const char *text = GifErrorString(Error);
        Fail(FDevice.errorString().isEmpty() && text ? QString::fromLatin1(text)
                                                     : FDevice.errorString());
    }

    GifFileType *FGif = nullptr;
    int FTop = 0;
};

// Formats without a case of their own are written as JPEG, the only writer that uses JPEGQuality.
std::unique_ptr<TPictureWriter> CreateWriter(const TfrxImageExport &Export, QIODevice &Device,
                                             const QString &FileName)
{
    switch (Export.Format()) {
    case TfrxExportFormat::efBMP:
        return std::make_unique<TBmpWriter>(Device, FileName);
    case TfrxExportFormat::efTIFF:
        return std::make_unique<TTiffWriter>(Device, FileName);
    case TfrxExportFormat::efGIF:
        return std::make_unique<TGifWriter>(Device, FileName);
    default:
        return std::make_unique<TJpegWriter>(Device, FileName, Export.JPEGQuality);
    }
}

// What one picture of a format can hold: its sides in pixels and its file in bytes.
struct TPictureLimit
{
    TfrxExportFormat Format;
    int MaxSide;
    qint64 (*FileSize)(QSize Size);
};

// 0 is below MaxFileSize, so a format with this function passes the size check whatever its sides.
qint64 NoFileLimit(QSize)
{
    return 0;
}

// BMP and TIFF keep their offsets in 32 bits.
constexpr qint64 MaxFileSize = 0xFFFFFFFFLL;

// SizeProblem uses the entry it finds without checking that there is one, so each picture format
// needs a row here. GIF stores its sides in 16 bits, and libjpeg accepts no side above 65500.
const TPictureLimit PictureLimits[] = {
    {TfrxExportFormat::efJPEG, 65500, NoFileLimit},
    {TfrxExportFormat::efGIF, 65535, NoFileLimit},
    {TfrxExportFormat::efBMP, 0x7FFFFFFF, TBmpWriter::FileSize},
    {TfrxExportFormat::efTIFF, 0x7FFFFFFF, TTiffWriter::FileSize}};

// The smallest rectangle holding every pixel that is not white; the whole
// picture when all are.
QRect ContentRect(const QImage &Image)
{
    const QRgb white = qRgb(255, 255, 255);
    // The bounds start outside the picture, so the first pixel found sets all four. right stays at
    // -1 when none is found.
    int left = Image.width(), right = -1, top = Image.height(), bottom = -1;
    for (int y = 0; y < Image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(Image.constScanLine(y));
        for (int x = 0; x < Image.width(); ++x)
            if ((line[x] | 0xFF000000u) != white) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // Both corners belong to the rectangle: pixels at (2, 3) and (5, 7) give 4 by 5.
    return right < 0 ? Image.rect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Pages stand one below the other: 800 by 1000 and 600 by 400 make 800 by 1400.
QSize StackedSize(const std::vector<QRect> &Rects)
{
    QSize size(0, 0);
    for (const QRect &rect : Rects)
        size = QSize(std::max(size.width(), rect.width()), size.height() + rect.height());
    return size;
}

} // namespace

QImage TfrxImageExport::RenderFull(const TfrxPreparedReport &Report, int Index) const
{
    // Page sizes count 96 units to the inch: at a resolution of 300 the scale is 3.125, and a page
    // 800 wide becomes 2500 pixels.
    const double scale = std::max(1, Resolution) / 96.0;
    const QSizeF size = Report.Page(Index).SizePx() * scale;
    QImage image(std::max(1, int(std::lround(size.width()))),
                 std::max(1, int(std::lround(size.height()))), QImage::Format_RGB32);
    // A new QImage holds arbitrary pixels, and ContentRect takes white for empty, so the page
    // starts white.
    image.fill(Qt::white);
    {
        // The braces end the painter before the image is changed further and returned.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        Report.PaintPage(painter, Index);
    }
    image.setDotsPerMeterX(DotsPerMeter(std::max(1, Resolution)));
    image.setDotsPerMeterY(DotsPerMeter(std::max(1, Resolution)));
    return image;
}

QImage TfrxImageExport::RenderPage(const TfrxPreparedReport &Report, int Index) const
{
    const QImage image = RenderFull(Report, Index);
    return CropImages ? image.copy(ContentRect(image)) : image;
}

// The part of the rendered page that goes into the picture.
QRect TfrxImageExport::PageRect(const TfrxPreparedReport &Report, int Index) const
{
    // Finding the content takes a full rendering of the page, which is then thrown away;
    // WritePictures renders it again.
    if (CropImages)
        return ContentRect(RenderFull(Report, Index));
    // Has to round exactly as RenderFull does. WritePictures compares this rectangle with the
    // rendered page and copies the page whenever they differ.
    const QSizeF size = Report.Page(Index).SizePx() * (std::max(1, Resolution) / 96.0);
    return {0, 0, std::max(1, int(std::lround(size.width()))),
            std::max(1, int(std::lround(size.height())))};
}

// An empty result means that the picture can be written. PageCount serves the message only.
QString TfrxImageExport::SizeProblem(QSize Size, int PageCount) const
{
    const TPictureLimit &limit =
        *std::find_if(std::begin(PictureLimits), std::end(PictureLimits),
                      [this](const TPictureLimit &Limit) { return Limit.Format == Format(); });
    if (std::max(Size.width(), Size.height()) > limit.MaxSide)
        return Hooks::GetVarFormat(QStringLiteral("Report.Export.PictureTooTall"),
                                   {PageCount, Size.height(), FormatName(), limit.MaxSide});
    if (limit.FileSize(Size) > MaxFileSize)
        return Hooks::GetVarFormat(QStringLiteral("Report.Export.PictureTooLarge"),
                                   {PageCount, FormatName()});
    return {};
}

QString TfrxImageExport::OnePictureProblem(const TfrxPreparedReport &Report,
                                           const std::vector<int> &Pages) const
{
    // Only several pages stacked in one picture are checked here; WritePictures checks each
    // picture itself before writing.
    if (SeparateFiles || Pages.size() < 2)
        return {};
    std::vector<QRect> rects;
    for (int index : Pages)
        rects.push_back(PageRect(Report, index));
    return SizeProblem(StackedSize(rects), int(Pages.size()));
}

// Rects[i] is the part of page Pages[i] to write, so both lists have the same length and order.
// Nothing reaches the device before the size check has passed.
void TfrxImageExport::WritePictures(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                                    const std::vector<QRect> &Rects, QIODevice &Device,
                                    const QString &FileName)
{
    const QSize size = StackedSize(Rects);
    const QString problem = SizeProblem(size, int(Pages.size()));
    if (!problem.isEmpty())
        throw EReportError(problem);
    const std::unique_ptr<TPictureWriter> writer = CreateWriter(*this, Device, FileName);
    writer->Begin(size, std::max(1, Resolution));
    for (size_t i = 0; i < Pages.size(); ++i) {
        // Replaced on each turn, so no more than one finished page is held at a time.
        QImage page = RenderFull(Report, Pages[i]);
        // A page that is used whole and as wide as the picture goes out as it is. Otherwise its
        // part is copied to the left of a white strip: a part 600 wide in a picture of 800 gets
        // 200 white columns on its right.
        if (page.rect() != Rects[i] || page.width() != size.width()) {
            QImage strip(size.width(), Rects[i].height(), QImage::Format_RGB32);
            strip.fill(Qt::white);
            // The painter is a temporary that ends with this statement, before strip is moved.
            QPainter(&strip).drawImage(QPoint(0, 0), page, Rects[i]);
            page = std::move(strip);
        }
        writer->Rows(page);
        PageDone();
    }
    writer->End();
}

void TfrxImageExport::Write(const TfrxPreparedReport &Report, const std::vector<int> &Pages,
                            TExportFiles &Files)
{
    // A single page keeps FileName unchanged even with SeparateFiles.
    if (SeparateFiles && Pages.size() > 1) {
        const QFileInfo info(FileName);
        for (int index : Pages) {
            // Numbered by the page's place in the report, not in Pages: index 4 of "sales.jpg"
            // gives "sales.5" followed by DefaultExt().
            const QString name = info.absolutePath() + u'/' + info.completeBaseName() + u'.' +
                                 QString::number(index + 1) + DefaultExt();
            WritePictures(Report, {index}, {PageRect(Report, index)}, Files.Open(name), name);
        }
        return;
    }
    // Each rectangle is needed before the first row, because Begin writes the size of the whole
    // picture. With CropImages each page is therefore rendered twice.
    std::vector<QRect> rects;
    for (int index : Pages)
        rects.push_back(PageRect(Report, index));
    WritePictures(Report, Pages, rects, Files.Open(FileName), FileName);
}

void TfrxImageExport::LoadSettings(const TIniFile32Common &Ini)
{
    TfrxCustomExport::LoadSettings(Ini);
    const QString section = FormatName();
    // The present value is the default for a missing key, and what is read is forced into range: a
    // stored Resolution of 5000 becomes 1200.
    JPEGQuality =
        std::clamp(Ini.IntegerRead(section, QStringLiteral("Quality"), JPEGQuality), 1, 100);
    Resolution =
        std::clamp(Ini.IntegerRead(section, QStringLiteral("Resolution"), Resolution), 24, 1200);
    SeparateFiles = Ini.BoolRead(section, QStringLiteral("SeparateFiles"), SeparateFiles);
    CropImages = Ini.BoolRead(section, QStringLiteral("CropImages"), CropImages);
}

void TfrxImageExport::SaveSettings(TIniFile32Common &Ini) const
{
    TfrxCustomExport::SaveSettings(Ini);
    // The section is named after the format, so each picture format keeps its own settings. The
    // keys have to match those in LoadSettings.
    const QString section = FormatName();
    Ini.IntegerWrite(section, QStringLiteral("Quality"), JPEGQuality);
    Ini.IntegerWrite(section, QStringLiteral("Resolution"), Resolution);
    Ini.BoolWrite(section, QStringLiteral("SeparateFiles"), SeparateFiles);
    Ini.BoolWrite(section, QStringLiteral("CropImages"), CropImages);
}
