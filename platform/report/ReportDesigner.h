#pragma once
// The editing operations of the layout editor on the layout document: adding
// and deleting bands and objects under unique names, finding an element by
// its path of child indexes, and undo by whole-document snapshots. Whatever
// the editor does not touch stays in the document as it was loaded.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TfrxXMLDocument;
class TfrxXMLItem;

namespace TfrxDesign {

enum class TElementKind
{
    ekOther,
    ekPage,
    ekBand,
    ekMemo,
    ekPicture,
    ekLine
};

TElementKind KindOf(const TfrxXMLItem &Item);
// Band tags the editor can add, in menu order.
const QStringList &BandTags();
// The tags of the objects: memo, picture, line.
QString TagOf(TElementKind Kind);

// The child indexes that lead from the root to Item; and back.
QList<int> PathOf(const TfrxXMLItem *Item);
TfrxXMLItem *ItemAt(const TfrxXMLDocument &Document, const QList<int> &Path);

// Base followed by the lowest number that no element of the document is named with.
QString UniqueName(const TfrxXMLDocument &Document, const QString &Base);

// A band of Tag below the page's lowest band (pixels), named after its tag.
TfrxXMLItem *AddBand(TfrxXMLDocument &Document, TfrxXMLItem &Page, const QString &Tag);
// A memo, picture or line in the band's top-left corner, beside what is there.
TfrxXMLItem *AddObject(TfrxXMLDocument &Document, TfrxXMLItem &Band, TElementKind Kind);
// Removes the element with everything in it; the root cannot go.
bool Delete(TfrxXMLItem &Item);

// Snapshots of the document for undo.
class TUndoStack
{
public:
    static constexpr int MaxDepth = 100;
    void Push(const TfrxXMLDocument &Document);
    bool CanUndo() const { return !FStates.empty(); }
    // Puts the last snapshot back; false when there is none.
    bool Undo(TfrxXMLDocument &Document);
    void Clear() { FStates.clear(); }

private:
    std::vector<QByteArray> FStates;
};

// A layout text from the raw editor: the text when it loads as a layout,
// otherwise the reason in Error.
bool CheckLayoutText(const QByteArray &Text, QString &Error);

} // namespace TfrxDesign
