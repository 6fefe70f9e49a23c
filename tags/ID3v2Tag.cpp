/*
 * Reads an ID3v2 tag from the start of a stream into a list of frames, then finds, changes, adds
 * and removes values in that list. Reading takes the header first, then the body as one block,
 * then frame after frame until the identifiers stop. The value accessors turn a TFrameIDs into the
 * identifier of the current major version and search Frames with it, so fVersion must be right
 * before a value is touched. The value setters share one pattern: an empty value, a zero or a null
 * stream deletes the frame found, and other values update it or append a new one.
 */
#include "tags/ID3v2Tag.h"

#include "core/Exception.h"
#include "core/TextEncoding.h"
#include "core/Type_Functions.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

// The 2.4 footer has the same length, so this constant is added a second time where a footer is
// present.
constexpr qint64 HeaderSize = 10;
constexpr quint8 FlagUnsynch = 0x80;
constexpr quint8 FlagSecond = 0x40; // compression in 2.2, extended header later
constexpr quint8 FlagExperimental = 0x20;
constexpr quint8 FlagFooter = 0x10;

// Only "*" is a wildcard here. An empty Wanted matches nothing but an empty Actual, which is how
// callers ask for the entry without a description.
bool AnyOrEqual(const QString &Wanted, const QString &Actual)
{
    return Wanted == QLatin1String("*") || Wanted == Actual;
}

// Unlike in AnyOrEqual(), an empty code accepts any language too. The comparison is by byte, so
// "ENG" does not match "eng".
bool LanguageMatches(const QByteArray &Wanted, const QByteArray &Actual)
{
    return Wanted.isEmpty() || Wanted == "*" || Wanted == Actual;
}

} // namespace

TID3v2Tag::TID3v2Tag() = default;

// Leaves fFilename and the frame settings (code page, automatic correction, Unicode) alone.
// ReadFromFile() relies on this: it stores the name before ReadFromStream() clears a second time.
void TID3v2Tag::Clear()
{
    // Destroys the frames, so frame pointers handed out earlier are dangling from here on.
    Frames.clear();
    fVersion = TID3Version{};
    fTagSize = fDataSize = fPaddingSize = 0;
    fExists = false;
    fUsePadding = true;
    fFlgUnsynch = fFlgCompression = fFlgExtended = false;
    fFlgExperimental = fFlgFooterPresent = fFlgUnknown = false;
    fUseClusteredPadding = true;
}

// ---------------------------------------------------------------------------
// Reading

TMP3Error TID3v2Tag::ReadHeader(QIODevice &Stream)
{
    // The tag is looked for at offset 0 only, wherever the caller left the stream. Afterwards the
    // position is 10, where ReadFromStream() goes on with the body.
    if (!Stream.seek(0))
        return TMP3Error::MP3ERR_SRead;
    const QByteArray header = Stream.read(HeaderSize);
    // The header.at() calls below need all ten bytes. A shorter stream that begins with "ID3"
    // counts as a cut-off tag, any other as having none.
    if (header.size() < HeaderSize)
        return header.startsWith("ID3") ? TMP3Error::MP3ERR_SRead : TMP3Error::ID3ERR_NoTag;
    if (!header.startsWith("ID3"))
        return TMP3Error::ID3ERR_NoTag;
    const quint8 major = static_cast<quint8>(header.at(3));
    // Tested before a field is set, so a tag of another version leaves fExists false and fVersion
    // at its default.
    if (major < 2 || major > 4)
        return TMP3Error::ID3ERR_Invalid_Header;
    fExists = true;
    fVersion = {major, static_cast<quint8>(header.at(4))};
    const quint8 flags = static_cast<quint8>(header.at(5));
    fFlgUnsynch = flags & FlagUnsynch;
    // Bit 0x40 changes its meaning with the version, so it can set one of these two fields but
    // never both.
    fFlgCompression = major == 2 && (flags & FlagSecond);
    fFlgExtended = major > 2 && (flags & FlagSecond);
    fFlgExperimental = major > 2 && (flags & FlagExperimental);
    fFlgFooterPresent = major == 4 && (flags & FlagFooter);
    // The mask holds the bits without a meaning in that version: 2.2 knows two flags, which leaves
    // 0x3F, 2.3 knows three (0x1F) and 2.4 four (0x0F).
    fFlgUnknown = (flags & (major == 2 ? 0x3F : (major == 3 ? 0x1F : 0x0F))) != 0;
    // Each of the four size bytes carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257. The stored
    // size leaves out header and footer, so fTagSize becomes 267, or 277 with a footer.
    const quint32 size = SyncSafeToInt(reinterpret_cast<const uchar *>(header.constData()) + 6);
    fTagSize = size + HeaderSize + (fFlgFooterPresent ? HeaderSize : 0);
    // Compression is reported after the fields are filled: the caller can still ask for version
    // and size, but no frame is read.
    return fFlgCompression ? TMP3Error::ID3ERR_Compression : TMP3Error::MP3ERR_None;
}

TMP3Error TID3v2Tag::ReadFromStream(QIODevice &Stream)
{
    Clear();
    return Mp3Guarded([&] {
        const TMP3Error header = ReadHeader(Stream);
        if (header != TMP3Error::MP3ERR_None)
            return header;
        // The body is read in one piece and never beyond the end of the
        // stream, whatever size the header claims.
        const qint64 claimed = fTagSize - HeaderSize - (fFlgFooterPresent ? HeaderSize : 0);
        // Not negative, because ReadHeader() has already taken ten bytes. If the header claims
        // 5000 and the stream has 3010 bytes, available and wanted are both 3000.
        const qint64 available = Stream.isSequential() ? claimed : Stream.size() - HeaderSize;
        const qint64 wanted = std::min(claimed, available);
        QByteArray body = Stream.read(wanted);
        if (body.size() < wanted)
            return TMP3Error::MP3ERR_SRead;
        // Up to 2.3 unsynchronisation covers the whole body and must be undone before a frame size
        // is read. In 2.4 it applies to single frames, so the body is passed on as it is.
        if (fFlgUnsynch && fVersion.Major < 4)
            body = RemoveUnsynchronisation(body);
        const TMP3Error frames = ReadFrames(body);
        // The frames of a body cut short are still read and kept; the error only reports that the
        // rest is missing. A failed read therefore does not mean an empty list.
        return frames == TMP3Error::MP3ERR_None && wanted < claimed ? TMP3Error::MP3ERR_SRead
                                                                    : frames;
    });
}

// Expects the version and flags set by ReadHeader(). Stops at the end of the body, at the first
// bytes that are no identifier, or at a read error.
TMP3Error TID3v2Tag::ReadFrames(const QByteArray &Body)
{
    // Clear() has set this to true. From here on it tells whether the tag being read has padding.
    fUsePadding = false;
    qint64 start = 0;
    if (fFlgExtended) {
        // No extended header is shorter than six bytes, and the test also covers the four size
        // bytes read next.
        if (Body.size() < 6)
            return TMP3Error::MP3ERR_SRead;
        const auto *size = reinterpret_cast<const uchar *>(Body.constData());
        // The 2.4 size counts the whole extended header, the 2.3 size leaves out its own four
        // bytes: a 6 gives start 6 in 2.4 and 10 in 2.3. The cast to qint64 keeps a first byte of
        // 0x80 or more from making the result negative.
        start = fVersion.Major == 4
                    ? qint64(SyncSafeToInt(size))
                    : 4 + ((qint64(size[0]) << 24) | (size[1] << 16) | (size[2] << 8) | size[3]);
        if (start > Body.size())
            return TMP3Error::MP3ERR_SRead;
    }
    const quint8 major = fVersion.Major;
    const qint64 idLength = major == 2 ? 3 : 4;
    QBuffer buffer;
    buffer.setData(Body);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(start);
    try {
        while (buffer.pos() < Body.size()) {
            const QByteArray id = buffer.read(idLength);
            if (!ValidFrameIdentifier(id, major)) {
                // The tested bytes are already consumed and belong to the padding. In a 1000-byte
                // body of a 2.3 tag with the test at 900, the position is 904 and the padding 1000
                // - (904 - 4) = 100. Near the end fewer bytes may have been read, hence id.size()
                // and not idLength.
                fPaddingSize = static_cast<quint32>(Body.size() - (buffer.pos() - id.size()));
                fUsePadding = true;
                break;
            }
            auto frame = std::make_unique<TID3v2Frame>(id, major);
            frame->ReadFromStream(buffer, Body.size() - buffer.pos());
            // AppendFrame() hands over the same settings; a further one has to be added in both
            // places.
            frame->SetAlwaysWriteUnicode(fAlwaysWriteUnicode);
            frame->SetAutoCorrectCodepage(fAutoCorrectCodepage);
            frame->SetCharCode(fCharCode);
            // Stored only once it is read completely, so a frame that raises an error is dropped
            // while those before it stay.
            Frames.push_back(std::move(frame));
        }
    } catch (const EReadError &) {
        return TMP3Error::MP3ERR_SRead;
    }
    return TMP3Error::MP3ERR_None;
}

TMP3Error TID3v2Tag::ReadFromFile(const QString &Filename)
{
    // Comes before the checks, so a missing or unreadable file leaves an empty tag and not the
    // frames of the previous one.
    Clear();
    if (!QFile::exists(Filename))
        return TMP3Error::MP3ERR_NoFile;
    fFilename = Filename;
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly))
        return TMP3Error::MP3ERR_FOpenR;
    return ReadFromStream(file);
}

// ---------------------------------------------------------------------------
// Frames

QByteArray TID3v2Tag::Identifier(TFrameIDs ID) const
{
    return ID3v2FrameIdentifier(ID, fVersion.Major);
}

// The first match in tag order wins. Kinds that may occur several times are searched through
// FramesOf() instead.
TID3v2Frame *TID3v2Tag::FindFrame(const QByteArray &Identifier) const
{
    for (const auto &frame : Frames)
        if (frame->FrameIDString() == Identifier)
            return frame.get();
    return nullptr;
}

TID3v2FrameList TID3v2Tag::FramesOf(TFrameIDs ID) const
{
    const QByteArray id = Identifier(ID);
    TID3v2FrameList list;
    for (const auto &frame : Frames)
        if (frame->FrameIDString() == id)
            list.push_back(frame.get());
    return list;
}

// The frame lives behind a unique_ptr, so the pointer stays valid while Frames grows. Duplicates
// are not checked; the setters search before they call this.
TID3v2Frame *TID3v2Tag::AppendFrame(const QByteArray &Identifier)
{
    auto frame = std::make_unique<TID3v2Frame>(Identifier, fVersion.Major);
    frame->SetAlwaysWriteUnicode(fAlwaysWriteUnicode);
    frame->SetAutoCorrectCodepage(fAutoCorrectCodepage);
    frame->SetCharCode(fCharCode);
    Frames.push_back(std::move(frame));
    return Frames.back().get();
}

TID3v2Frame *TID3v2Tag::AddFrame(TFrameIDs aID)
{
    return AppendFrame(Identifier(aID));
}

void TID3v2Tag::DeleteFrame(TID3v2Frame *aFrame)
{
    // Compares addresses, so null or a pointer not in the list deletes nothing. A frame that is
    // found is destroyed, and the caller's pointer with it becomes useless.
    std::erase_if(Frames, [aFrame](const auto &frame) { return frame.get() == aFrame; });
}

void TID3v2Tag::SetCharCode(const TCodePage &Value)
{
    fCharCode = Value;
    // New frames get the value when they are created; those already held have to be told here.
    for (const auto &frame : Frames)
        frame->SetCharCode(Value);
}

void TID3v2Tag::SetAutoCorrectCodepage(bool Value)
{
    fAutoCorrectCodepage = Value;
    for (const auto &frame : Frames)
        frame->SetAutoCorrectCodepage(Value);
}

// ---------------------------------------------------------------------------
// Texts and URLs

QString TID3v2Tag::GetText(TFrameIDs FrameID) const
{
    const TID3v2Frame *frame = FindFrame(Identifier(FrameID));
    return frame ? frame->GetText() : QString();
}

void TID3v2Tag::SetText(TFrameIDs FrameID, const QString &Value)
{
    const QByteArray id = Identifier(FrameID);
    // Lets only text identifiers of the current version through. Any other call leaves the tag
    // unchanged, without a sign to the caller.
    if (id.size() <= 2 || !id.startsWith('T') || !ValidFrameIdentifier(id, fVersion.Major))
        return;
    TID3v2Frame *frame = FindFrame(id);
    // An empty value without a frame passes all branches, so no empty frame is created.
    if (frame && Value.isEmpty())
        DeleteFrame(frame);
    else if (frame)
        frame->SetText(Value);
    else if (!Value.isEmpty())
        AppendFrame(id)->SetText(Value);
}

QByteArray TID3v2Tag::GetURL(TFrameIDs FrameID) const
{
    const TID3v2Frame *frame = FindFrame(Identifier(FrameID));
    return frame ? frame->GetURL() : QByteArray();
}

void TID3v2Tag::SetURL(TFrameIDs FrameID, const QByteArray &Value)
{
    const QByteArray id = Identifier(FrameID);
    // The first letter is not tested as in SetText(), so it is up to the caller to name a URL
    // frame.
    if (!ValidFrameIdentifier(id, fVersion.Major))
        return;
    TID3v2Frame *frame = FindFrame(id);
    if (frame && Value.isEmpty())
        DeleteFrame(frame);
    else if (frame)
        frame->SetURL(Value);
    else if (!Value.isEmpty())
        AppendFrame(id)->SetURL(Value);
}

namespace {

// Version 2.4 may name a genre by its bare number ("13").
int BareGenreNumber(const QString &Text, quint8 Major)
{
    // With at most three digits, toInt() below cannot overflow.
    if (Major < 4 || Text.isEmpty() || Text.size() > 3)
        return -1;
    // toInt() alone would also accept a sign or surrounding blanks, so each character must be an
    // ASCII digit.
    for (const QChar c : Text)
        if (c < u'0' || c > u'9')
            return -1;
    const int number = Text.toInt();
    return number < ID3GenreCount ? number : -1;
}

} // namespace

QString TID3v2Tag::Genre() const
{
    const QString text = GetText(TFrameIDs::IDv2_GENRE);
    if (const int bare = BareGenreNumber(text, fVersion.Major); bare >= 0)
        return ID3GenreName(bare);
    // In "(17)Rock" the 17 decides and the text behind it is ignored. Without a complete pair of
    // brackets the stored text is the answer.
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        return text;
    bool ok = false;
    int number = text.mid(open + 1, close - open - 1).toInt(&ok);
    // Text that is no number becomes 255. The mask turns a negative number such as -1 into 255 as
    // well, so ID3GenreName() never gets one below 0.
    number = (ok ? number : 255) & 0xFF;
    return number < ID3GenreCount ? ID3GenreName(number) : text;
}

void TID3v2Tag::SetGenre(const QString &Value)
{
    // The name a bare number shows, handed back unchanged, keeps the number.
    const QString stored = GetText(TFrameIDs::IDv2_GENRE);
    const int bare = BareGenreNumber(stored, fVersion.Major);
    if (bare >= 0 && Value == ID3GenreName(bare))
        return;
    const int index = ID3GenreIndex(Value);
    // "Rock", number 17 in the ID3 genre list, is stored as "(17)Rock", which Genre() resolves by
    // its number. A name without an index is stored bare.
    SetText(TFrameIDs::IDv2_GENRE, index < 0 ? Value : QStringLiteral("(%1)").arg(index) + Value);
}

// A value that is no year and differs from the stored text removes the frame; this includes an
// empty one.
void TID3v2Tag::SetYear(const QString &Value)
{
    const QString trimmed = Value.trimmed();
    // Text that is no number gives 0, which lies outside the range tested next.
    const int year = trimmed.toInt();
    if (year >= 1 && year <= 9999) {
        // Years are stored with at least four digits: "87" becomes "0087".
        SetText(TFrameIDs::IDv2_YEAR, trimmed.rightJustified(4, QLatin1Char('0')));
        return;
    }
    // A full date ("2019-05-01" in a 2.4 tag) is no year number; handed back
    // unchanged, as a save of every value does, it stays.
    if (Value != Year())
        SetText(TFrameIDs::IDv2_YEAR, QString());
}

QString TID3v2Tag::Link() const
{
    // The empty description is matched exactly, so a URL frame that has a description is not taken
    // for the link.
    return DecodeCodePage(GetUserDefinedURL(QString()), 0);
}

void TID3v2Tag::SetLink(const QString &Value)
{
    SetUserDefinedURL(QString(), EncodeCodePage(Value, 0));
}

// ---------------------------------------------------------------------------
// Comments, lyrics, user-defined URLs

TID3v2Frame *TID3v2Tag::FindCommentLike(TFrameIDs ID, const QByteArray &Language,
                                        const QString &Description) const
{
    // The frame fills in its own language and description for the comparison; the text it returns
    // is not needed here.
    for (TID3v2Frame *frame : FramesOf(ID)) {
        QByteArray language;
        QString description;
        frame->GetCommentsLyrics(language, description);
        if (LanguageMatches(Language, language) && AnyOrEqual(Description, description))
            return frame;
    }
    return nullptr;
}

void TID3v2Tag::SetCommentLike(TFrameIDs ID, const QByteArray &Language, const QString &Description,
                               const QString &Value)
{
    // An empty language is a wildcard in a lookup but not here: like any code that is not three
    // bytes long, it becomes "eng" before the search.
    const QByteArray language = Language != "*" && Language.size() != 3 ? "eng" : Language;
    TID3v2Frame *frame = FindCommentLike(ID, language, Description);
    if (frame && Value.isEmpty()) {
        DeleteFrame(frame);
        return;
    }
    if (!frame && Value.isEmpty())
        return;
    QString description = Description;
    if (frame && Description == QLatin1String("*")) {
        // The wildcard picks a frame; it is no description to store.
        QByteArray own;
        frame->GetCommentsLyrics(own, description);
    } else if (Description == QLatin1String("*")) {
        // There is no frame whose description could be kept, so the new one starts without any.
        description.clear();
    }
    // Appended only after the early returns, so no path leaves an unfilled frame behind.
    if (!frame)
        frame = AppendFrame(Identifier(ID));
    frame->SetCommentsLyrics(language, description, Value);
}

QString TID3v2Tag::GetExtendedComment(const QByteArray &Language, const QString &Description) const
{
    QByteArray language;
    QString description;
    const TID3v2Frame *frame = FindCommentLike(TFrameIDs::IDv2_COMMENT, Language, Description);
    return frame ? frame->GetCommentsLyrics(language, description) : QString();
}

void TID3v2Tag::SetExtendedComment(const QByteArray &Language, const QString &Description,
                                   const QString &Value)
{
    SetCommentLike(TFrameIDs::IDv2_COMMENT, Language, Description, Value);
}

QString TID3v2Tag::GetLyrics(const QByteArray &Language, const QString &Description) const
{
    QByteArray language;
    QString description;
    const TID3v2Frame *frame = FindCommentLike(TFrameIDs::IDv2_LYRICS, Language, Description);
    return frame ? frame->GetCommentsLyrics(language, description) : QString();
}

void TID3v2Tag::SetLyrics(const QByteArray &Language, const QString &Description,
                          const QString &Value)
{
    SetCommentLike(TFrameIDs::IDv2_LYRICS, Language, Description, Value);
}

// Has no wildcard, unlike FindCommentLike() and FindPicture(): "*" is compared as an ordinary
// description.
TID3v2Frame *TID3v2Tag::FindUserDefinedURL(const QString &Description) const
{
    for (TID3v2Frame *frame : FramesOf(TFrameIDs::IDv2_USERDEFINEDURL)) {
        QString description;
        frame->GetUserdefinedURL(description);
        if (description == Description)
            return frame;
    }
    return nullptr;
}

QByteArray TID3v2Tag::GetUserDefinedURL(const QString &Description) const
{
    QString description;
    const TID3v2Frame *frame = FindUserDefinedURL(Description);
    return frame ? frame->GetUserdefinedURL(description) : QByteArray();
}

void TID3v2Tag::SetUserDefinedURL(const QString &Description, const QByteArray &Value)
{
    TID3v2Frame *frame = FindUserDefinedURL(Description);
    if (frame && Value.isEmpty())
        DeleteFrame(frame);
    else if (frame)
        frame->SetUserdefinedURL(Description, Value);
    else if (!Value.isEmpty())
        AppendFrame(Identifier(TFrameIDs::IDv2_USERDEFINEDURL))
            ->SetUserdefinedURL(Description, Value);
}

// ---------------------------------------------------------------------------
// Pictures

namespace {

struct TPictureInfo
{
    QByteArray Mime;
    quint8 Type = 0;
    QString Description;
};

// The frame wants a device to write to in any case. Without Into the image goes to a buffer that
// is gone on return.
TPictureInfo PictureInfo(const TID3v2Frame &Frame, QIODevice *Into = nullptr)
{
    TPictureInfo info;
    QBuffer discard;
    discard.open(QIODevice::WriteOnly);
    Frame.GetPicture(info.Mime, info.Type, info.Description, Into ? *Into : discard);
    return info;
}

} // namespace

TID3v2Frame *TID3v2Tag::FindPicture(const QString &Description) const
{
    // Each frame tried writes its image to a throwaway buffer just to give its description, so
    // large pictures make the search slower.
    for (TID3v2Frame *frame : FramesOf(TFrameIDs::IDv2_PICTURE))
        if (AnyOrEqual(Description, PictureInfo(*frame).Description))
            return frame;
    return nullptr;
}

QByteArray TID3v2Tag::GetPicture(QIODevice &Stream, const QString &Description) const
{
    // Searching first keeps the images of frames that do not match out of Stream.
    const TID3v2Frame *frame = FindPicture(Description);
    return frame ? PictureInfo(*frame, &Stream).Mime : QByteArray();
}

// An empty Stream on an existing picture means: keep the image and change its details. PicType has
// no wildcard and is stored as given.
void TID3v2Tag::SetPicture(const QByteArray &MimeTyp, quint8 PicType, const QString &Description,
                           QIODevice *Stream)
{
    TID3v2Frame *frame = FindPicture(Description);
    if (frame && !Stream) {
        DeleteFrame(frame);
        return;
    }
    if (!Stream)
        return;
    QByteArray mime = MimeTyp;
    QString description = Description;
    if (frame) {
        const bool empty = Stream->size() == 0;
        if (empty || mime == "*" || description == QLatin1String("*")) {
            // Has to happen before the frame is overwritten. If Stream is empty, the stored image
            // is copied into it and written back below, so Stream must be writable as well as
            // readable.
            const TPictureInfo own = PictureInfo(*frame, empty ? Stream : nullptr);
            if (mime == "*")
                mime = own.Mime;
            if (description == QLatin1String("*"))
                description = own.Description;
        }
    } else {
        if (Stream->size() == 0)
            return;
        if (description == QLatin1String("*"))
            description.clear();
        if (mime == "*")
            mime = "image/jpeg";
        frame = AppendFrame(Identifier(TFrameIDs::IDv2_PICTURE));
    }
    // Copying the old image leaves the position at its end, and a caller may have left it
    // anywhere.
    Stream->seek(0);
    frame->SetPicture(mime, PicType, description, *Stream);
}

// ---------------------------------------------------------------------------
// Rating and play counter

TID3v2Frame *TID3v2Tag::FindPopularimeter(const QByteArray &EMail) const
{
    for (TID3v2Frame *frame : FramesOf(TFrameIDs::IDv2_RATING)) {
        QByteArray email;
        // Called for the e-mail it fills in. An empty EMail matches only a frame whose own e-mail
        // is empty.
        frame->GetRating(email);
        if (EMail == "*" || EMail == email)
            return frame;
    }
    return nullptr;
}

quint8 TID3v2Tag::GetRating(const QByteArray &aEMail) const
{
    QByteArray email;
    const TID3v2Frame *frame = FindPopularimeter(aEMail);
    return frame ? frame->GetRating(email) : 0;
}

quint32 TID3v2Tag::GetPersonalPlayCounter(const QByteArray &aEMail) const
{
    QByteArray email;
    const TID3v2Frame *frame = FindPopularimeter(aEMail);
    return frame ? frame->GetPersonalPlayCounter(email) : 0;
}

void TID3v2Tag::SetRating(const QByteArray &aEMail, quint8 Value)
{
    TID3v2Frame *frame = FindPopularimeter(aEMail);
    // Rating and play counter share one frame, so a rating of 0 takes the counter away too.
    if (Value == 0) {
        if (frame)
            DeleteFrame(frame);
        return;
    }
    // The default e-mail matters only for a new frame; an existing one found by "*" replaces it
    // with its own just below.
    QByteArray email = aEMail == "*" ? QByteArray(ID3DefaultRatingEMail) : aEMail;
    if (frame && aEMail == "*")
        frame->GetRating(email); // the wildcard keeps the frame's own e-mail
    else if (!frame)
        frame = AppendFrame(Identifier(TFrameIDs::IDv2_RATING));
    frame->SetRating(email, Value);
}

void TID3v2Tag::SetPersonalPlayCounter(const QByteArray &aEMail, quint32 Value)
{
    TID3v2Frame *frame = FindPopularimeter(aEMail);
    // As in SetRating(), the whole frame goes, here together with the rating.
    if (Value == 0) {
        if (frame)
            DeleteFrame(frame);
        return;
    }
    QByteArray email = aEMail == "*" ? QByteArray(ID3DefaultRatingEMail) : aEMail;
    if (frame && aEMail == "*")
        frame->GetPersonalPlayCounter(email); // the wildcard keeps the frame's own e-mail
    else if (!frame)
        frame = AppendFrame(Identifier(TFrameIDs::IDv2_RATING));
    frame->SetPersonalPlayCounter(email, Value);
}

// ---------------------------------------------------------------------------
// Frame lists

namespace {

template <typename TPredicate>
TID3v2FrameList Select(const std::vector<std::unique_ptr<TID3v2Frame>> &Frames,
                       TPredicate Predicate)
{
    TID3v2FrameList list;
    for (const auto &frame : Frames)
        if (Predicate(*frame))
            list.push_back(frame.get());
    return list;
}

} // namespace

TID3v2FrameList TID3v2Tag::GetAllFrames() const
{
    return Select(Frames, [](const TID3v2Frame &) { return true; });
}

TID3v2FrameList TID3v2Tag::GetAllTextFrames() const
{
    // Goes by the first letter, so user-defined text frames ("TXXX") are included.
    return Select(Frames, [](const TID3v2Frame &f) { return f.FrameIDString().startsWith('T'); });
}

TID3v2FrameList TID3v2Tag::GetAllCommentFrames() const
{
    return FramesOf(TFrameIDs::IDv2_COMMENT);
}

TID3v2FrameList TID3v2Tag::GetAllLyricFrames() const
{
    return FramesOf(TFrameIDs::IDv2_LYRICS);
}

TID3v2FrameList TID3v2Tag::GetAllUserDefinedURLFrames() const
{
    return FramesOf(TFrameIDs::IDv2_USERDEFINEDURL);
}

TID3v2FrameList TID3v2Tag::GetAllPictureFrames() const
{
    return FramesOf(TFrameIDs::IDv2_PICTURE);
}

TID3v2FrameList TID3v2Tag::GetAllPopularimeterFrames() const
{
    return FramesOf(TFrameIDs::IDv2_RATING);
}

TID3v2FrameList TID3v2Tag::GetAllURLFrames() const
{
    return Select(Frames, [](const TID3v2Frame &f) {
        // Asks the frame for its type and does not look at the identifier, unlike the text list.
        return f.FrameType() == TID3v2FrameTypes::FT_URLFrame;
    });
}

namespace {

// Walks the enum by number with both bounds included, so the order of TFrameIDs decides what is
// offered: an entry inserted between From and To joins the list.
TFrameIDList Allowed(const TID3v2Tag &Tag, TFrameIDs From, TFrameIDs To, quint8 Major)
{
    TFrameIDList list;
    for (int id = static_cast<int>(From); id <= static_cast<int>(To); ++id) {
        const QByteArray identifier = ID3v2FrameIdentifier(static_cast<TFrameIDs>(id), Major);
        const TID3v2FrameList frames = Tag.GetAllFrames();
        const bool held = std::any_of(frames.begin(), frames.end(), [&](TID3v2Frame *f) {
            return f->FrameIDString() == identifier;
        });
        // A leading '-' marks a frame the version does not have. Frames already in the tag are
        // left out because the list offers kinds to add.
        if (!identifier.startsWith('-') && !held)
            list.push_back(static_cast<TFrameIDs>(id));
    }
    return list;
}

} // namespace

TFrameIDList TID3v2Tag::GetAllowedTextFrames() const
{
    return Allowed(*this, TFrameIDs::IDv2_ARTIST, TFrameIDs::IDv2_SETSUBTITLE, fVersion.Major);
}

TFrameIDList TID3v2Tag::GetAllowedURLFrames() const
{
    return Allowed(*this, TFrameIDs::IDv2_AUDIOFILEURL, TFrameIDs::IDv2_PAYMENTURL, fVersion.Major);
}

bool TID3v2Tag::ValidNewCommentFrame(const QByteArray &Language, const QString &Description) const
{
    // Wildcards count as in a lookup: with "*" for both, the answer is true only while the tag has
    // no comment at all.
    return !FindCommentLike(TFrameIDs::IDv2_COMMENT, Language, Description);
}

bool TID3v2Tag::ValidNewLyricFrame(const QByteArray &Language, const QString &Description) const
{
    return !FindCommentLike(TFrameIDs::IDv2_LYRICS, Language, Description);
}

bool TID3v2Tag::ValidNewPictureFrame(const QString &Description) const
{
    return !FindPicture(Description);
}

bool TID3v2Tag::ValidNewUserDefUrlFrame(const QString &Description) const
{
    return !FindUserDefinedURL(Description);
}

bool TID3v2Tag::ValidNewPopularimeterFrame(const QByteArray &EMail) const
{
    return !FindPopularimeter(EMail);
}
