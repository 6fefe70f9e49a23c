/*
 * Turns XML bytes into a tree of items and such a tree back into bytes. Loading goes from file to
 * bytes to a stream reader that builds the tree below a current element, and the document takes
 * over the new root only after the parse has succeeded. Saving walks the tree recursively into one
 * string, checks names and characters on the way and passes the finished bytes to the file helper.
 * An item owns its children, and a child points back to its parent with a plain pointer, so code
 * that attaches a child has to set that pointer.
 */
#include "platform/report/XMLDocument.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

// ---------------------------------------------------------------------------
// Items

TfrxXMLItem::TfrxXMLItem(const QString &AName) : Name(AName) {}

TfrxXMLItem::~TfrxXMLItem() = default;

TfrxXMLItem *TfrxXMLItem::Add(const QString &AName)
{
    return Add(std::make_unique<TfrxXMLItem>(AName));
}

TfrxXMLItem *TfrxXMLItem::Add(std::unique_ptr<TfrxXMLItem> Item)
{
    // The link is set before the move, because Item is empty afterwards.
    Item->FParent = this;
    FItems.push_back(std::move(Item));
    // The pointer stays good while the vector grows, since the vector moves the unique_ptrs and
    // not the items; it dies with Delete, Replace or Clear.
    return FItems.back().get();
}

TfrxXMLItem *TfrxXMLItem::Replace(int Index, std::unique_ptr<TfrxXMLItem> Item)
{
    Item->FParent = this;
    // The former child is destroyed here with its whole subtree, so pointers into it must no
    // longer be used. A bad Index throws from at() instead.
    FItems.at(size_t(Index)) = std::move(Item);
    return FItems.at(size_t(Index)).get();
}

void TfrxXMLItem::Delete(int Index)
{
    // Index is not checked here and must lie between 0 and Count() - 1. Later children move down
    // by one, so a loop that deletes should run from the end.
    FItems.erase(FItems.begin() + Index);
}

void TfrxXMLItem::Clear()
{
    // Name and parent stay, so a cleared item keeps its place in the tree.
    FItems.clear();
    FProps.clear();
    Value.clear();
}

int TfrxXMLItem::Find(const QString &AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name == AName)
            return i;
    return -1;
}

TfrxXMLItem *TfrxXMLItem::FindItem(const QString &AName) const
{
    const int index = Find(AName);
    return index < 0 ? nullptr : Items(index);
}

std::unique_ptr<TfrxXMLItem> TfrxXMLItem::Clone() const
{
    auto copy = std::make_unique<TfrxXMLItem>(Name);
    copy->Value = Value;
    copy->FProps = FProps;
    // Adding through Add gives the copied children their parent link; the top copy goes through no
    // Add and so has none.
    for (const auto &child : FItems)
        copy->Add(child->Clone());
    return copy;
}

int TfrxXMLItem::PropIndex(const QString &AName) const
{
    for (int i = 0; i < FProps.size(); ++i)
        if (FProps.at(i).first == AName)
            return i;
    return -1;
}

QString TfrxXMLItem::Prop(const QString &AName) const
{
    const int index = PropIndex(AName);
    return index < 0 ? QString() : FProps.at(index).second;
}

// Appending only when the name is not found keeps names unique, which PropIndex relies on when it
// stops at the first match. A changed value keeps its position, so the attribute order survives
// load, edit and save.
void TfrxXMLItem::SetProp(const QString &AName, const QString &AValue)
{
    const int index = PropIndex(AName);
    if (index < 0)
        FProps.append({AName, AValue});
    else
        FProps[index].second = AValue;
}

void TfrxXMLItem::DeleteProp(const QString &AName)
{
    const int index = PropIndex(AName);
    if (index >= 0)
        FProps.removeAt(index);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Never returns, which is why the DTD case in ParseDocument needs no break.
[[noreturn]] void RaiseXml(const QString &Key, const QVariantList &Args)
{
    throw EXMLError(Hooks::GetVarFormat(Key, Args));
}

std::unique_ptr<TfrxXMLItem> ParseDocument(const QByteArray &Bytes)
{
    QXmlStreamReader reader(Bytes);
    // Layouts use no namespaces; dotted and prefixed names are kept as written.
    reader.setNamespaceProcessing(false);
    std::unique_ptr<TfrxXMLItem> root;
    // The innermost open element; null before the root opens and again after it has closed.
    TfrxXMLItem *current = nullptr;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // This token comes ahead of the root element, so the refusal happens before any item is
        // built.
        case QXmlStreamReader::DTD:
            RaiseXml(QStringLiteral("Report.Error.XMLDocType"),
                     {reader.lineNumber(), reader.columnNumber()});
        case QXmlStreamReader::StartElement: {
            // The root counts as 1, so 256 nested elements pass and the 257th raises. The limit
            // also bounds the recursion of Clone, the writer and the destructors for a tree that
            // was read.
            if (++depth > TfrxXMLDocument::MaxDepth)
                RaiseXml(QStringLiteral("Report.Error.XMLTooDeep"),
                         {TfrxXMLDocument::MaxDepth, reader.lineNumber()});
            const QString name = reader.qualifiedName().toString();
            if (current)
                current = current->Add(name);
            else {
                root = std::make_unique<TfrxXMLItem>(name);
                current = root.get();
            }
            // toString copies the texts, because the reader's views do not outlast the next token.
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                current->SetProp(attribute.qualifiedName().toString(),
                                 attribute.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            // Text beside child elements loses the line breaks that indent them.
            if (current->Count() > 0)
                current->Value = current->Value.trimmed();
            // For the root this gives null, so blanks or line breaks behind the root are not added
            // to an item.
            current = current->Parent();
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces, for instance around a comment, and is joined
            // here. A piece of nothing but whitespace is dropped, also in an element without
            // children.
            if (current && !reader.isWhitespace())
                current->Value += reader.text();
            break;
        default:
            break;
        }
    }
    // The loop ends in the same way for a broken document as for a complete one; this test tells
    // them apart, and the partly built tree is freed when the exception leaves.
    if (reader.hasError())
        RaiseXml(QStringLiteral("Report.Error.XMLSyntax"),
                 {reader.lineNumber(), reader.columnNumber(), reader.errorString()});
    if (!root)
        RaiseXml(QStringLiteral("Report.Error.XMLNoRoot"), {});
    return root;
}

// ---------------------------------------------------------------------------
// Writing

bool IsXmlChar(char32_t Code)
{
    return Code == 0x9 || Code == 0xA || Code == 0xD || (Code >= 0x20 && Code <= 0xD7FF) ||
           (Code >= 0xE000 && Code <= 0xFFFD) || (Code >= 0x10000 && Code <= 0x10FFFF);
}

// Names come from documents that were read, or from the program; only what
// would break the markup is refused.
bool IsNameChar(QChar Ch)
{
    return !Ch.isSpace() && Ch.unicode() >= 0x20 && !QStringView(u"<>&\"'=/!?").contains(Ch);
}

void CheckName(const QString &Name)
{
    // The test for an empty name has to come first, since front() needs a character.
    // "ScriptText.Text" passes, ".Text" and "1st" are refused.
    const bool valid = !Name.isEmpty() && !Name.front().isDigit() && Name.front() != u'.' &&
                       Name.front() != u'-' && std::all_of(Name.begin(), Name.end(), IsNameChar);
    if (!valid)
        RaiseXml(QStringLiteral("Report.Error.XMLName"), {Name});
}

// The text escaped for XML; Attribute also escapes the quote, LF and tab.
void AppendEscaped(QString &Out, const QString &Text, bool Attribute)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text.at(i);
        char32_t code = ch.unicode();
        // A complete pair encodes a code from 0x10000 to 0x10FFFF, all of which XML permits, so
        // both halves are copied unchecked and ++i skips the second one.
        if (ch.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            Out += ch;
            Out += Text.at(++i);
            continue;
        }
        // What is still a surrogate here is a half without its partner, which has no UTF-8 form.
        // The message gives the code in hexadecimal.
        if (ch.isSurrogate() || !IsXmlChar(code))
            RaiseXml(QStringLiteral("Report.Error.XMLChar"), {QString::number(code, 16)});
        switch (code) {
        case '&':
            Out += u"&amp;";
            break;
        case '<':
            Out += u"&lt;";
            break;
        // Escaped in text as well, because "]]>" must not appear there literally.
        case '>':
            Out += u"&gt;";
            break;
        // A reader turns a literal CR LF into LF, so CR becomes a reference in text too: CR LF is
        // written as "&#13;" followed by a plain LF.
        case '\r':
            Out += u"&#13;";
            break;
        case '"':
            Out += Attribute ? QStringView(u"&quot;") : QStringView(u"\"");
            break;
        case '\n':
            Out += Attribute ? QStringView(u"&#10;") : QStringView(u"\n");
            break;
        case '\t':
            Out += Attribute ? QStringView(u"&#9;") : QStringView(u"\t");
            break;
        default:
            Out += ch;
        }
    }
}

// Builds the text of one tree in FOut; Write starts it anew, and WriteItem with its helpers
// appends to it.
class TXmlWriter
{
public:
    explicit TXmlWriter(bool AutoIndent) : FIndent(AutoIndent) {}

    QString Write(const TfrxXMLItem &Root)
    {
        FOut = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n");
        WriteItem(Root, 0);
        FOut += QStringLiteral("\r\n");
        return FOut;
    }

private:
    bool FIndent;
    QString FOut;

    void NewLine(int Level)
    {
        // Level 2 gives a line break and four blanks. Without indentation nothing is added, so
        // children follow each other directly.
        if (FIndent)
            FOut += QStringLiteral("\r\n") + QString(Level * 2, u' ');
    }

    void WriteItem(const TfrxXMLItem &Item, int Level)
    {
        CheckName(Item.Name);
        // The root needs no break of its own, as the XML declaration already ends with one.
        if (Level > 0)
            NewLine(Level);
        FOut += u'<' + Item.Name;
        for (int i = 0; i < Item.PropCount(); ++i) {
            CheckName(Item.PropName(i));
            FOut += u' ' + Item.PropName(i) + QStringLiteral("=\"");
            AppendEscaped(FOut, Item.PropValue(i), true);
            FOut += u'"';
        }
        if (Item.Count() == 0 && Item.Value.isEmpty()) {
            FOut += QStringLiteral("/>");
            return;
        }
        FOut += u'>';
        // The text goes in front of the first child, wherever it stood between the children when
        // it was read.
        AppendEscaped(FOut, Item.Value, false);
        for (int i = 0; i < Item.Count(); ++i)
            WriteItem(*Item.Items(i), Level + 1);
        // A leaf gets no break before its end tag, because the break would become part of its text
        // at the next reading.
        if (Item.Count() > 0)
            NewLine(Level);
        FOut += QStringLiteral("</") + Item.Name + u'>';
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Document

TfrxXMLDocument::TfrxXMLDocument() : FRoot(std::make_unique<TfrxXMLItem>()) {}

TfrxXMLDocument::~TfrxXMLDocument() = default;

void TfrxXMLDocument::Clear()
{
    // Pointers obtained from Root() before this call are dead afterwards.
    FRoot = std::make_unique<TfrxXMLItem>();
}

void TfrxXMLDocument::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseXml(QStringLiteral("Report.Error.XMLRead"), {FileName, file.errorString()});
    const QByteArray bytes = file.readAll();
    // readAll returns what it has got even when reading fails midway, so the error state has to be
    // asked before the bytes are parsed.
    if (file.error() != QFileDevice::NoError)
        RaiseXml(QStringLiteral("Report.Error.XMLRead"), {FileName, file.errorString()});
    try {
        LoadFromBytes(bytes);
    } catch (const EXMLError &error) {
        // The parser knows only bytes, so the file name is put in front of its message here.
        throw EXMLError(FileName + QStringLiteral(": ") + error.Message());
    }
}

void TfrxXMLDocument::LoadFromBytes(const QByteArray &Bytes)
{
    // When ParseDocument throws, the assignment does not happen and the old tree stays; on success
    // the old tree is freed.
    FRoot = ParseDocument(Bytes);
}

QByteArray TfrxXMLDocument::SaveToBytes() const
{
    if (!HasRoot())
        RaiseXml(QStringLiteral("Report.Error.XMLNoRoot"), {});
    // The three bytes in front are the UTF-8 byte order mark; the text itself is UTF-16 until
    // toUtf8.
    return QByteArray("\xEF\xBB\xBF") + TXmlWriter(AutoIndent).Write(*FRoot).toUtf8();
}

void TfrxXMLDocument::SaveToFile(const QString &FileName) const
{
    // Built whole before the file is touched: a text XML cannot carry raises here.
    const QByteArray bytes = SaveToBytes();
    TFileUtil::SaveBufferToFile(FileName, bytes);
}
