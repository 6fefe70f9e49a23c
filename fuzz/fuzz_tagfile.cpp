// Arbitrary bytes as an audio file of every tagged kind (".mp3", ".wav",
// ".flac", ".ape", ".ogg", ".wma") and as the Digiton sidecar of an MP3: a tag
// set loads each without raising, and every value it shows is a clean text
// that its stored keys give back.
#include "FuzzFiles.h"
#include "tags/Class_TagData.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

void CheckKeysRoundTrip(TTagData &Data, const QString &Name)
{
    QStringList Lines;
    Data.Write(Lines);
    TTagData Back;
    Back.CreateTags(Name);
    for (const QString &Line : Lines) {
        const qsizetype Eq = Line.indexOf(u'=');
        Check(Eq > 0);
        Check(Back.Read(Line.left(Eq), Line.mid(Eq + 1)));
    }
    for (int I = 0; I < TagValueTypeCount; ++I) {
        const auto Type = static_cast<TTagValueType>(I);
        const QString Text = Data.GetStrValue(Type);
        Check(Text == TTagValue::CleanText(Text));
        // Line breaks become blanks in the stored text; nothing else changes.
        if (!Text.contains(u'\r') && !Text.contains(u'\n'))
            Check(Back.GetStrValue(Type) == Text);
    }
}

void LoadAs(const QString &Name, const QByteArray &Bytes)
{
    const QString Path = fuzzfiles::Write(Name, Bytes);
    TTagData Data;
    Data.LoadFromFile(Path, true);
    Check(Data.IsLoaded == !Bytes.isEmpty());
    Data.GetStateIndex();
    Data.GetArtistTitle();
    CheckKeysRoundTrip(Data, Path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzfiles::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    for (const char *Name : {"f.mp3", "f.wav", "f.flac", "f.ape", "f.ogg", "f.wma"})
        LoadAs(QString::fromLatin1(Name), Bytes);
    // The same bytes as the sidecar of a small MP3.
    fuzzfiles::Write(QStringLiteral("s.mp3_dig"), Bytes);
    LoadAs(QStringLiteral("s.mp3"), QByteArray("\xff\xfb\x90\x00", 4) + QByteArray(400, '\0'));
    return 0;
}
