// The tags the program reads with its own readers: ID3v1, ID3v2, Ogg Vorbis
// comments, WMA content descriptions and the Digiton sidecar.
#include "tags/Class_TagDataTags.h"

#include "audio/OggVorbis.h"
#include "audio/WMAfile.h"
#include "core/FileRewrite.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "tags/ID3v2Tag.h"
#include "tags/Mp3FileUtils.h"
#include "tags/WavID3Chunk.h"

#include <array>
#include <utility>

using enum TTagValueType;

// The text behind Key gets two arguments, the caption of the format and the file name, in that
// order.
void TTag::RaiseFileError(const QString &Key, const QString &AFileName) const
{
    throw Exception(Hooks::GetVarFormat(Key, {TTagTypeHelper::ToCaption(FTagType), AFileName}));
}

// Edit changes the copy it is given and reports success. Its failure is raised with the text of
// Key and the name of the real file, since the name of the copy would mean nothing to the user; a
// failure of the rewriting itself is raised as "CantWriteFile" with its reason.
void TTag::EditCopy(const QString &AFileName, const QString &Key,
                    const std::function<bool(const QString &Copy)> &Edit) const
{
    QString Reason;
    const bool Done = filerewrite::EditCopy(
        AFileName, false,
        [&](const QString &Copy) {
            if (!Edit(Copy))
                RaiseFileError(Key, AFileName);
        },
        Reason);
    if (!Done)
        throw Exception(Hooks::GetVarFormat(QStringLiteral("CantWriteFile"), {AFileName, Reason}));
}

// Callers empty the last error text before they start, so that a text found here belongs to this
// operation and not to an earlier one.
void TTag::CheckID3Result(int Result, const QString &Key, const QString &AFileName) const
{
    const auto Error = static_cast<TMP3Error>(Result);
    // Removing a tag the file does not have leaves nothing to do.
    if (Error == TMP3Error::MP3ERR_None || Error == TMP3Error::ID3ERR_NoTag)
        return;
    // A stored text says why; without one the file name and the format still do.
    CheckMp3Error(Error);
    RaiseFileError(Key, AFileName);
}

// --- ID3v1 --------------------------------------------------------------------

TTagID31::TTagID31()
{
    SetupFormat(TTagType::tagID31, false);
}

// Returning false for a missing tag makes TTag::LoadFromFile mark it as not existing and empty its
// values.
bool TTagID31::LoadTag(const QString &AFileName)
{
    TID3v1Tag Tag;
    Tag.ReadFromFile(AFileName);
    if (!Tag.Exists())
        return false;
    SetStrValue(tvTitle, Tag.Title());
    SetStrValue(tvArtist, Tag.Artist());
    SetStrValue(tvAlbum, Tag.Album());
    SetStrValue(tvYear, Tag.Year());
    SetStrValue(tvGenre, Tag.Genre());
    SetStrValue(tvTrack, Tag.Track());
    SetStrValue(tvComment, Tag.Comment());
    return true;
}

void TTagID31::SaveToFile(const QString &AFileName)
{
    SetMp3LastErrorText(QString());
    TID3v1Tag Tag;
    Tag.ReadFromFile(AFileName);
    Tag.SetTitle(GetStrValue(tvTitle));
    Tag.SetArtist(GetStrValue(tvArtist));
    Tag.SetAlbum(GetStrValue(tvAlbum));
    // An ID3v1 block has four characters for the year, so a longer date is cut to its start:
    // "2004-05-01" is saved as "2004".
    Tag.SetYear(GetStrValue(tvYear).left(4));
    Tag.SetGenre(GetStrValue(tvGenre));
    Tag.SetTrack(GetStrValue(tvTrack));
    Tag.SetComment(GetStrValue(tvComment));
    CheckID3Result(int(Tag.WriteToFile(AFileName)), QStringLiteral("Tag.Error.SaveFailed"),
                   AFileName);
}

void TTagID31::RemoveFromFile(const QString &AFileName)
{
    SetMp3LastErrorText(QString());
    TID3v1Tag Tag;
    // A file without an ID3v1 tag is no error here, because CheckID3Result accepts ID3ERR_NoTag.
    CheckID3Result(int(Tag.RemoveFromFile(AFileName)), QStringLiteral("Tag.Error.RemoveFailed"),
                   AFileName);
}

int TTagID31::GetGenreCount()
{
    return ID3GenreCount;
}

int TTagID31::GetGenreIndex(const QString &Genre)
{
    return ID3GenreIndex(Genre);
}

QString TTagID31::GetGenreName(int Index)
{
    return ID3GenreName(Index);
}

// --- ID3v2 --------------------------------------------------------------------

TTagID32::TTagID32()
{
    SetupFormat(TTagType::tagID32, false);
}

namespace {

bool IsWav(const QString &AFileName)
{
    return AFileName.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

// A ".wav" file whose tag is not at its start keeps it in its RIFF chunk.
bool InChunk(const QString &AFileName)
{
    if (!IsWav(AFileName))
        return false;
    // The start of the file is read on each call, so the answer fits the file as it is now. A tag
    // at the start wins over the chunk, the same choice LoadTag makes; loading, saving and
    // removing therefore work on the same tag.
    TID3v2Tag Head;
    Head.ReadFromFile(AFileName);
    return !Head.Exists();
}

} // namespace

bool TTagID32::IsWritable(const QString &FileName) const
{
    // The extension test of the base class knows a single extension, so ".wav" is added here for
    // the tag kept in the RIFF chunk.
    return TTag::IsWritable(FileName) || IsWav(FileName);
}

bool TTagID32::LoadTag(const QString &AFileName)
{
    TID3v2Tag Tag;
    Tag.ReadFromFile(AFileName);
    // The chunk is looked at when the start of the file has no tag, in line with InChunk.
    if (!Tag.Exists() && IsWav(AFileName))
        wavid3::Read(AFileName, Tag);
    if (!Tag.Exists())
        return false;
    SetStrValue(tvTitle, Tag.Title());
    SetStrValue(tvArtist, Tag.Artist());
    SetStrValue(tvAlbum, Tag.Album());
    SetStrValue(tvYear, Tag.Year());
    SetStrValue(tvTrack, Tag.Track());
    SetStrValue(tvGenre, Tag.Genre());
    SetStrValue(tvComposer, Tag.Composer());
    SetStrValue(tvEncoder, Tag.Encoder());
    SetStrValue(tvLanguage, Tag.Language());
    SetStrValue(tvLink, Tag.Link());
    SetStrValue(tvCopyright, Tag.Copyright());
    SetStrValue(tvComment, Tag.Comment());
    SetStrValue(tvProducer, Tag.Publisher());
    const QString Lyricist = Tag.Lyricist();
    // The original lyricist stands in when the file names no lyricist. FillTag writes the value
    // back as the lyricist, so after a save it is found under that field.
    SetStrValue(tvLyricist, Lyricist.isEmpty() ? Tag.OriginalLyricist() : Lyricist);
    SetStrValue(tvFade, Tag.Fade());
    return true;
}

// Empty values are handed over too, so a value the user emptied replaces the old one in the tag
// that was read. A new value kind needs a line both here and in LoadTag, or it is lost on one of
// the two ways.
void TTagID32::FillTag(TID3v2Tag &Tag) const
{
    Tag.SetTitle(GetStrValue(tvTitle));
    Tag.SetArtist(GetStrValue(tvArtist));
    Tag.SetAlbum(GetStrValue(tvAlbum));
    Tag.SetYear(GetStrValue(tvYear));
    Tag.SetTrack(GetStrValue(tvTrack));
    Tag.SetGenre(GetStrValue(tvGenre));
    Tag.SetComposer(GetStrValue(tvComposer));
    Tag.SetEncoder(GetStrValue(tvEncoder));
    Tag.SetLanguage(GetStrValue(tvLanguage));
    Tag.SetLink(GetStrValue(tvLink));
    Tag.SetCopyright(GetStrValue(tvCopyright));
    Tag.SetComment(GetStrValue(tvComment));
    Tag.SetPublisher(GetStrValue(tvProducer));
    Tag.SetLyricist(GetStrValue(tvLyricist));
    Tag.SetFade(GetStrValue(tvFade));
}

void TTagID32::SaveToFile(const QString &AFileName)
{
    SetMp3LastErrorText(QString());
    TID3v2Tag Tag;
    if (InChunk(AFileName)) {
        // Reading may fail because there is no chunk yet, and then a new tag is written. A chunk
        // that is there but cannot be read raises an error instead, as writing would replace
        // contents nobody has seen.
        if (!wavid3::Read(AFileName, Tag) && wavid3::HasChunk(AFileName))
            throw Exception(
                Hooks::GetVarFormat(QStringLiteral("Tag.Error.ID3v2Unreadable"), {AFileName}));
        FillTag(Tag);
        wavid3::Write(AFileName, Tag);
        return;
    }
    // The tag is read first so that the frames the model does not handle, and
    // the tag's version, stay as they are.
    const TMP3Error Read = Tag.ReadFromFile(AFileName);
    // A file without a tag is fine and gets a new one. Other read errors stop the save before
    // anything is written.
    if (Read != TMP3Error::MP3ERR_None && Read != TMP3Error::ID3ERR_NoTag)
        throw Exception(
            Hooks::GetVarFormat(QStringLiteral("Tag.Error.ID3v2Unreadable"), {AFileName}));
    FillTag(Tag);
    CheckID3Result(int(Tag.WriteToFile(AFileName)), QStringLiteral("Tag.Error.SaveFailed"),
                   AFileName);
}

void TTagID32::RemoveFromFile(const QString &AFileName)
{
    SetMp3LastErrorText(QString());
    // The place is chosen as in SaveToFile: the chunk of a ".wav" file without a tag at its start,
    // otherwise the tag at the start.
    if (InChunk(AFileName)) {
        wavid3::Remove(AFileName);
        return;
    }
    TID3v2Tag Tag;
    CheckID3Result(int(Tag.RemoveFromFile(AFileName)), QStringLiteral("Tag.Error.RemoveFailed"),
                   AFileName);
}

// --- Ogg Vorbis -----------------------------------------------------------------

namespace {

using TOggField = TOggVorbis::TField;

// Loading and saving both walk this table, so a value cannot be read from one field and written to
// another. The array has a fixed size: with too many rows it does not compile, but with too few
// the missing rows are silently filled with zero values, so a new value kind needs its row here.
constexpr std::array<std::pair<TTagValueType, TOggField>, TagValueTypeCount> OggFields{{
    {tvTitle, TOggField::Title},
    {tvArtist, TOggField::Artist},
    {tvAlbum, TOggField::Album},
    {tvYear, TOggField::Year},
    {tvGenre, TOggField::Genre},
    {tvTrack, TOggField::Track},
    {tvComment, TOggField::Comment},
    {tvComposer, TOggField::Composer},
    {tvEncoder, TOggField::Encoder},
    {tvProducer, TOggField::Publisher},
    {tvLyricist, TOggField::Lyricist},
    {tvLanguage, TOggField::Language},
    {tvLink, TOggField::Link},
    {tvCopyright, TOggField::Copyright},
    {tvFade, TOggField::Fade},
}};

// The Ogg code writes the file without TTag::EditCopy, so it raises the same "CantWriteFile" text
// by itself, with the reason the Ogg object gives.
[[noreturn]] void RaiseCantWrite(const QString &AFileName, const QString &Reason)
{
    throw Exception(Hooks::GetVarFormat(QStringLiteral("CantWriteFile"), {AFileName, Reason}));
}

} // namespace

TTagOGG::TTagOGG()
{
    SetupFormat(TTagType::tagOgg, false);
}

bool TTagOGG::LoadTag(const QString &AFileName)
{
    TOggVorbis Ogg;
    if (!Ogg.LoadOgg(AFileName) || !Ogg.Valid())
        return false;
    for (const auto &[Value, Field] : OggFields)
        SetStrValue(Value, Ogg.Field(Field));
    return true;
}

void TTagOGG::SaveToFile(const QString &AFileName)
{
    TOggVorbis Ogg;
    // The file is loaded first and the values are then laid over what was read; empty values are
    // set as well, so emptied fields do not keep their old text.
    Ogg.LoadOgg(AFileName);
    for (const auto &[Value, Field] : OggFields)
        Ogg.SetField(Field, GetStrValue(Value));
    if (!Ogg.SaveTag(AFileName))
        RaiseCantWrite(AFileName, Ogg.LastError());
}

void TTagOGG::RemoveFromFile(const QString &AFileName)
{
    TOggVorbis Ogg;
    Ogg.LoadOgg(AFileName);
    if (!Ogg.ClearTag(AFileName))
        RaiseCantWrite(AFileName, Ogg.LastError());
}

// --- WMA --------------------------------------------------------------------------

TTagWMA::TTagWMA()
{
    // The second argument marks the format as read-only, so TTags::HasWrite passes over this tag
    // even when it exists.
    SetupFormat(TTagType::tagWMA, true);
}

bool TTagWMA::LoadTag(const QString &AFileName)
{
    TWMAfile Wma;
    // Both tests are needed: the file must be readable and also be recognised as WMA. Otherwise
    // the tag counts as not existing.
    if (!Wma.ReadFromFile(AFileName) || !Wma.Valid())
        return false;
    SetStrValue(tvTitle, Wma.Title());
    SetStrValue(tvArtist, Wma.Artist());
    SetStrValue(tvAlbum, Wma.Album());
    SetStrValue(tvYear, Wma.Year());
    SetStrValue(tvTrack, Wma.Track());
    SetStrValue(tvGenre, Wma.Genre());
    SetStrValue(tvComment, Wma.Comment());
    return true;
}

// --- Digiton sidecar ----------------------------------------------------------------

TTagDigiton::TTagDigiton()
{
    // This format is read-only too: the sidecar is read for its values and marks, but does not
    // count as a tag that can be written.
    SetupFormat(TTagType::tagDigiton, true);
}

QString TTagDigiton::SidecarName(const QString &AFileName)
{
    // The ending is added to the full name, extension included: "song.mp3" has the sidecar
    // "song.mp3_dig".
    return AFileName + QStringLiteral("_dig");
}

bool TTagDigiton::LoadTag(const QString &AFileName)
{
    const QString Sidecar = SidecarName(AFileName);
    if (!TFileUtil::FileExists(Sidecar))
        return false;
    TIniFile32 Ini(Sidecar);
    // A file that is no settings file with the automation's section is not
    // its sidecar.
    const QString Section = QStringLiteral("Audio");
    if (!Ini.HasSection(Section))
        return false;
    // Missing keys give empty texts. The section alone decides that the tag exists, so true is
    // returned even when none of the four texts is there.
    SetStrValue(tvTitle, Ini.StringRead(Section, QStringLiteral("Title"), QString()));
    SetStrValue(tvArtist, Ini.StringRead(Section, QStringLiteral("Artist"), QString()));
    SetStrValue(tvComposer, Ini.StringRead(Section, QStringLiteral("Composer"), QString()));
    SetStrValue(tvGenre, Ini.StringRead(Section, QStringLiteral("Genre"), QString()));
    LoadSidecarFade(Ini, Section);
    return true;
}
