/*
 * Holds the operations with which the layout editor changes a layout document. KindOf sorts
 * elements into pages, bands and objects, and the adding functions use it and TagOf to place new
 * elements with a free name from UniqueName. PathOf and ItemAt translate between an element and
 * its child indexes, so that a place can be found again after the document has been loaded anew.
 * TUndoStack keeps serialised documents; a caller pushes one before it makes a change.
 */
#include "platform/report/ReportDesigner.h"

#include "core/Hooks.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/XMLDocument.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString PageTag = QStringLiteral("TfrxReportPage");

// The list covers tags that no suffix matches, such as TfrxOverlay and TfrxChild. The suffixes let
// a band that the editor cannot add, such as TfrxDetailFooter, still count as a band.
bool IsBandTag(const QString &Tag)
{
    return TfrxDesign::BandTags().contains(Tag) ||
           (Tag.startsWith(QLatin1String("Tfrx")) &&
            (Tag.endsWith(QLatin1String("Band")) || Tag.endsWith(QLatin1String("Header")) ||
             Tag.endsWith(QLatin1String("Footer")) || Tag.endsWith(QLatin1String("Data"))));
}

// Names are gathered in lower case from the whole tree, because UniqueName compares without regard
// to case.
void CollectNames(const TfrxXMLItem &Item, QStringList &Names)
{
    if (Item.PropExists(QStringLiteral("Name")))
        Names << Item.Prop(QStringLiteral("Name")).toLower();
    for (int i = 0; i < Item.Count(); ++i)
        CollectNames(*Item.Items(i), Names);
}

QString Number(double Value)
{
    return QString::number(Value, 'g', 10);
}

} // namespace

TfrxDesign::TElementKind TfrxDesign::KindOf(const TfrxXMLItem &Item)
{
    if (Item.Name == PageTag)
        return TElementKind::ekPage;
    if (Item.Name == u"TfrxMemoView" || Item.Name == u"TfrxSysMemoView")
        return TElementKind::ekMemo;
    if (Item.Name == u"TfrxPictureView")
        return TElementKind::ekPicture;
    if (Item.Name == u"TfrxLineView")
        return TElementKind::ekLine;
    // A band counts only directly under a page; the same tag elsewhere is ekOther.
    if (Item.Parent() && Item.Parent()->Name == PageTag && IsBandTag(Item.Name))
        return TElementKind::ekBand;
    return TElementKind::ekOther;
}

const QStringList &TfrxDesign::BandTags()
{
    static const QStringList tags{
        QStringLiteral("TfrxReportTitle"),   QStringLiteral("TfrxPageHeader"),
        QStringLiteral("TfrxMasterData"),    QStringLiteral("TfrxDetailData"),
        QStringLiteral("TfrxFooter"),        QStringLiteral("TfrxGroupHeader"),
        QStringLiteral("TfrxGroupFooter"),   QStringLiteral("TfrxPageFooter"),
        QStringLiteral("TfrxReportSummary"), QStringLiteral("TfrxHeader"),
        QStringLiteral("TfrxSubdetailData"), QStringLiteral("TfrxChild"),
        QStringLiteral("TfrxColumnHeader"),  QStringLiteral("TfrxColumnFooter"),
        QStringLiteral("TfrxOverlay")};
    return tags;
}

QString TfrxDesign::TagOf(TElementKind Kind)
{
    switch (Kind) {
    case TElementKind::ekMemo:
        return QStringLiteral("TfrxMemoView");
    case TElementKind::ekPicture:
        return QStringLiteral("TfrxPictureView");
    case TElementKind::ekLine:
        return QStringLiteral("TfrxLineView");
    default:
        return QString();
    }
}

QList<int> TfrxDesign::PathOf(const TfrxXMLItem *Item)
{
    QList<int> path;
    // Climbs to the root and puts each index in front: the second object of a page's first band,
    // on the page at root index 1, gives 1, 0, 1. The root itself and null give an empty path.
    for (; Item && Item->Parent(); Item = Item->Parent()) {
        const TfrxXMLItem *parent = Item->Parent();
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Items(i) == Item) {
                path.prepend(i);
                break;
            }
    }
    return path;
}

TfrxXMLItem *TfrxDesign::ItemAt(const TfrxXMLDocument &Document, const QList<int> &Path)
{
    TfrxXMLItem *item = Document.Root();
    for (int index : Path) {
        // A path from an earlier state of the document may lead nowhere, which gives null; an
        // empty path gives the root.
        if (index < 0 || index >= item->Count())
            return nullptr;
        item = item->Items(index);
    }
    return item;
}

QString TfrxDesign::UniqueName(const TfrxXMLDocument &Document, const QString &Base)
{
    QStringList names;
    CollectNames(*Document.Root(), names);
    // With Memo1 and Memo3 taken, the result for Memo is Memo2.
    for (int number = 1;; ++number) {
        const QString name = Base + QString::number(number);
        if (!names.contains(name.toLower()))
            return name;
    }
}

TfrxXMLItem *TfrxDesign::AddBand(TfrxXMLDocument &Document, TfrxXMLItem &Page, const QString &Tag)
{
    // Without bands this stays 0 and the new band's top is 20. Below a band with top 20 and height
    // 22.67718 the next one starts at 62.67718.
    double bottom = 0;
    for (int i = 0; i < Page.Count(); ++i)
        if (KindOf(*Page.Items(i)) == TElementKind::ekBand) {
            const TfrxXMLItem &band = *Page.Items(i);
            bottom = std::max(
                bottom, TfrxLayoutReader::ToNumber(band.Prop(QStringLiteral("Top")), 0) +
                            TfrxLayoutReader::ToNumber(band.Prop(QStringLiteral("Height")), 0));
        }
    TfrxXMLItem *band = Page.Add(Tag);
    band->SetProp(QStringLiteral("Name"), UniqueName(Document, Tag.mid(4)));
    band->SetProp(QStringLiteral("Left"), QStringLiteral("0"));
    band->SetProp(QStringLiteral("Top"), Number(bottom + 20));
    band->SetProp(QStringLiteral("Width"), QStringLiteral("718.1107"));
    band->SetProp(QStringLiteral("Height"), QStringLiteral("22.67718"));
    return band;
}

TfrxXMLItem *TfrxDesign::AddObject(TfrxXMLDocument &Document, TfrxXMLItem &Band, TElementKind Kind)
{
    const QString tag = TagOf(Kind);
    if (tag.isEmpty())
        return nullptr;
    // Beside the objects that are there, so that nothing is hidden.
    double right = 0;
    for (int i = 0; i < Band.Count(); ++i) {
        const TfrxXMLItem &view = *Band.Items(i);
        right =
            std::max(right, TfrxLayoutReader::ToNumber(view.Prop(QStringLiteral("Left")), 0) +
                                TfrxLayoutReader::ToNumber(view.Prop(QStringLiteral("Width")), 0));
    }
    TfrxXMLItem *view = Band.Add(tag);
    // TfrxMemoView loses its first and last four letters, so the first memo is named Memo1.
    view->SetProp(QStringLiteral("Name"), UniqueName(Document, tag.mid(4).chopped(4)));
    view->SetProp(QStringLiteral("Left"), Number(right));
    view->SetProp(QStringLiteral("Top"), QStringLiteral("0"));
    view->SetProp(QStringLiteral("Width"), QStringLiteral("94.48825"));
    view->SetProp(QStringLiteral("Height"),
                  Kind == TElementKind::ekLine ? QStringLiteral("0") : QStringLiteral("18.89765"));
    if (Kind == TElementKind::ekMemo)
        view->SetProp(QStringLiteral("Text"), QString());
    return view;
}

bool TfrxDesign::Delete(TfrxXMLItem &Item)
{
    TfrxXMLItem *parent = Item.Parent();
    if (!parent)
        return false;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i) == &Item) {
            // Item must not be used after this, so a caller takes what it needs, such as the
            // parent's path, beforehand.
            parent->Delete(i);
            return true;
        }
    return false;
}

void TfrxDesign::TUndoStack::Push(const TfrxXMLDocument &Document)
{
    FStates.push_back(Document.SaveToBytes());
    // The oldest snapshot goes when the 101st is pushed.
    if (FStates.size() > size_t(MaxDepth))
        FStates.erase(FStates.begin());
}

bool TfrxDesign::TUndoStack::Undo(TfrxXMLDocument &Document)
{
    if (FStates.empty())
        return false;
    // Loading comes before removal, so a snapshot that fails to load with an exception stays on
    // the stack.
    Document.LoadFromBytes(FStates.back());
    FStates.pop_back();
    return true;
}

bool TfrxDesign::CheckLayoutText(const QByteArray &Text, QString &Error)
{
    // The text is loaded into a document of its own, so a failed check leaves the edited one
    // alone. Beyond loading, the root's name is what is tested.
    TfrxXMLDocument document;
    try {
        document.LoadFromBytes(Text);
    } catch (const EXMLError &error) {
        Error = error.Message();
        return false;
    }
    if (document.Root()->Name != u"TfrxReport") {
        Error =
            Hooks::GetVarFormat(QStringLiteral("Report.Error.NotLayout"), {document.Root()->Name});
        return false;
    }
    return true;
}
