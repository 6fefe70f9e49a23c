#pragma once
// The XML document that report layouts are kept in: a tree of items, each with
// a tag name, attributes in their file order and an optional text value.
//
// Reading accepts plain XML only: a document type declaration (and with it any
// entity definition or external entity) is refused, so a layout can never make
// the reader fetch or expand anything. Attribute values come back exactly as
// they were stored; the writer puts CR, LF and tab into attributes as
// character references, so that they survive the next reading (a reader turns
// literal line breaks inside an attribute into blanks).
#include "core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

TALLYVOX_DECLARE_EXCEPTION(EXMLError, Exception)

class TfrxXMLItem
{
public:
    explicit TfrxXMLItem(const QString &AName = QString());
    ~TfrxXMLItem();
    TfrxXMLItem(const TfrxXMLItem &) = delete;
    TfrxXMLItem &operator=(const TfrxXMLItem &) = delete;

    QString Name;
    // Character data of the element (without the whitespace between children).
    QString Value;

    TfrxXMLItem *Parent() const { return FParent; }

    // Children.
    int Count() const { return int(FItems.size()); }
    TfrxXMLItem *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    TfrxXMLItem *Add(const QString &AName = QString());
    // Takes Item as the last child.
    TfrxXMLItem *Add(std::unique_ptr<TfrxXMLItem> Item);
    // Puts Item in the place of child Index, which goes.
    TfrxXMLItem *Replace(int Index, std::unique_ptr<TfrxXMLItem> Item);
    void Delete(int Index);
    void Clear();
    // The first child with that tag name, or -1 / nullptr.
    int Find(const QString &AName) const;
    TfrxXMLItem *FindItem(const QString &AName) const;
    // A deep copy without a parent.
    std::unique_ptr<TfrxXMLItem> Clone() const;

    // Attributes, in their order; names compare exactly, as XML has them.
    int PropCount() const { return int(FProps.size()); }
    QString PropName(int Index) const { return FProps.at(Index).first; }
    QString PropValue(int Index) const { return FProps.at(Index).second; }
    bool PropExists(const QString &AName) const { return PropIndex(AName) >= 0; }
    // The empty text when the attribute is missing.
    QString Prop(const QString &AName) const;
    // Changes the value in place, or appends the attribute.
    void SetProp(const QString &AName, const QString &AValue);
    void DeleteProp(const QString &AName);
    void ClearProps() { FProps.clear(); }
    int PropIndex(const QString &AName) const;

private:
    friend class TfrxXMLDocument;
    TfrxXMLItem *FParent = nullptr;
    std::vector<std::unique_ptr<TfrxXMLItem>> FItems;
    QList<QPair<QString, QString>> FProps;
};

class TfrxXMLDocument
{
public:
    // Elements nested deeper than this are refused when reading.
    static constexpr int MaxDepth = 256;

    TfrxXMLDocument();
    ~TfrxXMLDocument();
    TfrxXMLDocument(const TfrxXMLDocument &) = delete;
    TfrxXMLDocument &operator=(const TfrxXMLDocument &) = delete;

    // Children start on lines of their own, indented by two blanks per level.
    bool AutoIndent = false;

    // The root element; a cleared document has an unnamed root without content.
    TfrxXMLItem *Root() const { return FRoot.get(); }
    bool HasRoot() const { return !FRoot->Name.isEmpty(); }
    void Clear();

    // Raise EXMLError (with the place of the fault) for a file that cannot be
    // read or is not a well-formed document with one root element; the
    // document is then left as it was.
    void LoadFromFile(const QString &FileName);
    void LoadFromBytes(const QByteArray &Bytes);
    // Replaces the file atomically. Raises EXMLError for a name or text that
    // XML cannot carry, EFileError when the file cannot be written; the old
    // file stays whole in both cases.
    void SaveToFile(const QString &FileName) const;
    QByteArray SaveToBytes() const;

private:
    std::unique_ptr<TfrxXMLItem> FRoot;
};
