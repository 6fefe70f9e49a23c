/*
 * Finds the first MPEG audio frame of a file and derives format, bit rate, length and probable
 * encoder from it. Reading takes both tags first, since they bound the audio, then looks for a
 * frame and a VBR header inside it, and lastly for an encoder's text near the end. The results
 * stay in FFrame, FVBR, FVendorID and FFileLength, and the other methods compute from these on
 * each call, so they mean something only after a successful read that found a frame.
 */
#include "audio/MPEGaudio.h"

#include "audio/HeaderBytes.h"

#include <QFile>

#include <array>
#include <cmath>

using namespace headerbytes;

namespace {

// Indexed by the raw two-bit fields of the frame header, which is why the layers run backwards and
// unused codes have an entry.
constexpr std::array<const char *, 4> VersionTexts{"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
constexpr std::array<const char *, 4> LayerTexts{"Layer ?", "Layer III", "Layer II", "Layer I"};
constexpr std::array<const char *, 5> ModeTexts{"Stereo", "Joint Stereo", "Dual Channel", "Mono",
                                                "Unknown"};
constexpr std::array<const char *, 4> EmphasisTexts{"None", "50/15 ms", "Unknown", "CCIT J.17"};
// Indexed by the result of EncoderID(), so the order must match the MPEG_ENCODER_ constants.
constexpr std::array<const char *, 8> EncoderTexts{"Unknown", "Xing", "FhG",   "LAME",
                                                   "Blade",   "GoGo", "Shine", "QDesign"};

constexpr quint8 VersionMPEG1 = 3;
constexpr quint8 VersionReserved = 1;
constexpr quint8 LayerIII = 1;
constexpr quint8 LayerII = 2;
constexpr quint8 LayerI = 3;
constexpr quint8 ModeStereo = 0;
constexpr quint8 ModeDualChannel = 2;
constexpr quint8 ModeMono = 3;

// kbit/s by layer (I, II, III) and bit-rate index.
using TBitRates = std::array<std::array<int, 16>, 3>;
// Indexes 0 and 15 name no fixed rate and hold 0; IsFrameHeader turns down headers that use them.
constexpr TBitRates BitRatesMPEG1{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
}};
// MPEG 2 and 2.5 (the low sampling frequencies).
constexpr TBitRates BitRatesLSF{{
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
}};

// Hz by version ID (2.5, reserved, 2, 1) and sample-rate index.
constexpr std::array<std::array<int, 4>, 4> SampleRates{{
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
}};

// Wants eleven set bits and then rejects each field value without a usable meaning: reserved
// version, layer 0, bit-rate index 0 or 15, sample-rate index 3 and emphasis 2. FF FB 90 00
// passes: MPEG 1, Layer III, bit-rate index 9, sample-rate index 0.
bool IsFrameHeader(const QByteArray &Buffer, qint64 Position)
{
    if (!Inside(Buffer, Position, 4))
        return false;
    const quint8 B0 = Byte(Buffer, Position), B1 = Byte(Buffer, Position + 1),
                 B2 = Byte(Buffer, Position + 2), B3 = Byte(Buffer, Position + 3);
    return B0 == 0xFF && B1 >= 0xE0 && ((B1 >> 3) & 3) != VersionReserved && ((B1 >> 1) & 3) != 0 &&
           B2 < 0xF0 && B2 > 0x0F && ((B2 >> 2) & 3) != 3 && (B3 & 3) != 2;
}

// Only splits the bits, so the position must have passed IsFrameHeader. Found, Position and Size
// are left to FindFrame.
FrameData DecodeHeader(const QByteArray &Buffer, qint64 Position)
{
    const quint8 B1 = Byte(Buffer, Position + 1), B2 = Byte(Buffer, Position + 2),
                 B3 = Byte(Buffer, Position + 3);
    FrameData Frame;
    Frame.Data = Buffer.mid(Position, 4);
    Frame.VersionID = (B1 >> 3) & 3;
    Frame.LayerID = (B1 >> 1) & 3;
    // Inverted: a cleared bit in the header means that the frame carries a checksum.
    Frame.ProtectionBit = (B1 & 1) == 0;
    Frame.BitRateID = B2 >> 4;
    Frame.SampleRateID = (B2 >> 2) & 3;
    Frame.PaddingBit = (B2 >> 1) & 1;
    Frame.PrivateBit = B2 & 1;
    Frame.ModeID = B3 >> 6;
    Frame.ModeExtensionID = (B3 >> 4) & 3;
    Frame.CopyrightBit = (B3 >> 3) & 1;
    Frame.OriginalBit = (B3 >> 2) & 1;
    Frame.EmphasisID = B3 & 3;
    return Frame;
}

int BitRateOf(const FrameData &Frame)
{
    if (Frame.VersionID == VersionReserved || Frame.LayerID == 0 || Frame.BitRateID > 15)
        return 0;
    const TBitRates &Table = Frame.VersionID == VersionMPEG1 ? BitRatesMPEG1 : BitRatesLSF;
    return Table[LayerI - Frame.LayerID][Frame.BitRateID];
}

int SampleRateOf(const FrameData &Frame)
{
    return Frame.VersionID < 4 && Frame.SampleRateID < 4
               ? SampleRates[Frame.VersionID][Frame.SampleRateID]
               : 0;
}

// Bytes per frame per kbit/s per kHz (samples per frame / 8).
int CoefficientOf(const FrameData &Frame)
{
    // Frames hold 384 samples in Layer I (48 * 8) and 1152 in Layer II (144 * 8). Layer III has
    // 1152 in MPEG 1 but half of that, 72 * 8 = 576, in MPEG 2 and 2.5.
    switch (Frame.LayerID) {
    case LayerI:
        return 48;
    case LayerII:
        return 144;
    case LayerIII:
        return Frame.VersionID == VersionMPEG1 ? 144 : 72;
    default:
        return 0;
    }
}

int PaddingOf(const FrameData &Frame)
{
    if (!Frame.PaddingBit)
        return 0;
    return Frame.LayerID == LayerI ? 4 : 1;
}

int FrameLengthOf(const FrameData &Frame)
{
    const int Rate = SampleRateOf(Frame);
    // A zero rate must be caught before the division; FindFrame treats the length 0 as no frame.
    if (Rate == 0)
        return 0;
    // 128 kbit/s at 44100 Hz in MPEG 1 Layer III gives 144 * 128 * 1000 / 44100 = 417 with the
    // fraction dropped, or 418 with padding.
    return int(qint64(CoefficientOf(Frame)) * BitRateOf(Frame) * 1000 / Rate) + PaddingOf(Frame);
}

// Where the Xing or VBRI header starts after the frame header.
int DeviationOf(const FrameData &Frame)
{
    // Counted from the first byte of the frame: 4 header bytes plus the Layer III side
    // information. That is 4 + 32 = 36 for MPEG 1 with two channels, 4 + 17 = 21 for mono, and 21
    // and 13 for the lower versions.
    const bool Mono = Frame.ModeID == ModeMono;
    if (Frame.VersionID == VersionMPEG1)
        return Mono ? 21 : 36;
    return Mono ? 13 : 21;
}

// An ANSI text field of fixed length, up to its first zero byte.
QByteArray FixedText(const QByteArray &Bytes)
{
    const qsizetype Zero = Bytes.indexOf('\0');
    return Zero < 0 ? Bytes : Bytes.left(Zero);
}

VBRData ReadVBR(const QByteArray &Buffer, qint64 Position)
{
    VBRData VBR;
    // These offsets fit a header with all its optional fields: 8 bytes of name and flags, two
    // 4-byte counts and a 100-byte seek table put the scale at 116, with its low byte at 119, and
    // the encoder's text at 120.
    if (HasText(Buffer, Position, "Xing")) {
        VBR.Found = true;
        VBR.ID = "Xing";
        VBR.Frames = BE32(Buffer, Position + 8);
        VBR.Bytes = BE32(Buffer, Position + 12);
        VBR.Scale = Byte(Buffer, Position + 119);
        VBR.VendorID = FixedText(Slice(Buffer, Position + 120, 8));
    } else if (HasText(Buffer, Position, "VBRI")) {
        VBR.Found = true;
        VBR.ID = "VBRI";
        VBR.Scale = Byte(Buffer, Position + 9);
        VBR.Bytes = BE32(Buffer, Position + 10);
        VBR.Frames = BE32(Buffer, Position + 14);
    }
    return VBR;
}

} // namespace

TMPEGaudio::TMPEGaudio() : FID3v1(std::make_unique<TID3v1>()), FID3v2(std::make_unique<TID3v2>())
{
    ResetData();
}

TMPEGaudio::~TMPEGaudio() = default;

// FLastError is kept, so the message of a failed read is still there afterwards.
void TMPEGaudio::ResetData()
{
    FFileLength = 0;
    FVendorID.clear();
    FVBR = VBRData();
    FFrame = FrameData();
    FID3v1->ResetData();
    FID3v2->ResetData();
}

bool TMPEGaudio::ReadFromFile(const QString &FileName)
{
    ResetData();
    return ReadFile(FileName, FLastError, [this](QIODevice &File) { return ReadFromDevice(File); });
}

bool TMPEGaudio::ReadFromDevice(QIODevice &Device)
{
    ResetData();
    // The ID3v2 tag comes first because its size is where the search for a frame begins.
    if (!FID3v2->ReadFromDevice(Device)) {
        FLastError = FID3v2->LastError();
        return false;
    }
    if (!FID3v1->ReadFromDevice(Device)) {
        FLastError = FID3v1->LastError();
        return false;
    }
    FFileLength = Device.size();
    QByteArray Buffer = ReadAt(Device, FID3v2->Size(), SearchBufferSize);
    FindFrame(Buffer);
    // Second try, around the middle of the file. It is made only when the first buffer was filled,
    // since a shorter one already reached the end of the file.
    if (!FFrame.Found && Buffer.size() == SearchBufferSize) {
        Buffer = ReadAt(Device, (FFileLength - FID3v2->Size()) / 2, SearchBufferSize);
        FindFrame(Buffer);
    }
    // Needs the frame size found above, and is left out when a VBR header exists, as EncoderID
    // then judges by that header.
    if (FFrame.Found && !FVBR.Found) {
        // The ID3v1 tag is kept out of the range, so that the scan ends at the last audio bytes
        // and not in the tag's texts.
        const qint64 End = FFileLength - (FID3v1->Exists() ? TID3v1::TagSize : 0);
        const qint64 Start = qMax<qint64>(0, End - SearchBufferSize);
        FindVendorID(ReadAt(Device, Start, End - Start));
    }
    // Without a frame everything goes back to empty, the tags just read included. The result is
    // still true, because the file could be read; Valid() tells whether it holds audio.
    if (!FFrame.Found)
        ResetData();
    return true;
}

// A frame header counts only when a second one starts one frame later, inside
// the buffer: a lone $FF byte pattern in other data is no frame.
void TMPEGaudio::FindFrame(const QByteArray &Buffer)
{
    // Negative for a buffer shorter than MaxMPEGFrameLength - 1, which is then not searched at
    // all.
    const qint64 Last = Buffer.size() - (MaxMPEGFrameLength - 1);
    for (qint64 Position = 0; Position <= Last; ++Position) {
        if (!IsFrameHeader(Buffer, Position))
            continue;
        FrameData Frame = DecodeHeader(Buffer, Position);
        const int Length = FrameLengthOf(Frame);
        if (Length <= 0 || !IsFrameHeader(Buffer, Position + Length))
            continue;
        Frame.Found = true;
        // An offset within the searched buffer, not within the file.
        Frame.Position = quint32(Position);
        // Fits 16 bits: the longest frame the tables allow has 144 * 160 * 1000 / 8000 + 1 = 2881
        // bytes.
        Frame.Size = quint16(Length);
        // Notes whether six zero bytes follow the header, a hint GuessEncoderID uses; it does not
        // mean that a Xing header is present. The explicit length is needed because the text
        // consists of zeros.
        Frame.Xing = HasText(Buffer, Position + 4, QByteArrayView("\0\0\0\0\0\0", 6));
        FFrame = Frame;
        FVBR = ReadVBR(Buffer, Position + DeviationOf(Frame));
        return;
    }
}

// The encoder's text near the end: scanned backwards over the last five
// frames of the buffer.
void TMPEGaudio::FindVendorID(const QByteArray &Buffer)
{
    // Minus 7 because each try needs 8 bytes: the last step then lands on position 0. For a buffer
    // of 7 bytes or fewer the count is not positive and nothing is scanned.
    const qint64 Count = qMin<qint64>(qint64(FFrame.Size) * 5, Buffer.size() - 7);
    for (qint64 i = 0; i < Count; ++i) {
        const qint64 Position = Buffer.size() - 8 - i;
        if (HasText(Buffer, Position, "LAME")) {
            // Eight bytes take in the version after the name, as in "LAME3.99", which Encoder()
            // shows.
            FVendorID = Buffer.mid(Position, 8);
            return;
        }
        if (HasText(Buffer, Position, "GOGO")) {
            FVendorID = "GOGO";
            return;
        }
    }
}

QString TMPEGaudio::Version() const
{
    return QString::fromLatin1(VersionTexts.at(FFrame.VersionID & 3));
}

QString TMPEGaudio::Layer() const
{
    return QString::fromLatin1(LayerTexts.at(FFrame.LayerID & 3));
}

QString TMPEGaudio::ChannelMode() const
{
    // Mode numbers above 3 all end at the fifth text, "Unknown".
    return QString::fromLatin1(ModeTexts.at(qMin<int>(FFrame.ModeID, 4)));
}

QString TMPEGaudio::Emphasis() const
{
    return QString::fromLatin1(EmphasisTexts.at(FFrame.EmphasisID & 3));
}

int TMPEGaudio::SampleRate() const
{
    return SampleRateOf(FFrame);
}

int TMPEGaudio::Coefficient() const
{
    return CoefficientOf(FFrame);
}

int TMPEGaudio::Padding() const
{
    return PaddingOf(FFrame);
}

int TMPEGaudio::TableBitRate() const
{
    return BitRateOf(FFrame);
}

// Bytes between the two tags; both lie outside the audio and would lengthen the duration if
// counted.
qint64 TMPEGaudio::AudioLength() const
{
    return FFileLength - FID3v2->Size() - (FID3v1->Exists() ? TID3v1::TagSize : 0);
}

int TMPEGaudio::BitRate() const
{
    if (FVBR.Found && FVBR.Frames > 0 && Coefficient() > 0) {
        // Turns the frame length formula round, using the average frame. 4170000 bytes in 10000
        // frames are 417 per frame, and 417 * 44100 / 144 / 1000 rounds to 128 kbit/s.
        const double PerFrame = double(FVBR.Bytes) / FVBR.Frames - Padding();
        return int(std::lround(PerFrame * SampleRate() / Coefficient() / 1000));
    }
    return TableBitRate();
}

qint64 TMPEGaudio::Frames() const
{
    if (FVBR.Found)
        return FVBR.Frames;
    if (FFrame.Size == 0)
        return 0;
    // An estimate that takes each frame to be as long as the first.
    return qMax<qint64>(0, (AudioLength() - FFrame.Position) / FFrame.Size);
}

double TMPEGaudio::Duration() const
{
    if (!FFrame.Found || SampleRate() == 0)
        return 0;
    // Coefficient times 8 is the samples per frame: 10000 frames of 1152 samples at 44100 Hz last
    // about 261 seconds.
    if (FVBR.Found && FVBR.Frames > 0)
        return double(Coefficient()) * FVBR.Frames * 8 / SampleRate();
    if (TableBitRate() == 0)
        return 0;
    // At a constant rate the bytes alone tell the time: 4000000 bytes at 128 kbit/s are 4000000 /
    // 128 / 1000 * 8 = 250 seconds.
    return qMax(0.0, double(AudioLength() - FFrame.Position) / TableBitRate() / 1000 * 8);
}

// 8 and 448 are the lowest and highest rates in the tables; an average computed from a VBR header
// can fall outside them.
bool TMPEGaudio::Valid() const
{
    return FFrame.Found && BitRate() >= 8 && BitRate() <= 448 && Duration() >= 0.1;
}

int TMPEGaudio::EncoderID() const
{
    if (!FFrame.Found)
        return MPEG_ENCODER_UNKNOWN;
    if (!FVBR.Found)
        return GuessEncoderID();
    if (FVBR.ID == "VBRI")
        return MPEG_ENCODER_FHG;
    // The encoder's text is asked before the header's name, because LAME and GoGo write a header
    // named "Xing" too.
    if (FVBR.VendorID.startsWith("GOGO") || FVBR.VendorID.startsWith("MPGE"))
        return MPEG_ENCODER_GOGO;
    if (FVBR.VendorID.startsWith("LAME"))
        return MPEG_ENCODER_LAME;
    if (FVBR.ID == "Xing")
        return MPEG_ENCODER_XING;
    return MPEG_ENCODER_UNKNOWN;
}

// Without a VBR header the first frame's bits tell the encoder's habits; each
// rule overrides the ones before it.
int TMPEGaudio::GuessEncoderID() const
{
    const FrameData &F = FFrame;
    // The order of the tests below matters. A plain stereo file at 128 kbit/s with the original
    // bit and no checksum starts as FhG and turns into Blade, but a "LAME" text found near the end
    // still makes it LAME.
    int ID = F.OriginalBit && F.ProtectionBit ? MPEG_ENCODER_LAME : MPEG_ENCODER_FHG;
    if (TableBitRate() <= 160 && F.ModeID == ModeStereo)
        ID = MPEG_ENCODER_BLADE;
    if (F.CopyrightBit && F.OriginalBit && !F.ProtectionBit)
        ID = MPEG_ENCODER_XING;
    if (F.Xing && F.OriginalBit)
        ID = MPEG_ENCODER_XING;
    if (F.LayerID == LayerII)
        ID = MPEG_ENCODER_QDESIGN;
    if (F.ModeID == ModeDualChannel && F.ProtectionBit)
        ID = MPEG_ENCODER_SHINE;
    // The text comes last because a name written by the encoder says more than header bits.
    if (FVendorID.startsWith("LAME"))
        ID = MPEG_ENCODER_LAME;
    if (FVendorID.startsWith("GOGO"))
        ID = MPEG_ENCODER_GOGO;
    return ID;
}

QString TMPEGaudio::Encoder() const
{
    const int ID = EncoderID();
    QString Name = QString::fromLatin1(EncoderTexts.at(ID));
    if (ID != MPEG_ENCODER_LAME)
        return Name;
    // FVendorID is filled only when there was no VBR header; otherwise the text of that header is
    // used.
    const QByteArray Vendor = !FVendorID.isEmpty() ? FVendorID : FVBR.VendorID;
    const auto Digit = [&](int i) { return Vendor.at(i) >= '0' && Vendor.at(i) <= '9'; };
    // The length must be tested first, as Digit reads positions up to 7. "LAME3.99" has its point
    // at 5 and digits at 4, 6 and 7, so the result is "LAME 3.99"; any other form gives the bare
    // name.
    if (Vendor.size() > 7 && Vendor.at(5) == '.' && Digit(4) && Digit(6) && Digit(7))
        Name += QLatin1Char(' ') + QString::fromLatin1(Vendor.mid(4, 4));
    return Name;
}
