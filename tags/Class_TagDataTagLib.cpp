// The FLAC and APE tags, through TagLib. Fields are read and written by
// name, ignoring case, through the libraries' own field maps: their unified
// property maps rename some APE fields ("YEAR" to "DATE").
//
// TagLib keeps no empty value (adding one is skipped), so setting a field to
// the empty text removes every field of that name, which then reads back empty.
#include "tags/Class_TagDataTags.h"

#include <QFile>

#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/mpegfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfile.h>
#include <taglib/xiphcomment.h>

#include <array>
#include <vector>

using enum TTagValueType;

namespace {

// The alternative field names of each value, read in this order; the first
// one is the name a value is written under.
struct TFieldNames
{
    TTagValueType Value;
    // Names not given are null pointers, and ReadValues stops at the first of them.
    std::array<const char *, 3> Names;
};

constexpr std::array<TFieldNames, TagValueTypeCount> ReadFields{{
    {tvTitle, {"TITLE"}},
    {tvArtist, {"ARTIST"}},
    {tvAlbum, {"ALBUM"}},
    {tvYear, {"YEAR", "DATE"}},
    {tvTrack, {"TRACK", "TRACKNUMBER"}},
    {tvGenre, {"GENRE"}},
    {tvComment, {"COMMENT"}},
    {tvCopyright, {"COPYRIGHT"}},
    {tvFade, {"FADE"}},
    {tvLink, {"WWW", "URL", "Link"}},
    {tvComposer, {"COMPOSER"}},
    {tvEncoder, {"ENCODER"}},
    {tvProducer, {"PUBLISHER"}},
    {tvLyricist, {"LYRICIST"}},
    {tvLanguage, {"LANGUAGE"}},
}};

// Written in this order, each under its own name.
constexpr std::array<std::pair<const char *, TTagValueType>, TagValueTypeCount> WriteFields{{
    {"TITLE", tvTitle},
    {"ARTIST", tvArtist},
    {"ALBUM", tvAlbum},
    {"YEAR", tvYear},
    {"TRACK", tvTrack},
    {"GENRE", tvGenre},
    {"COMMENT", tvComment},
    {"COPYRIGHT", tvCopyright},
    {"FADE", tvFade},
    {"URL", tvLink},
    {"COMPOSER", tvComposer},
    {"ENCODER", tvEncoder},
    {"PUBLISHER", tvProducer},
    {"LYRICIST", tvLyricist},
    {"LANGUAGE", tvLanguage},
}};

QString ToQString(const TagLib::String &Text)
{
    // Both directions go through UTF-8: to8Bit(true) asks for it, and fromStdString expects it.
    return QString::fromStdString(Text.to8Bit(true));
}

TagLib::String ToTagString(const QString &Text)
{
    // The encoding must be named, because TagLib takes a plain std::string as Latin-1 otherwise
    // and letters outside ASCII would be garbled.
    return TagLib::String(Text.toStdString(), TagLib::String::UTF8);
}

// TagLib reports every oddity of a damaged file on the standard error.
class TQuietDebugListener : public TagLib::DebugListener
{
public:
    // The empty body drops the message.
    void printMessage(const TagLib::String &) override {}
};

void SilenceTagLib()
{
    // TagLib keeps just the pointer, so the listener is static and outlives the call. The second
    // static runs the registration once, even when several threads come here first.
    static TQuietDebugListener Listener;
    static const bool Set = (TagLib::setDebugListener(&Listener), true);
    Q_UNUSED(Set);
}

QByteArray FileNameOf(const QString &AFileName)
{
    // The names of files opened through TagLib in this unit are made here, so the listener is in
    // place before TagLib looks at a file.
    SilenceTagLib();
    return QFile::encodeName(AFileName);
}

// Walks the whole map, as its keys may be in another case than Name. The iterator points into the
// caller's map, so Fields must outlive it and it must not be used after its entry is removed.
template <class Map> auto FindIgnoringCase(const Map &Fields, const char *Name)
{
    const TagLib::String Wanted(Name);
    const TagLib::String Upper = Wanted.upper();
    for (auto It = Fields.begin(); It != Fields.end(); ++It)
        if (It->first.upper() == Upper)
            return It;
    return Fields.end();
}

// --- Vorbis comments of FLAC ---------------------------------------------------

TagLib::StringList XiphValues(const TagLib::Ogg::XiphComment &Comment, const char *Name)
{
    const auto &Fields = Comment.fieldListMap();
    const auto It = FindIgnoringCase(Fields, Name);
    return It == Fields.end() ? TagLib::StringList() : It->second;
}

void SetXiphField(TagLib::Ogg::XiphComment &Comment, const char *Name, const QString &Value)
{
    // The old values are copied before the field is removed, since the ones after the first are
    // put back below.
    TagLib::StringList Values = XiphValues(Comment, Name);
    const auto &Fields = Comment.fieldListMap();
    const auto It = FindIgnoringCase(Fields, Name);
    if (It != Fields.end())
        Comment.removeFields(It->first);
    if (Value.isEmpty())
        return;
    Comment.addField(Name, ToTagString(Value), false);
    // The program edits one value per field, so just the first is replaced: with the artists "A"
    // and "B", setting "C" leaves "C" and "B". The last argument, false, adds to the field instead
    // of replacing it.
    for (size_t I = 1; I < Values.size(); ++I)
        Comment.addField(Name, Values[I], false);
}

// --- APE items ------------------------------------------------------------------

TagLib::StringList ApeValues(const TagLib::APE::Tag &Tag, const char *Name)
{
    const auto &Items = Tag.itemListMap();
    const auto It = FindIgnoringCase(Items, Name);
    if (It == Items.end())
        return {};
    const TagLib::APE::Item &Item = It->second;
    // A text item may hold several values. A locator holds a single link, kept as raw bytes in
    // UTF-8; a binary item has no text to show and reads as empty.
    if (Item.type() == TagLib::APE::Item::Text)
        return Item.values();
    if (Item.type() == TagLib::APE::Item::Locator)
        return TagLib::StringList(TagLib::String(Item.binaryData(), TagLib::String::UTF8));
    return {};
}

void SetApeField(TagLib::APE::Tag &Tag, const char *Name, const QString &Value)
{
    const TagLib::StringList Values = ApeValues(Tag, Name);
    const auto &Items = Tag.itemListMap();
    const auto It = FindIgnoringCase(Items, Name);
    // The item is removed under the key found in the tag, which may differ in case from Name. For
    // an empty Value this is the whole work.
    if (It != Items.end())
        Tag.removeItem(It->first);
    if (Value.isEmpty())
        return;
    Tag.addValue(Name, ToTagString(Value), true);
    // As with the FLAC comments, the values after the first are kept. The call above replaces,
    // these calls append.
    for (size_t I = 1; I < Values.size(); ++I)
        Tag.addValue(Name, Values[I], false);
}

// FieldValues returns the values stored under a name, which lets FLAC and APE share this search. A
// value kind found under none of its names is not set, so the tag must have been cleared before,
// as TTag::LoadFromFile does.
template <class Reader> void ReadValues(TTag &Tag, Reader &&FieldValues)
{
    for (const TFieldNames &Field : ReadFields)
        for (const char *Name : Field.Names) {
            if (!Name)
                break;
            const TagLib::StringList Values = FieldValues(Name);
            const QString Text = Values.isEmpty() ? QString() : ToQString(Values.front());
            // A text of blanks counts as missing and the next name is tried: with "YEAR" blank and
            // "DATE" holding "2004", the year is 2004. The text is stored untrimmed.
            if (!Text.trimmed().isEmpty()) {
                Tag.SetStrValue(Field.Value, Text);
                break;
            }
        }
}

// A file TagLib opens only to read an APE tag at an offset the caller found.
class TRawTagLibFile : public TagLib::File
{
public:
    // The base class leaves these methods to its children. They answer with nothing, since the tag
    // is made separately by the caller and this object is never saved.
    explicit TRawTagLibFile(TagLib::FileName Name) : TagLib::File(Name) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

constexpr long ApeFooterSize = 32;
constexpr long ID3v1BlockSize = 128;

// The APE footer of a file whose format TagLib cannot open for it: in the
// last 32 bytes, or in the 32 before an ID3v1 block; -1 when there is none.
long FindApeFooter(TagLib::File &File)
{
    // For a file of 1000 bytes the footer is looked for at 1000 - 32 = 968, then, if "TAG" stands
    // at 872, at 872 - 32 = 840.
    const long Size = File.length();
    // A footer names its tag's size, which must fit in front of it.
    auto FooterAt = [&](long Offset) {
        // A file shorter than a footer gives a negative offset, which must not reach seek.
        if (Offset < 0)
            return false;
        File.seek(Offset);
        const TagLib::ByteVector Footer = File.readBlock(ApeFooterSize);
        if (Footer.size() != ApeFooterSize ||
            !Footer.startsWith(TagLib::APE::Tag::fileIdentifier()))
            return false;
        // The size is stored at byte 12 of the footer, lowest byte first, and includes the footer
        // itself, so less than 32 cannot be right. With the footer at 968 it may be at most 1000,
        // a tag that starts at the first byte.
        const unsigned TagSize = Footer.toUInt(12, false);
        return TagSize >= unsigned(ApeFooterSize) && TagSize <= unsigned(Offset + ApeFooterSize);
    };
    if (FooterAt(Size - ApeFooterSize))
        return Size - ApeFooterSize;
    // Below 128 + 32 = 160 bytes there is no room for a footer in front of an ID3v1 block.
    if (Size >= ID3v1BlockSize + ApeFooterSize) {
        File.seek(Size - ID3v1BlockSize);
        if (File.readBlock(3) == TagLib::ByteVector("TAG") &&
            FooterAt(Size - ID3v1BlockSize - ApeFooterSize))
            return Size - ID3v1BlockSize - ApeFooterSize;
    }
    return -1;
}

bool HasExt(const QString &AFileName, const char *Ext)
{
    return AFileName.endsWith(QLatin1String(Ext), Qt::CaseInsensitive);
}

} // namespace

// --- FLAC -------------------------------------------------------------------------

TTagFlac::TTagFlac()
{
    SetupFormat(TTagType::tagFlac, false);
}

bool TTagFlac::LoadTag(const QString &AFileName)
{
    // The second argument tells TagLib not to read the audio properties, which are not needed for
    // the tags.
    TagLib::FLAC::File File(FileNameOf(AFileName).constData(), false);
    if (!File.isValid())
        return false;
    // With false no comment block is made for a file that has none. Such a file still counts as
    // having this tag, with empty values.
    if (TagLib::Ogg::XiphComment *Comment = File.xiphComment(false))
        ReadValues(*this, [&](const char *Name) { return XiphValues(*Comment, Name); });
    return true;
}

void TTagFlac::SaveToFile(const QString &AFileName)
{
    EditCopy(AFileName, QStringLiteral("Tag.Error.SaveFailed"), [&](const QString &Copy) {
        TagLib::FLAC::File File(FileNameOf(Copy).constData(), false);
        // TagLib opens a file it may not write as read-only instead of failing, so this is asked
        // before the edit. False makes EditCopy raise the error named by its key.
        if (!File.isValid() || File.readOnly())
            return false;
        // With true the comment block is made when the file has none, so the pointer can be used
        // without a test.
        TagLib::Ogg::XiphComment &Comment = *File.xiphComment(true);
        for (const auto &[Field, Value] : WriteFields)
            SetXiphField(Comment, Field, GetStrValue(Value));
        return File.save();
    });
}

void TTagFlac::RemoveFromFile(const QString &AFileName)
{
    {
        // This first look avoids copying and rewriting a file that would not change. The inner
        // block closes the file before EditCopy works on it.
        TagLib::FLAC::File File(FileNameOf(AFileName).constData(), false);
        // Nothing to remove from a file that is no FLAC file or has no comments.
        if (!File.isValid() || !File.hasXiphComment() || File.xiphComment()->fieldCount() == 0)
            return;
    }
    EditCopy(AFileName, QStringLiteral("Tag.Error.RemoveFailed"), [](const QString &Copy) {
        TagLib::FLAC::File File(FileNameOf(Copy).constData(), false);
        if (!File.isValid() || File.readOnly())
            return false;
        // The fields are removed but the block itself stays; a block without fields is what the
        // test above takes as nothing to remove.
        File.xiphComment(true)->removeAllFields();
        return File.save();
    });
}

// --- APE ----------------------------------------------------------------------------

TTagAPE::TTagAPE()
{
    SetupFormat(TTagType::tagAPE, false);
}

bool TTagAPE::LoadTag(const QString &AFileName)
{
    const QByteArray Name = FileNameOf(AFileName);
    // Returns true so that it can end the chains of conditions below: the tag exists once it was
    // found, even if none of its fields is known here.
    auto ReadFrom = [&](const TagLib::APE::Tag &Tag) {
        ReadValues(*this, [&](const char *Field) { return ApeValues(Tag, Field); });
        return true;
    };
    // The extension decides how the tag is found, as TagLib has a class for APE tags in MPEG files
    // but none for those in ".wav" files. Names with other extensions are opened as APE audio
    // files.
    if (HasExt(AFileName, ".mp3")) {
        TagLib::MPEG::File File(Name.constData(), false);
        return File.isValid() && File.hasAPETag() && ReadFrom(*File.APETag());
    }
    if (HasExt(AFileName, ".wav")) {
        TRawTagLibFile File(Name.constData());
        if (!File.isOpen())
            return false;
        const long Footer = FindApeFooter(File);
        if (Footer < 0)
            return false;
        // The tag reads its items through File from the footer position, so File must stay open
        // until they are taken.
        const TagLib::APE::Tag Tag(&File, Footer);
        return ReadFrom(Tag);
    }
    TagLib::APE::File File(Name.constData(), false);
    return File.isValid() && File.hasAPETag() && ReadFrom(*File.APETag());
}

void TTagAPE::SaveToFile(const QString &AFileName)
{
    EditCopy(AFileName, QStringLiteral("Tag.Error.SaveFailed"), [&](const QString &Copy) {
        TagLib::APE::File File(FileNameOf(Copy).constData(), false);
        if (!File.isValid() || File.readOnly())
            return false;
        // With true the APE tag is made when the file has none.
        TagLib::APE::Tag &Tag = *File.APETag(true);
        for (const auto &[Field, Value] : WriteFields)
            SetApeField(Tag, Field, GetStrValue(Value));
        return File.save();
    });
}

void TTagAPE::RemoveFromFile(const QString &AFileName)
{
    {
        TagLib::APE::File File(FileNameOf(AFileName).constData(), false);
        if (!File.isValid() || !File.hasAPETag())
            return;
    }
    EditCopy(AFileName, QStringLiteral("Tag.Error.RemoveFailed"), [](const QString &Copy) {
        TagLib::APE::File File(FileNameOf(Copy).constData(), false);
        if (!File.isValid() || File.readOnly())
            return false;
        // Just the APE tag is stripped; an ID3v1 block in the same file stays.
        File.strip(TagLib::APE::File::APE);
        return File.save();
    });
}
