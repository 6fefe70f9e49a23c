/*
 * Start opens the device and runs a thread that copies fixed fragments of sound into a ring
 * buffer. Sound leaves the ring through ReadBuffer, called either by the owner or by the timer,
 * which passes the bytes on to the two callbacks. FWritten and FRead are running byte totals under
 * FRingLock: their difference is what is unread, and their remainder by the ring's size is the
 * place in it. The last error and the callbacks have locks of their own, and Stop must end the
 * thread before the stream is closed.
 */
#include "audio/Audio_Capture.h"

#include "core/Hooks.h"
#include "core/SignalStack.h"

#include <QProcess>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

struct TResultText
{
    quint32 Code;
    const char *Text;
};

// The texts users and support know these failures by.
constexpr TResultText ResultTexts[] = {
    {0x80004001, "The function called is not supported at this time"},
    {0x80004002, "The requested COM interface is not available"},
    {0x80004005, "An undetermined error occurred inside the DirectSound subsystem"},
    {0x80040110, "This object does not support aggregation"},
    {0x80070005, "Access is denied"},
    {0x8007000E, "Not enough free memory is available to complete the operation"},
    {0x80070057, "An invalid parameter was passed to the returning function"},
    {0x8878000A, "The call failed because resources (such as a priority level) were already "
                 "being used by another caller"},
    {0x8878001E, "The control (vol, pan, etc.) requested by the caller is not available"},
    {0x88780032, "This call is not valid for the current state of this object"},
    {0x88780046, "The caller does not have the priority level required for the function to "
                 "succeed"},
    {0x88780064, "The specified WAVE format is not supported"},
    {0x88780078, "No sound driver is available for use"},
    {0x88780082, "This object is already initialized"},
    {0x88780096, "The buffer memory has been lost, and must be restored"},
    {0x887800A0, "Another app has a higher priority level, preventing this call from "
                 "succeeding"},
    {0x887800AA, "This object has not been initialized"},
    {0x887800B4, "Tried to create a DSBCAPS_CTRLFX buffer shorter than DSBSIZE_FX_MIN "
                 "milliseconds"},
    {0x887800BE, "Attempt to use DirectSound 8 functionality on an older DirectSound object"},
    {0x887800C8, "A circular loop of send effects was detected"},
    {0x887800D2, "The GUID specified in an audiopath file does not match a valid MIXIN buffer"},
    {0x887800DC, "The effects requested could not be found on the system, or they were found "
                 "but in the wrong order, or in the wrong hardware/software locations"},
    {0x88781161, "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)"},
};

// Translates the recording stream's errors into the numeric codes that ResultText has words for; 0
// means success.
quint32 CodeOf(TPulseRecordError Error)
{
    switch (Error) {
    case TPulseRecordError::preNone:
        return 0;
    case TPulseRecordError::preNoDevice:
        return TDSCapture::ErrNoDriver;
    case TPulseRecordError::preAccess:
        return TDSCapture::ErrAccessDenied;
    case TPulseRecordError::preFormat:
        return TDSCapture::ErrBadFormat;
    // Leaves the switch for the general code below, which also serves a value outside the list.
    case TPulseRecordError::preOther:
        break;
    }
    return TDSCapture::ErrUnknown;
}

TPulseRecordFormat RecordFormat(const WAVEFORMATEX &Format)
{
    return {Format.nChannels, Format.wBitsPerSample, int(Format.nSamplesPerSec)};
}

// At 44100 Hz, 16 bit stereo a fragment is 3528 bytes. The capture thread looks at its stop flag
// once per fragment, so a longer one makes Stop wait longer.
constexpr int FragmentMs = 20;
// Tried in this order by FillSampleRates, so its list runs from the highest rate down.
constexpr int SampleRates[] = {192000, 96000, 48000, 44100, 32000, 22050, 16000, 11025, 8000};

} // namespace

TDSCapture::TDSCapture()
{
    TWaveFormatTypeHelper::Init(WaveFormat, 2, 16, 44100);
    FTimer = std::make_unique<TThreadTimer>(
        QStringLiteral("TDSCapture.FTimer"), false, FTimerMs, [this](QObject *) { OnTimer(); },
        true);
    SetDefaultDevice();
}

TDSCapture::~TDSCapture()
{
    // The timer goes first so that no tick runs during the teardown. Stop then finds it null,
    // which is why it tests the pointer.
    FTimer.reset();
    Stop();
}

QString TDSCapture::ResultText(quint32 Code)
{
    // Empty text stands for success; AddDeviceToError relies on this.
    if (Code == 0)
        return QString();
    QString Text = QStringLiteral("Unknown Error.");
    for (const TResultText &Entry : ResultTexts)
        if (Entry.Code == Code)
            Text = QString::fromLatin1(Entry.Text);
    // The code is shown as a signed number: 0x80004005 appears as (-2147467259), followed by its
    // text.
    return QStringLiteral("(%1) %2").arg(qint32(Code)).arg(Text);
}

void TDSCapture::SetResult(quint32 Code)
{
    const std::lock_guard Guard(FErrorLock);
    FLastError = ResultText(Code);
}

QString TDSCapture::LastError() const
{
    const std::lock_guard Guard(FErrorLock);
    return FLastError;
}

void TDSCapture::AddDeviceToError()
{
    const std::lock_guard Guard(FErrorLock);
    // Without an error nothing is added, so Start can call this after success as well.
    if (FLastError.isEmpty())
        return;
    FLastError = QStringLiteral("%1\r\nDevice: %2\r\nGUID: %3")
                     .arg(FLastError, FDevice ? FDevice->GetCaption() : QString(),
                          FDevice ? FDevice->ID : QString());
}

void TDSCapture::SetDefaultDevice()
{
    TMixerDevices &List = DirectSoundCaptureDevices();
    // Fills in the first device of the list only when none is chosen yet.
    if (!FDevice && List.Count() > 0)
        FDevice = List.Items(0);
}

void TDSCapture::SetDevice(const QString &AFullID, const QString &AID, const QString &AName)
{
    FDevice = DirectSoundCaptureDevices().FindDevice(AFullID, AID, AName, true, false);
}

int TDSCapture::DeviceIndex() const
{
    return DirectSoundCaptureDevices().IndexOf(FDevice);
}

void TDSCapture::SetDeviceIndex(int Value)
{
    TMixerDevices &List = DirectSoundCaptureDevices();
    // An index outside the list leaves the current choice as it is.
    if (Value >= 0 && Value < List.Count())
        FDevice = List.Items(Value);
}

void TDSCapture::SetBitsPerSample(int Value)
{
    WaveFormat.wBitsPerSample = quint16(Value);
    TWaveFormatTypeHelper::Update(WaveFormat);
}

void TDSCapture::SetSamplesPerSec(int Value)
{
    WaveFormat.nSamplesPerSec = quint32(Value);
    TWaveFormatTypeHelper::Update(WaveFormat);
}

qint32 TDSCapture::BufferSizeBytes() const
{
    return qint32(TWaveFormatTypeHelper::MsToBytes(WaveFormat, FBufferMs));
}

WAVEFORMATEX TDSCapture::OutputFormat() const
{
    // Works on a copy: the device goes on recording in stereo, and only what ReadBuffer hands out
    // is mono. A 16 bit stereo block of 4 bytes becomes one of 2.
    WAVEFORMATEX Result = WaveFormat;
    if (FChannels != TDSCaptureChannel::ccStereo && Result.nChannels == 2) {
        Result.nChannels = 1;
        TWaveFormatTypeHelper::Update(Result);
    }
    return Result;
}

void TDSCapture::SetOnBufferFilled(const TCaptureBufferEvent &Value)
{
    const std::lock_guard Guard(FCallBackLock);
    FOnBufferFilled = Value;
}

void TDSCapture::SetOnBufferFilled2(const TCaptureStreamEvent &Value)
{
    const std::lock_guard Guard(FCallBackLock);
    FOnBufferFilled2 = Value;
}

bool TDSCapture::CreateDirectCapture(TMixerDevice *&Real)
{
    // Looks the chosen device up again in the current list. Real may be used only when the answer
    // is true.
    Real = DirectSoundCaptureDevices().FindDevice(FDevice, true, false);
    if (!Real) {
        SetResult(ErrNoDriver);
        return false;
    }
    SetResult(0);
    return true;
}

quint32 TDSCapture::OpenStream(const TMixerDevice &Real, const WAVEFORMATEX &Format)
{
    return CodeOf(FStream.Open(Real.ID, RecordFormat(Format)));
}

bool TDSCapture::Start(bool WithCallBack)
{
    // Already capturing: the device is not reopened, and at most the timer is started again. This
    // is how delivery resumes after Pause.
    if (FActive) {
        if (WithCallBack) {
            FTimer->SetInterval(FTimerMs);
            FTimer->Start();
        }
        return true;
    }
    TMixerDevice *Real = nullptr;
    bool Result = CreateDirectCapture(Real);
    if (Result) {
        FreeBuffers();
        const qint32 Size = BufferSizeBytes();
        FBuffer.assign(size_t(Size), 0);
        FMonoBuffer.assign(size_t(Size), 0);
        // A size of zero is reported as a bad format before the device is opened. It also keeps
        // the ring from being empty, since CaptureLoop divides by its size.
        const quint32 Code = Size > 0 ? OpenStream(*Real, WaveFormat) : ErrBadFormat;
        SetResult(Code);
        Result = Code == 0;
    }
    if (Result) {
        {
            // The ring and both totals are reset before the thread exists, so sound from an
            // earlier run is not delivered.
            const std::lock_guard Guard(FRingLock);
            FRing.assign(FBuffer.size(), 0);
            FWritten = 0;
            FRead = 0;
        }
        FStopCapture = false;
        // At least one whole block, so that a fragment cannot come out empty.
        const auto Fragment = qint32(std::max<qint64>(
            TWaveFormatTypeHelper::MsToBytes(WaveFormat, FragmentMs), WaveFormat.nBlockAlign));
        FCaptureThread = StartProgramThread("Capture", [this, Fragment] { CaptureLoop(Fragment); });
        if (WithCallBack) {
            FTimer->SetInterval(FTimerMs);
            FTimer->Start();
        }
        FActive = true;
    }
    AddDeviceToError();
    return Result;
}

void TDSCapture::CaptureLoop(qint32 FragmentBytes)
{
    std::vector<unsigned char> Fragment(size_t(FragmentBytes), 0);
    while (!FStopCapture) {
        // The ring's lock is not held while waiting for sound, so readers are not blocked by the
        // device. A failed read ends the thread.
        if (!FStream.Read(Fragment.data(), Fragment.size()))
            return;
        const std::lock_guard Guard(FRingLock);
        const size_t RingSize = FRing.size();
        for (size_t Done = 0; Done < Fragment.size();) {
            // In a ring of 176400 bytes with 175000 written, a fragment of 3528 puts 1400 bytes at
            // the end and the other 2128 at the start. Unread bytes are overwritten without a
            // check; ReadBuffer notices that from the totals.
            const size_t At = size_t(FWritten % RingSize);
            const size_t Part = std::min(Fragment.size() - Done, RingSize - At);
            std::memcpy(FRing.data() + At, Fragment.data() + Done, Part);
            Done += Part;
            FWritten += Part;
        }
    }
}

void TDSCapture::StopCaptureThread()
{
    // The order matters: the flag ends the loop, the join waits for its last read, and only then
    // is the stream closed, because the thread reads from it.
    FStopCapture = true;
    if (FCaptureThread.joinable())
        FCaptureThread.join();
    FStream.Close();
}

void TDSCapture::Stop()
{
    FActive = false;
    if (FTimer)
        FTimer->Stop();
    StopCaptureThread();
}

void TDSCapture::Pause()
{
    // Only delivery stops. The thread keeps filling the ring, so after a long pause just the
    // newest ring's worth of sound is left.
    FTimer->Stop();
}

qint32 TDSCapture::CanReadBytes()
{
    const std::lock_guard Guard(FRingLock);
    if (FRing.empty())
        return 0;
    // The unread total may exceed the ring when the reader falls behind, but no more than the
    // ring's size can still be read.
    return qint32(std::min<quint64>(FWritten - FRead, FRing.size()));
}

// Size counts bytes as recorded. When a single channel is chosen, stereo sound is reduced in place
// and the returned count is half of what was taken from the ring.
qint32 TDSCapture::ReadBuffer(void *Buffer, qint32 Size)
{
    if (!Buffer || Size <= 0)
        return 0;
    qint32 Copied = 0;
    {
        const std::lock_guard Guard(FRingLock);
        const quint64 RingSize = FRing.size();
        // There is no ring before the first successful Start.
        if (RingSize == 0)
            return 0;
        // A reader more than a buffer behind lost the oldest bytes.
        if (FWritten - FRead > RingSize)
            FRead = FWritten - RingSize;
        // Only whole blocks are taken, so a later read starts on a block boundary. With 4-byte
        // blocks and 10 bytes unread, 8 are read and 2 stay.
        const auto Wanted = qint32(TWaveFormatTypeHelper::AlignBytes(
            WaveFormat, qint64(std::min<quint64>(quint64(Size), FWritten - FRead))));
        auto *Target = static_cast<unsigned char *>(Buffer);
        while (Copied < Wanted) {
            const size_t At = size_t(FRead % RingSize);
            const size_t Part = std::min(size_t(Wanted - Copied), size_t(RingSize - At));
            std::memcpy(Target + Copied, FRing.data() + At, Part);
            Copied += qint32(Part);
            FRead += Part;
        }
    }
    if (FChannels != TDSCaptureChannel::ccStereo)
        return ExtractChannel(static_cast<unsigned char *>(Buffer), Copied);
    return Copied;
}

qint32 TDSCapture::ExtractChannel(unsigned char *Buffer, qint32 Size)
{
    // The size of one channel's sample: a 16 bit stereo block of 4 bytes gives 2.
    const int SampleBytes = WaveFormat.nBlockAlign / 2;
    // Sound that is not stereo is passed through unchanged.
    if (WaveFormat.nChannels != 2 || SampleBytes <= 0)
        return Size;
    const int Skip = FChannels == TDSCaptureChannel::ccRight ? SampleBytes : 0;
    std::vector<unsigned char> Mono(size_t(Size / 2));
    qint32 Out = 0;
    // For the right channel of 8 bytes of 16 bit stereo, samples are copied from offsets 2 and 6,
    // giving 4 bytes; the left channel uses offsets 0 and 4.
    for (qint32 In = Skip; In + SampleBytes <= Size; In += 2 * SampleBytes) {
        std::memcpy(Mono.data() + Out, Buffer + In, size_t(SampleBytes));
        Out += SampleBytes;
    }
    if (Out > 0)
        std::memcpy(Buffer, Mono.data(), size_t(Out));
    return Out;
}

void TDSCapture::OnTimer()
{
    // FBuffer receives the bytes, so its size limits what one tick may take.
    const qint32 Available = std::min<qint32>(CanReadBytes(), qint32(FBuffer.size()));
    if (Available <= 0)
        return;
    const qint32 Read = ReadBuffer(FBuffer.data(), Available);
    if (Read > 0)
        PerformCallBack(FBuffer.data(), Read);
}

void TDSCapture::PerformCallBack(void *Buffer, qint32 Size)
{
    TCaptureBufferEvent OnBytes;
    TCaptureStreamEvent OnStream;
    {
        // The callbacks are copied and then called without the lock, so one of them may replace
        // itself or the other.
        const std::lock_guard Guard(FCallBackLock);
        OnBytes = FOnBufferFilled;
        OnStream = FOnBufferFilled2;
    }
    try {
        // Both callbacks share one block: changes made here are seen by the stream callback, and
        // an exception here skips it for this block.
        if (OnBytes)
            OnBytes(Buffer, Size);
        if (OnStream) {
            // The buffer's data can be set only while it is closed, so the failure path below
            // closes it too.
            FTempMemStream.setData(static_cast<const char *>(Buffer), Size);
            FTempMemStream.open(QIODevice::ReadOnly);
            OnStream(FTempMemStream);
            FTempMemStream.close();
            FTempMemStream.setData(QByteArray());
        }
    } catch (...) {
        // A consumer's failure must not end capture.
        FTempMemStream.close();
    }
}

void TDSCapture::FreeBuffers()
{
    FBuffer.clear();
    // Clearing alone would keep the memory reserved; this asks for it to be given back.
    FBuffer.shrink_to_fit();
    FMonoBuffer.clear();
    FMonoBuffer.shrink_to_fit();
}

bool TDSCapture::CheckFormat()
{
    // A running capture is ended before the probe and is not started again afterwards.
    if (FActive)
        Stop();
    TMixerDevice *Real = nullptr;
    if (!CreateDirectCapture(Real))
        return false;
    // The format is tested by really opening the device with a local stream, so FStream is not
    // involved.
    TPulseRecordStream Probe;
    const quint32 Code = CodeOf(Probe.Open(Real->ID, RecordFormat(WaveFormat)));
    SetResult(Code);
    return Code == 0;
}

void TDSCapture::FillSampleRates(QStringList &SampleRateList, int Channels, int BitsPerSample)
{
    // The probing works on WaveFormat itself, so the caller's channels and sample width stay in
    // it, along with the last rate tried.
    WaveFormat.nChannels = quint16(Channels);
    WaveFormat.wBitsPerSample = quint16(BitsPerSample);
    for (const int Rate : SampleRates) {
        // This also updates the derived fields, which covers the channels and sample width
        // assigned directly above.
        SetSamplesPerSec(Rate);
        if (CheckFormat())
            SampleRateList.append(QString::number(Rate));
    }
}

bool TDSCapture::OpenSystemMixer()
{
    // The sound server's own volume control, on its input devices page.
    if (QProcess::startDetached(QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}))
        return true;
    // Reached when the program could not be started; the message comes from the program's text
    // variables instead of the code table.
    const std::lock_guard Guard(FErrorLock);
    FLastError = Hooks::GetVar(QStringLiteral("Error.VolumeControlMissing"));
    return false;
}
