#include "data/Class_IniParser.h"

#include "core/Type_Functions.h"

#include <algorithm>

void TIniParserFormat::Setup(const QString &ASection, const QStringList &AItemIDs, bool AIgnoreID)
{
    const bool Opened = ASection.startsWith(QLatin1Char('['));
    const bool Closed = ASection.endsWith(QLatin1Char(']'));
    if (Opened && Closed)
        Section = ASection;
    else
        Section = (Opened ? QString() : QStringLiteral("[")) + ASection +
                  (Closed ? QString() : QStringLiteral("]"));
    SetIDs(AItemIDs);
    IgnoreID = AIgnoreID;
}

void TIniParserFormat::Setup(const QString &ASection, const QString &AItemID, bool AIgnoreID)
{
    // The usual key needs no list of its own (see SetIDs).
    Setup(ASection, AItemID == QLatin1String("ID") ? QStringList() : QStringList{AItemID},
          AIgnoreID);
}

void TIniParserFormat::SetIDs(const QStringList &AItemIDs)
{
    // Shared, so that the many objects of a list do not each allocate it.
    static const QStringList DefaultIDs{QStringLiteral("ID")};
    ItemIDs = AItemIDs.isEmpty() ? DefaultIDs : AItemIDs;
}

void TIniParserFormat::Assign(const TIniParserFormat &Value)
{
    IgnoreID = Value.IgnoreID;
    SetIDs(Value.ItemIDs);
    Section = Value.Section;
}

bool TIniParserFormat::IsIniFormatSet() const
{
    return !Section.isEmpty() && !ItemIDs.isEmpty() && !ItemIDs.first().isEmpty();
}

bool TIniParserFormat::IsItemID(const QString &Key) const
{
    for (const QString &ID : ItemIDs)
        if (TStringTypeHelper::SameText(Key, ID))
            return true;
    return false;
}

int TIniParserFormat::BodyStart(const QStringList &AStrings) const
{
    for (qsizetype I = 0, N = AStrings.size(); I < N; ++I)
        if (TStringTypeHelper::SameText(AStrings.at(I), Section))
            return int(I + 1);
    return 0;
}

bool TIniParserFormat::CutLine(const QString &Line, QString &Key, QString &Value)
{
    // SplitAt without escaping or trimming, written out here because a play
    // log has millions of lines and each line costs a copy there: the key is
    // copied into the caller's buffer, which stays allocated from line to
    // line (a key that an object keeps shares the buffer, and the next line
    // then writes into a fresh one). The value is a copy of its own: sharing
    // the line's buffer would be cheaper to read but keeps the lines alive
    // scattered between freed ones, and the heap then slows every later load.
    const qsizetype At = Line.indexOf(QLatin1Char('='));
    const qsizetype KeyLength = At < 0 ? Line.size() : At;
    if (KeyLength == 0)
        return false;
    Key.resize(KeyLength);
    std::copy_n(Line.constData(), KeyLength, Key.data());
    Value = At < 0 ? QString() : Line.sliced(At + 1);
    return true;
}

QString TIniParserFormat::LinesText(const QStringList &Lines)
{
    return TStringsTypeHelper::Text(Lines);
}

QStringList TIniParserFormat::TextLines(const QString &Text)
{
    QStringList Lines;
    TStringsTypeHelper::SetText(Lines, Text);
    return Lines;
}

bool TIniParserFormat::LoadLines(QStringList &Lines, TDataFile &File)
{
    if (!File.Exists())
        return false;
    TStringsTypeHelper::LoadFromFileUTF8(Lines, File.FileName());
    File.ReadFileCreateTime();
    return true;
}

void TIniParserFormat::SaveLines(const QStringList &Lines, TDataFile &File, bool Append)
{
    // Settings must never be lost without notice: a failed append or a folder
    // that cannot be made is an error like a failed write.
    const bool Saved = Append ? TStringsTypeHelper::AppendToFile(Lines, File.FileName())
                              : TStringsTypeHelper::SaveToFileUTF8(Lines, File.FileName());
    if (!Saved)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(File.FileName()));
    File.WriteFileCreateTime();
}
