#pragma once
// Small element classes and lists for the data-list tests: an identified item
// with a text A and a number B (stored under "A" and "B", answered as report
// variables of the same names, kept one file per item as "<ID>.item"), and the
// lists over it.
#include "data/Class_BasicIDPropList.h"
#include "data/Class_BasicPropList.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace listtest {

class TItem : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TItem)

public:
    QString A;
    qint32 B = 0;
    bool Valid = true;
    // Makes Write raise, as a save that fails half-way does.
    bool FailWrite = false;
    // Counts report-value questions and destructions, when set.
    int *Asked = nullptr;
    int *Destroyed = nullptr;

    TItem() { Ini.Setup(QStringLiteral("Items"), QStringLiteral("ID"), false); }
    ~TItem() override
    {
        if (Destroyed)
            ++*Destroyed;
    }

    static std::unique_ptr<TItem> Make(const QString &ID, const QString &A = QString(), int B = 0)
    {
        auto Item = std::make_unique<TItem>();
        Item->SetID(ID);
        Item->A = A;
        Item->B = B;
        return Item;
    }

    using TBasicIDProp::Assign;
    void Assign(const TBasicProp &Value) override
    {
        TBasicIDProp::Assign(Value);
        const auto &Other = dynamic_cast<const TItem &>(Value);
        A = Other.A;
        B = Other.B;
        Valid = Other.Valid;
    }
    void Clear() override
    {
        TBasicIDProp::Clear();
        A.clear();
        B = 0;
    }
    using TBasicIDProp::Read;
    bool Read(const QString &AParam, const QString &AValue) override
    {
        return TBasicIDProp::Read(AParam, AValue) ||
               TStringTypeHelper::ReadParam(A, QStringLiteral("A"), AParam, AValue) ||
               TIntegerTypeHelper::ReadParam(B, QStringLiteral("B"), AParam, AValue, 0);
    }
    void Write(QStringList &AStrings, bool AddSection) override
    {
        if (FailWrite)
            throw Exception(QStringLiteral("no space left for ") + ID());
        TBasicIDProp::Write(AStrings, AddSection);
        TStringTypeHelper::WriteParam(A, AStrings, QStringLiteral("A"));
        TIntegerTypeHelper::WriteParam(B, AStrings, QStringLiteral("B"), 0);
    }
    using TBasicIDProp::ReportValue;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override
    {
        if (Asked)
            ++*Asked;
        if (!RemovePrefix(VarName, Prefix))
            return false;
        if (TBasicIDProp::ReportValue(VarName, Value, QString()))
            return true;
        if (SameName(VarName, QStringLiteral("A"))) {
            Value = A;
            return true;
        }
        if (SameName(VarName, QStringLiteral("B"))) {
            Value = B;
            return true;
        }
        return false;
    }
    QString GetDefaultFileName(const QString &AFolder) const override
    {
        return QDir(AFolder).filePath(ID() + QStringLiteral(".item"));
    }
    bool IsValid() const override { return Valid; }
};

// Item files live under "*.item" in the list's folder.
class TItemList : public TBasicIDPropList<TItem>
{
public:
    explicit TItemList(bool AOwnsObjects = true) : TBasicIDPropList<TItem>(AOwnsObjects)
    {
        Ini.Setup(QStringLiteral("Items"), QStringLiteral("ID"), false);
        DataFile.FileMask = QStringLiteral("*.item");
    }
    QString ClassName() const override { return QStringLiteral("TItemList"); }

    // How often each after-read hook ran.
    int AfterReads = 0;
    bool TakeInBeforeRead = false;
    void OnAfterRead(const QStringList &SL) override
    {
        ++AfterReads;
        TBasicIDPropList<TItem>::OnAfterRead(SL);
    }
    void OnBeforeRead(const QStringList &SL, bool &Loaded) override
    {
        TBasicIDPropList<TItem>::OnBeforeRead(SL, Loaded);
        Loaded = Loaded || TakeInBeforeRead;
    }
};

// A plain property list of the same items (no dictionary, no sort order).
class TPlainList : public TBasicPropList<TItem>
{
public:
    explicit TPlainList(bool AOwnsObjects = true) : TBasicPropList<TItem>(AOwnsObjects)
    {
        Ini.Setup(QStringLiteral("Items"), QStringLiteral("ID"), false);
        DataFile.FileMask = QStringLiteral("*.item");
    }
    bool KeepLast = false;
    bool AllowEmpty() override { return !KeepLast; }
};

// The identifiers of a list in order, joined by ",".
template <class L> QString IDs(const L &List)
{
    QStringList Result;
    for (TItem *Item : List)
        Result.append(Item->ID());
    return Result.join(QLatin1Char(','));
}

// Fills a list with items of the given identifiers, in order.
template <class L> void Fill(L &List, const QStringList &IDs)
{
    for (const QString &ID : IDs)
        List.Add(TItem::Make(ID, QStringLiteral("text ") + ID));
}

} // namespace listtest
