/*
 * Writes a prepared report to XML and reads it back, both directions driven by the same tables of
 * fields, so a name or conversion is stated once. Saving walks styles, pictures, pages with their
 * items and then the outline, turning members into attribute text through the Encode overloads;
 * loading takes the same path back through Decode. Items refer to styles and pictures by index and
 * outline entries to pages, so the order of elements in the file matters. While reading, faults
 * travel as small private exceptions, which Load turns into messages with file name and line. The
 * caller's report is replaced at the very end, after the whole file has been accepted.
 */
#include "platform/report/PreparedReportFile.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace {

const QString RootName = QStringLiteral("TallyvoxPreparedReport");

// Used in both directions: the kind gives the element's name when writing, the name gives the kind
// when reading. The first entry also serves as the fallback of ItemName, so its place matters.
const struct
{
    TfrxDrawKind Kind;
    const char *Name;
} ItemNames[] = {{TfrxDrawKind::dkMemo, "Memo"},
                 {TfrxDrawKind::dkPicture, "Picture"},
                 {TfrxDrawKind::dkLine, "Line"},
                 {TfrxDrawKind::dkShape, "Shape"},
                 {TfrxDrawKind::dkCheckBox, "CheckBox"}};

// --- Values ------------------------------------------------------------------------------

// Thrown inside the reader with what is wrong; Load names the file and line.
struct TDamaged
{
    QString Reason;
    // 0: the line the reader stands on.
    qint64 Line = 0;
};

// An attribute as read, with its name for the error.
struct TValue
{
    QString Name;
    QString Text;

    // What is appended straight to the name, so its text must begin with a space: "Left" and " is
    // no number" give "Left is no number".
    [[noreturn]] void Damaged(const char *What) const
    {
        throw TDamaged{Name + QLatin1String(What)};
    }
};

// Pairs an enumerator with its name in the file. Reading goes by the name, so renumbering an enum
// leaves files readable, while changing a name here makes older files fail.
template <typename E> struct TEnumName
{
    E Value;
    const char *Name;
};

// The argument's value is ignored; its type picks the overload. An enum used as a field needs such
// an overload, or Encode and Decode do not compile for it. The tables are static because the
// returned span merely points into them.
std::span<const TEnumName<Qt::PenStyle>> NamesOf(Qt::PenStyle)
{
    static const TEnumName<Qt::PenStyle> names[] = {{Qt::SolidLine, "Solid"},
                                                    {Qt::DashLine, "Dash"},
                                                    {Qt::DotLine, "Dot"},
                                                    {Qt::DashDotLine, "DashDot"},
                                                    {Qt::DashDotDotLine, "DashDotDot"}};
    return names;
}

std::span<const TEnumName<TfrxDrawShape>> NamesOf(TfrxDrawShape)
{
    static const TEnumName<TfrxDrawShape> names[] = {
        {TfrxDrawShape::dsRectangle, "Rectangle"},
        {TfrxDrawShape::dsRoundRectangle, "RoundRectangle"},
        {TfrxDrawShape::dsEllipse, "Ellipse"},
        {TfrxDrawShape::dsTriangle, "Triangle"},
        {TfrxDrawShape::dsDiamond, "Diamond"},
        {TfrxDrawShape::dsDiagonal1, "Diagonal1"},
        {TfrxDrawShape::dsDiagonal2, "Diagonal2"}};
    return names;
}

std::span<const TEnumName<TfrxDrawMark>> NamesOf(TfrxDrawMark)
{
    static const TEnumName<TfrxDrawMark> names[] = {{TfrxDrawMark::dmCross, "Cross"},
                                                    {TfrxDrawMark::dmCheck, "Check"},
                                                    {TfrxDrawMark::dmLineCross, "LineCross"},
                                                    {TfrxDrawMark::dmPlus, "Plus"}};
    return names;
}

std::span<const TEnumName<TfrxDrawGradient>> NamesOf(TfrxDrawGradient)
{
    static const TEnumName<TfrxDrawGradient> names[] = {
        {TfrxDrawGradient::dgLinear, "Linear"},
        {TfrxDrawGradient::dgCentred, "Centred"},
        {TfrxDrawGradient::dgElliptic, "Elliptic"},
        {TfrxDrawGradient::dgRectangle, "Rectangle"}};
    return names;
}

std::span<const TEnumName<Qt::BrushStyle>> NamesOf(Qt::BrushStyle)
{
    static const TEnumName<Qt::BrushStyle> names[] = {
        {Qt::NoBrush, "None"},           {Qt::HorPattern, "Horizontal"},
        {Qt::VerPattern, "Vertical"},    {Qt::FDiagPattern, "FDiagonal"},
        {Qt::BDiagPattern, "BDiagonal"}, {Qt::CrossPattern, "Cross"},
        {Qt::DiagCrossPattern, "DiagCross"}};
    return names;
}

std::span<const TEnumName<QFont::HintingPreference>> NamesOf(QFont::HintingPreference)
{
    static const TEnumName<QFont::HintingPreference> names[] = {
        {QFont::PreferDefaultHinting, "Default"},
        {QFont::PreferNoHinting, "None"},
        {QFont::PreferVerticalHinting, "Vertical"},
        {QFont::PreferFullHinting, "Full"}};
    return names;
}

// Numbers are written exactly; colours "#AARRGGBB" (empty: none); switches "1" or "0".
QString Encode(double Value)
{
    // 17 significant digits bring back the same double when read again: 0.1 is written as
    // 0.10000000000000001. With fewer, positions could shift a little with every save and load.
    return QString::number(Value, 'g', 17);
}

QString Encode(int Value)
{
    return QString::number(Value);
}

QString Encode(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Encode(const QColor &Value)
{
    // HexArgb keeps the alpha; the default format of name() would drop it and make translucent
    // colours opaque.
    return Value.isValid() ? Value.name(QColor::HexArgb) : QString();
}

QString Encode(const QString &Value)
{
    return Value;
}

template <typename E>
requires std::is_enum_v<E> QString Encode(E Value)
{
    for (const auto &name : NamesOf(Value))
        if (name.Value == Value)
            return QLatin1String(name.Name);
    return QString::number(int(Value));
}

void Decode(const TValue &Value, double &Result)
{
    bool ok = false;
    Result = Value.Text.toDouble(&ok);
    if (!ok || !std::isfinite(Result))
        Value.Damaged(" is no number");
}

void Decode(const TValue &Value, int &Result)
{
    bool ok = false;
    Result = Value.Text.toInt(&ok);
    // Text such as "1.5", an empty value or a number beyond the range of int ends here.
    if (!ok)
        Value.Damaged(" is no whole number");
}

void Decode(const TValue &Value, bool &Result)
{
    // Any text other than "1" reads as off, without an error.
    Result = Value.Text == u"1";
}

void Decode(const TValue &Value, QColor &Result)
{
    Result = Value.Text.isEmpty() ? QColor() : QColor::fromString(Value.Text);
    // Empty text stands for no colour and is accepted; an invalid result is damage just when there
    // was text to parse. "#80FF0000" gives red with an alpha of 128.
    if (!Value.Text.isEmpty() && !Result.isValid())
        Value.Damaged(" is no colour");
}

void Decode(const TValue &Value, QString &Result)
{
    Result = Value.Text;
}

template <typename E>
requires std::is_enum_v<E>
void Decode(const TValue &Value, E &Result)
{
    // Result serves here to choose the table by its type. Names are compared with case, so "solid"
    // does not match "Solid" and is refused.
    for (const auto &name : NamesOf(Result))
        if (Value.Text == QLatin1String(name.Name)) {
            Result = name.Value;
            return;
        }
    Value.Damaged(" has no known value");
}

// For values that go through a setter or a clamp rather than straight into a member.
template <typename T> T Decoded(const TValue &Value)
{
    T result{};
    Decode(Value, result);
    return result;
}

// --- Fields ------------------------------------------------------------------------------

// One attribute of a saved structure. A field is one line of its table: a
// field added later gives the version that brought it, and older files,
// which lack it, keep its default.
template <typename S> struct TField
{
    const char *Name;
    // The first file version that must carry the attribute. With 2, a version 1 file may lack it
    // and the default stays, but a version 2 file without it is damaged. A new field therefore
    // needs a raised Version as well, or files saved just before would be refused.
    int Since;
    // Nothing: the attribute is left out, and a file without it keeps the default.
    std::optional<QString> (*Write)(const S &Object);
    // Called when the attribute is present, so it need not deal with a missing one.
    void (*Read)(const TValue &Value, S &Object);
    // Lets the attribute be absent in files of any version; needed wherever Write can return
    // nothing, or the reader would refuse what Save wrote.
    bool Optional = false;
};

// Finds the structure a member pointer belongs to, so that a table line names the member once and
// the field's type follows from it.
template <typename> struct TMemberOf;

template <typename S, typename M> struct TMemberOf<M S::*>
{
    using Struct = S;
};

// The field of a member, written as its type says.
template <auto Member>
TField<typename TMemberOf<decltype(Member)>::Struct> Field(const char *Name, int Since = 1)
{
    using S = typename TMemberOf<decltype(Member)>::Struct;
    // Write and Read are plain function pointers, so these lambdas may capture nothing. The member
    // reaches them as a template argument, and its type selects the Encode and Decode overloads.
    return {Name, Since,
            [](const S &Object) -> std::optional<QString> { return Encode(Object.*Member); },
            [](const TValue &Value, S &Object) { Decode(Value, Object.*Member); }};
}

// Spacings of memo text, kept within what a page can show.
template <auto Member> TField<TfrxDrawStyle> Spacing(const char *Name)
{
    return {Name, 2,
            [](const TfrxDrawStyle &Object) -> std::optional<QString> {
                return Encode(Object.*Member);
            },
            [](const TValue &Value, TfrxDrawStyle &Object) {
                // Values out of range are pulled in rather than refused: 5000 becomes 1000. A
                // value that is no number still counts as damage.
                Object.*Member = std::clamp(Decoded<double>(Value), -1000.0, 1000.0);
            }};
}

// Fonts are asked and set through their functions, not members. The engine
// gives its fonts pixel sizes; a point size is kept as such.
const TField<TfrxDrawStyle> StyleFields[] = {
    {"FontFamily", 1,
     [](const TfrxDrawStyle &S) -> std::optional<QString> { return S.Font.family(); },
     [](const TValue &V, TfrxDrawStyle &S) { S.Font.setFamily(V.Text); }},
    {"FontPixelSize", 1,
     [](const TfrxDrawStyle &S) -> std::optional<QString> {
         // A QFont holds its size either in pixels or in points, and pixelSize() is -1 in the
         // second case. This test and its opposite in FontPointSize ensure that one of the two
         // attributes is written, not both.
         if (S.Font.pixelSize() > 0)
             return Encode(S.Font.pixelSize());
         return std::nullopt;
     },
     [](const TValue &V, TfrxDrawStyle &S) {
         // QFont rejects sizes of zero or less, so 0 is raised to 1 before it gets there.
         S.Font.setPixelSize(std::clamp(Decoded<int>(V), 1, 10000));
     },
     true},
    {"FontPointSize", 1,
     [](const TfrxDrawStyle &S) -> std::optional<QString> {
         if (S.Font.pixelSize() > 0)
             return std::nullopt;
         // Reached when the font has no pixel size. The fractional form keeps sizes such as 8.5.
         return Encode(S.Font.pointSizeF());
     },
     [](const TValue &V, TfrxDrawStyle &S) {
         // Setting a point size also drops any pixel size of the default font, so the font returns
         // with the unit it was saved with.
         S.Font.setPointSizeF(std::clamp(Decoded<double>(V), 1.0, 10000.0));
     },
     true},
    {"Bold", 1,
     [](const TfrxDrawStyle &S) -> std::optional<QString> { return Encode(S.Font.bold()); },
     [](const TValue &V, TfrxDrawStyle &S) { S.Font.setBold(Decoded<bool>(V)); }},
    {"Italic", 1,
     [](const TfrxDrawStyle &S) -> std::optional<QString> { return Encode(S.Font.italic()); },
     [](const TValue &V, TfrxDrawStyle &S) { S.Font.setItalic(Decoded<bool>(V)); }},
    {"Underline", 1,
     [](const TfrxDrawStyle &S) -> std::optional<QString> { return Encode(S.Font.underline()); },
     [](const TValue &V, TfrxDrawStyle &S) { S.Font.setUnderline(Decoded<bool>(V)); }},
    {"StrikeOut", 1,
     [](const TfrxDrawStyle &S) -> std::optional<QString> { return Encode(S.Font.strikeOut()); },
     [](const TValue &V, TfrxDrawStyle &S) { S.Font.setStrikeOut(Decoded<bool>(V)); }},
    {"FontHinting", 2,
     [](const TfrxDrawStyle &S) -> std::optional<QString> {
         return Encode(S.Font.hintingPreference());
     },
     [](const TValue &V, TfrxDrawStyle &S) {
         S.Font.setHintingPreference(Decoded<QFont::HintingPreference>(V));
     }},
    Field<&TfrxDrawStyle::TextColor>("TextColor"),
    Field<&TfrxDrawStyle::FillColor>("FillColor"),
    Field<&TfrxDrawStyle::TextFlags>("TextFlags"),
    Field<&TfrxDrawStyle::GapX>("GapX"),
    Field<&TfrxDrawStyle::GapY>("GapY"),
    Field<&TfrxDrawStyle::FrameSides>("FrameSides"),
    Field<&TfrxDrawStyle::FrameWidth>("FrameWidth"),
    Field<&TfrxDrawStyle::FrameColor>("FrameColor"),
    Field<&TfrxDrawStyle::FrameStyle>("FrameStyle", 2),
    Field<&TfrxDrawStyle::DoubleFrame>("DoubleFrame", 2),
    Field<&TfrxDrawStyle::ShadowWidth>("ShadowWidth", 2),
    Field<&TfrxDrawStyle::ShadowColor>("ShadowColor", 2),
    Field<&TfrxDrawStyle::Rotation>("Rotation", 2),
    Field<&TfrxDrawStyle::KeepAspectRatio>("KeepAspectRatio"),
    Field<&TfrxDrawStyle::Center>("Center"),
    Field<&TfrxDrawStyle::Stretched>("Stretched"),
    Field<&TfrxDrawStyle::Shape>("Shape", 2),
    Field<&TfrxDrawStyle::Curve>("Curve", 2),
    Field<&TfrxDrawStyle::GradientEnd>("GradientEnd", 2),
    Field<&TfrxDrawStyle::GradientVertical>("GradientVertical", 2),
    Field<&TfrxDrawStyle::CheckMark>("CheckMark", 2),
    Field<&TfrxDrawStyle::UncheckMark>("UncheckMark", 2),
    Field<&TfrxDrawStyle::CheckColor>("CheckColor", 2),
    Field<&TfrxDrawStyle::GradientForm>("GradientForm", 2),
    Field<&TfrxDrawStyle::Pattern>("Pattern", 2),
    Field<&TfrxDrawStyle::PatternColor>("PatternColor", 2),
    Field<&TfrxDrawStyle::HtmlTags>("HtmlTags", 2),
    Spacing<&TfrxDrawStyle::CharSpacing>("CharSpacing"),
    Spacing<&TfrxDrawStyle::LineSpacing>("LineSpacing"),
    Spacing<&TfrxDrawStyle::ParagraphGap>("ParagraphGap"),
    Field<&TfrxDrawStyle::Underlines>("Underlines", 2),
};

// None of these is optional, so a page lacking one is refused. The items of a page are child
// elements and are handled by Save and ReadPage, not by this table.
const TField<TfrxPreparedPage> PageFields[] = {
    Field<&TfrxPreparedPage::PaperWidth>("PaperWidth"),
    Field<&TfrxPreparedPage::PaperHeight>("PaperHeight"),
    Field<&TfrxPreparedPage::Landscape>("Landscape"),
};

// The kind is the element's name.
const TField<TfrxDrawItem> ItemFields[] = {
    Field<&TfrxDrawItem::Style>("Style"),
    {"Image", 1,
     [](const TfrxDrawItem &I) -> std::optional<QString> {
         // A negative index means no picture and leaves no attribute; ReadPage accepts -1 in the
         // same sense.
         if (I.Image >= 0)
             return Encode(I.Image);
         return std::nullopt;
     },
     [](const TValue &V, TfrxDrawItem &I) { I.Image = Decoded<int>(V); }, true},
    Field<&TfrxDrawItem::Row>("Row"),
    {"Left", 1, [](const TfrxDrawItem &I) -> std::optional<QString> { return Encode(I.Rect.x()); },
     [](const TValue &V, TfrxDrawItem &I) { I.Rect.moveLeft(Decoded<double>(V)); }},
    {"Top", 1, [](const TfrxDrawItem &I) -> std::optional<QString> { return Encode(I.Rect.y()); },
     [](const TValue &V, TfrxDrawItem &I) { I.Rect.moveTop(Decoded<double>(V)); }},
    {"Width", 1,
     [](const TfrxDrawItem &I) -> std::optional<QString> { return Encode(I.Rect.width()); },
     [](const TValue &V, TfrxDrawItem &I) { I.Rect.setWidth(Decoded<double>(V)); }},
    {"Height", 1,
     [](const TfrxDrawItem &I) -> std::optional<QString> { return Encode(I.Rect.height()); },
     [](const TValue &V, TfrxDrawItem &I) { I.Rect.setHeight(Decoded<double>(V)); }},
    {"Text", 1,
     [](const TfrxDrawItem &I) -> std::optional<QString> {
         // Items without text get no attribute, which the optional flag of this field allows when
         // reading.
         if (I.Text.isEmpty())
             return std::nullopt;
         return I.Text;
     },
     [](const TValue &V, TfrxDrawItem &I) { I.Text = V.Text; }, true},
};

// The outline came with version 2. The table checks just that the values are there and can be
// read; whether level and page make sense is tested in ReadOutline.
const TField<TfrxOutlineItem> OutlineFields[] = {
    Field<&TfrxOutlineItem::Text>("Text", 2),
    Field<&TfrxOutlineItem::Level>("Level", 2),
    Field<&TfrxOutlineItem::Page>("Page", 2),
    Field<&TfrxOutlineItem::Top>("Top", 2),
};

// --- Writing -----------------------------------------------------------------------------

template <typename S>
void WriteElement(QXmlStreamWriter &Xml, const QString &Name, std::span<const TField<S>> Fields,
                  const S &Object)
{
    // The element is left open, so that a page can receive its items. The caller must close it
    // with writeEndElement, or the next element would become its child.
    Xml.writeStartElement(Name);
    // QXmlStreamWriter takes attributes directly after the start tag, so they must be complete
    // before any child is written.
    for (const TField<S> &field : Fields)
        if (const std::optional<QString> text = field.Write(Object))
            Xml.writeAttribute(QLatin1String(field.Name), *text);
}

// A null picture still gets an element, an empty one. Items name pictures by index, and skipping
// one would shift all that follow.
void WriteImage(QXmlStreamWriter &Xml, const QImage &Image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!Image.isNull())
        Image.save(&buffer, "PNG");
    // Base64 is pure ASCII, so the conversion through Latin-1 loses nothing and the text needs no
    // escaping.
    Xml.writeTextElement(QStringLiteral("Image"), QString::fromLatin1(png.toBase64()));
}

// A kind without an entry in the table is written as Memo.
QLatin1String ItemName(TfrxDrawKind Kind)
{
    for (const auto &name : ItemNames)
        if (name.Kind == Kind)
            return QLatin1String(name.Name);
    return QLatin1String(ItemNames[0].Name);
}

// --- Reading -----------------------------------------------------------------------------

struct TNewer
{
    // The version the file claims. A type of its own lets Load tell the user that the file is
    // newer instead of calling it damaged.
    int Version;
};

// Reads the document in one forward pass. Malformed XML does not throw: readNextStartElement then
// returns false, the loops end as if the element were finished, and the caller has to ask the
// stream for its error afterwards.
class TReader
{
public:
    explicit TReader(QXmlStreamReader &Xml) : FXml(Xml) {}

    void Read(TfrxPreparedReport &Report)
    {
        if (!FXml.readNextStartElement() || FXml.name() != RootName)
            throw TDamaged{QStringLiteral("no ") + RootName};
        // Must come before any field, since ReadAttributes decides by the version what may be
        // missing. A root without the attribute yields empty text, which Decode refuses as no
        // whole number.
        FVersion = Decoded<int>(Value(QStringLiteral("Version")));
        if (FVersion > TfrxPreparedReportFile::Version)
            throw TNewer{FVersion};
        // The loop accepts the elements in any order, but references are checked against what has
        // been read so far: a page using a style that follows it is refused.
        while (FXml.readNextStartElement()) {
            if (FXml.name() == u"Style")
                Report.AddStyle(ReadFields<TfrxDrawStyle>(StyleFields));
            else if (FXml.name() == u"Image")
                Report.AddImage(ReadImage());
            else if (FXml.name() == u"Page")
                ReadPage(Report);
            else if (FXml.name() == u"Outline")
                ReadOutline(Report);
            else
                Unknown();
        }
    }

private:
    // A missing attribute gives empty text here, so ReadAttributes asks hasAttribute first.
    TValue Value(const QString &Name) const
    {
        return {Name, FXml.attributes().value(Name).toString()};
    }

    [[noreturn]] void Unknown() const
    {
        throw TDamaged{QStringLiteral("unknown element ") + FXml.name().toString()};
    }

    template <typename S> void ReadAttributes(std::span<const TField<S>> Fields, S &Object) const
    {
        // Goes by the table rather than by the file, so attributes unknown to the table are passed
        // over, whereas unknown elements are refused.
        for (const TField<S> &field : Fields) {
            const QString name = QLatin1String(field.Name);
            if (FXml.attributes().hasAttribute(name))
                field.Read(Value(name), Object);
            else if (!field.Optional && FVersion >= field.Since)
                throw TDamaged{name + QStringLiteral(" is missing")};
        }
    }

    // An element of attributes only, over a default object.
    template <typename S> S ReadFields(std::span<const TField<S>> Fields)
    {
        // Attributes the file may lack keep the values this default object starts with.
        S object;
        ReadAttributes(Fields, object);
        // Also moves the stream past the end tag. Without it the caller's loop would take that end
        // tag for the end of the parent and stop early.
        if (FXml.readNextStartElement())
            Unknown();
        return object;
    }

    QImage ReadImage()
    {
        // readElementText consumes the end tag too and sets an error on the stream if it meets a
        // child element; Load reports that one after the pass.
        const QByteArray png = QByteArray::fromBase64(FXml.readElementText().toLatin1());
        // An empty element is a null picture, as WriteImage writes it, and keeps its index. Data
        // that is there but cannot be decoded is damage.
        if (png.isEmpty())
            return {};
        QImage image;
        if (!image.loadFromData(png, "PNG"))
            throw TDamaged{QStringLiteral("a picture cannot be read")};
        return image;
    }

    void ReadPage(TfrxPreparedReport &Report)
    {
        // Both bounds are included: 210 by 297 passes, 0.5 or 20000 does not.
        const auto inRange = [](double Millimetres) {
            return Millimetres >= 1 && Millimetres <= 10000;
        };
        // Read into a temporary first, so the size is checked before a page is added with it.
        TfrxPreparedPage paper;
        ReadAttributes<TfrxPreparedPage>(PageFields, paper);
        if (!inRange(paper.PaperWidth) || !inRange(paper.PaperHeight))
            throw TDamaged{QStringLiteral("paper size out of range")};
        // The items below go in through this reference, and no other page is added until the loop
        // is done.
        TfrxPreparedPage &page =
            Report.AddPage(paper.PaperWidth, paper.PaperHeight, paper.Landscape);
        while (FXml.readNextStartElement()) {
            const auto found =
                std::find_if(std::begin(ItemNames), std::end(ItemNames), [this](const auto &Name) {
                    return FXml.name() == QLatin1String(Name.Name);
                });
            if (found == std::end(ItemNames))
                Unknown();
            // Taken before the item is read: ReadFields moves on to the end tag, and the message
            // should point to where the item starts.
            const qint64 line = FXml.lineNumber();
            // The rectangle comes in four parts. Moving an edge keeps the size and setting a size
            // keeps the corner, so the order of these fields in the table does not matter.
            TfrxDrawItem item = ReadFields<TfrxDrawItem>(ItemFields);
            item.Kind = found->Kind;
            // With three styles, 0 to 2 are accepted. Checking here means that code using the
            // loaded items need not fear an index out of range.
            if (item.Style < 0 || item.Style >= Report.StyleCount())
                throw TDamaged{QStringLiteral("no style ") + QString::number(item.Style), line};
            // With two pictures, -1, 0 and 1 are accepted, -1 meaning none.
            if (item.Image < -1 || item.Image >= Report.ImageCount())
                throw TDamaged{QStringLiteral("no picture ") + QString::number(item.Image), line};
            page.Items.push_back(std::move(item));
        }
    }

    void ReadOutline(TfrxPreparedReport &Report)
    {
        const qint64 line = FXml.lineNumber();
        TfrxOutlineItem entry = ReadFields<TfrxOutlineItem>(OutlineFields);
        // An entry may go at most one level below the one before it, and the first must be at
        // level 0. Levels 0, 1, 2, 0 pass; 0, 2 is refused, as the entry would have no parent.
        const int deepest = Report.Outline().empty() ? 0 : Report.Outline().back().Level + 1;
        if (entry.Level < 0 || entry.Level > deepest)
            throw TDamaged{QStringLiteral("outline level out of order"), line};
        // Pages are counted from 0 and must stand before the outline in the file; a report without
        // pages can have no entries.
        if (entry.Page < 0 || entry.Page >= Report.Count())
            throw TDamaged{QStringLiteral("outline entry of no page"), line};
        Report.Outline().push_back(std::move(entry));
    }

    // Shared with Load, which still asks it for line number and error after the reader has thrown
    // or finished.
    QXmlStreamReader &FXml;
    int FVersion = 1;
};

// The message receives file name, line and reason in this order, and its text relies on that.
[[noreturn]] void RaiseDamaged(const QString &FileName, qint64 Line, const QString &Reason)
{
    throw EReportError(Hooks::GetVarFormat(QStringLiteral("Report.Error.PreparedDamaged"),
                                           {FileName, Line, Reason}));
}

} // namespace

void TfrxPreparedReportFile::Save(const TfrxPreparedReport &Report, const QString &FileName)
{
    // Comes first because opening the file does not create missing folders.
    TFileUtil::CreateFolder(FileName);
    QSaveFile file(FileName);
    // The error text is fetched at the moment of the call, so one lambda serves both opening and
    // committing. Throwing before the commit discards the temporary file and leaves an existing
    // report untouched.
    const auto fail = [&] {
        throw EFileError(Hooks::GetVarFormat(QStringLiteral("Report.Error.ExportWrite"),
                                             {FileName, file.errorString()}));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    QXmlStreamWriter xml(&file);
    // Puts elements on lines of their own, which makes the line numbers in the reader's messages
    // useful.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(RootName);
    // The current format's number, also for a report that was loaded from an older file.
    xml.writeAttribute(QStringLiteral("Version"), QString::number(Version));
    // Styles and pictures go out in index order and ahead of the pages, because items refer to
    // them by position and the reader checks those references at once.
    for (int i = 0; i < Report.StyleCount(); ++i) {
        WriteElement<TfrxDrawStyle>(xml, QStringLiteral("Style"), StyleFields, Report.Style(i));
        xml.writeEndElement();
    }
    for (int i = 0; i < Report.ImageCount(); ++i)
        WriteImage(xml, Report.Image(i));
    for (int i = 0; i < Report.Count(); ++i) {
        const TfrxPreparedPage &page = Report.Page(i);
        WriteElement<TfrxPreparedPage>(xml, QStringLiteral("Page"), PageFields, page);
        for (const TfrxDrawItem &item : page.Items) {
            WriteElement<TfrxDrawItem>(xml, ItemName(item.Kind), ItemFields, item);
            xml.writeEndElement();
        }
        // Closes the page after its items; each item has closed itself in the loop.
        xml.writeEndElement();
    }
    for (const TfrxOutlineItem &entry : Report.Outline()) {
        WriteElement<TfrxOutlineItem>(xml, QStringLiteral("Outline"), OutlineFields, entry);
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    // If the stream has failed, commit is not even tried and the old file stays. A failed commit
    // is reported in the same way.
    if (xml.hasError() || !file.commit())
        fail();
}

void TfrxPreparedReportFile::Load(TfrxPreparedReport &Report, const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(Hooks::GetVarFormat(QStringLiteral("Report.Error.XMLRead"),
                                             {FileName, file.errorString()}));
    if (file.size() > MaxFileSize)
        RaiseDamaged(FileName, 0, Hooks::GetVar(QStringLiteral("Report.Error.PreparedTooLarge")));
    QXmlStreamReader xml(&file);
    // Filled in place of the caller's report, so any exception below leaves that one as it was.
    TfrxPreparedReport loaded;
    try {
        TReader(xml).Read(loaded);
    } catch (const TDamaged &damaged) {
        // A line noted at the throw wins, as the stream may have moved on since; otherwise its
        // present position is used.
        RaiseDamaged(FileName, damaged.Line > 0 ? damaged.Line : xml.lineNumber(), damaged.Reason);
    } catch (const TNewer &newer) {
        throw EReportError(Hooks::GetVarFormat(QStringLiteral("Report.Error.PreparedVersion"),
                                               {FileName, newer.Version}));
    }
    // A truncated or malformed file may end the reader's loops without an exception, so this check
    // must stand before the result is handed over.
    if (xml.hasError())
        RaiseDamaged(FileName, xml.lineNumber(), xml.errorString());
    Report = std::move(loaded);
}
