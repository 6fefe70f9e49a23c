#include "data/Class_IniParser.h"

#include "core/Type_Functions.h"

namespace {

// The section line of a section name: brackets put around it where missing.
QString SectionLine(const QString &ASection)
{
    const bool Opened = ASection.startsWith(QLatin1Char('['));
    const bool Closed = ASection.endsWith(QLatin1Char(']'));
    if (Opened && Closed)
        return ASection;
    return (Opened ? QString() : QStringLiteral("[")) + ASection +
           (Closed ? QString() : QStringLiteral("]"));
}

// Every item a list reads sets up the same format in its constructor: the
// last texts made are shared instead of being built again for each item.
struct TSetupMemo
{
    QString SectionName, Section, ItemID;
    QStringList ItemIDs;

    const QString &SectionOf(const QString &ASection)
    {
        if (Section.isEmpty() || ASection != SectionName) {
            SectionName = ASection;
            Section = SectionLine(ASection);
        }
        return Section;
    }
    const QStringList &ItemIDsOf(const QString &AItemID)
    {
        if (ItemIDs.isEmpty() || AItemID != ItemID) {
            ItemID = AItemID;
            ItemIDs = QStringList{AItemID};
        }
        return ItemIDs;
    }
};

TSetupMemo &SetupMemo()
{
    thread_local TSetupMemo Memo;
    return Memo;
}

} // namespace

void TIniParserFormat::Setup(const QString &ASection, const QStringList &AItemIDs, bool AIgnoreID)
{
    Section = SetupMemo().SectionOf(ASection);
    SetIDs(AItemIDs);
    IgnoreID = AIgnoreID;
}

void TIniParserFormat::Setup(const QString &ASection, const QString &AItemID, bool AIgnoreID)
{
    // The usual key needs no list of its own (see SetIDs).
    Setup(ASection, AItemID == QLatin1String("ID") ? QStringList() : SetupMemo().ItemIDsOf(AItemID),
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
    // Key and Value live across the lines of a read, so their buffers are reused.
    static const QString Delim = QStringLiteral("=");
    return TStringTypeHelper::SplitAt(Line, Delim, Key, Value);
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
