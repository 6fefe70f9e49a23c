/*
 * Holds a list file as header fields plus an owned media list and converts both to and from text
 * lines. Read takes the header one key at a time, while the items arrive through OnAfterRead,
 * which hands its lines to the media list. Write puts the header first and the items after it.
 * Clear, Assign and SetDataFileName act on both halves, so the two stay in step.
 */
#include "media/Class_ProList.h"

namespace {

const QString KeyDescription = QStringLiteral("Description");
const QString KeyCount = QStringLiteral("Count");
const QString KeyTopItem = QStringLiteral("TopItem");
const QString KeyFocusedItem = QStringLiteral("FocusedItem");

// Empty text, text with other characters and numbers beyond 32 bits all give Default: for a view
// row "12" gives 12 and "3x" gives -1.
qint32 IntValue(const QString &Value, qint32 Default)
{
    bool Ok = false;
    const qint32 Result = Value.toInt(&Ok);
    return Ok ? Result : Default;
}

bool SameKey(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

TProList::TProList() : FMedias(std::make_unique<TMediaList>(true))
{
    Ini.Setup(QStringLiteral("[Header]"), KeyDescription, false);
}

TProList::~TProList() = default;

void TProList::Clear()
{
    TBasicProp::Clear();
    FilesCount = 0;
    Title.clear();
    ListTopItem = -1;
    ListFocusedItem = -1;
    FMedias->Clear();
}

void TProList::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    const auto *Other = dynamic_cast<const TProList *>(&Value);
    // A source of another class has only its base part to give, and copying a list onto itself
    // ends here.
    if (!Other || Other == this)
        return;
    Title = Other->Title;
    FilesCount = Other->FilesCount;
    ListTopItem = Other->ListTopItem;
    ListFocusedItem = Other->ListFocusedItem;
    FMedias->AssignCopy(*Other->FMedias);
}

bool TProList::Read(const QString &AParam, const QString &AValue)
{
    if (SameKey(AParam, KeyDescription))
        Title = AValue;
    else if (SameKey(AParam, KeyCount))
        FilesCount = IntValue(AValue, 0);
    else if (SameKey(AParam, KeyTopItem))
        ListTopItem = IntValue(AValue, -1);
    else if (SameKey(AParam, KeyFocusedItem))
        ListFocusedItem = IntValue(AValue, -1);
    else
        return false;
    return true;
}

void TProList::Write(QStringList &SL, bool AddSection)
{
    Q_UNUSED(AddSection);
    TBasicProp::Write(SL, true);
    if (!Title.isEmpty())
        SL.append(KeyDescription + u'=' + Title);
    // Writes the number of items actually held, not FilesCount, which may still carry what a
    // loaded file claimed.
    if (FMedias->Count() != 0)
        SL.append(KeyCount + u'=' + QString::number(FMedias->Count()));
    if (ListTopItem != -1)
        SL.append(KeyTopItem + u'=' + QString::number(ListTopItem));
    if (ListFocusedItem != -1)
        SL.append(KeyFocusedItem + u'=' + QString::number(ListFocusedItem));
    FMedias->Write(SL, true);
}

void TProList::OnAfterRead(const QStringList &SL)
{
    TBasicProp::OnAfterRead(SL);
    FMedias->LoadFromStrings(SL);
}

void TProList::SetDataFileName(const QString &AFileName)
{
    TBasicProp::SetDataFileName(AFileName);
    FMedias->SetDataFileName(AFileName);
}
