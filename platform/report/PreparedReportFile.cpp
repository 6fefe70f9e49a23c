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

namespace {

const QString RootName = QStringLiteral("TallyvoxPreparedReport");

const struct
{
    TfrxDrawKind Kind;
    const char *Name;
} ItemNames[] = {{TfrxDrawKind::dkMemo, "Memo"},
                 {TfrxDrawKind::dkPicture, "Picture"},
                 {TfrxDrawKind::dkLine, "Line"},
                 {TfrxDrawKind::dkShape, "Shape"},
                 {TfrxDrawKind::dkCheckBox, "CheckBox"}};

QString Number(double Value)
{
    return QString::number(Value, 'g', 17);
}

QString Colour(const QColor &Colour)
{
    return Colour.isValid() ? Colour.name(QColor::HexArgb) : QString();
}

QString Flag(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

void WriteStyle(QXmlStreamWriter &Xml, const TfrxDrawStyle &Style)
{
    Xml.writeStartElement(QStringLiteral("Style"));
    const QFont &font = Style.Font;
    Xml.writeAttribute(QStringLiteral("FontFamily"), font.family());
    if (font.pixelSize() > 0)
        Xml.writeAttribute(QStringLiteral("FontPixelSize"), QString::number(font.pixelSize()));
    else
        Xml.writeAttribute(QStringLiteral("FontPointSize"), Number(font.pointSizeF()));
    Xml.writeAttribute(QStringLiteral("Bold"), Flag(font.bold()));
    Xml.writeAttribute(QStringLiteral("Italic"), Flag(font.italic()));
    Xml.writeAttribute(QStringLiteral("Underline"), Flag(font.underline()));
    Xml.writeAttribute(QStringLiteral("StrikeOut"), Flag(font.strikeOut()));
    Xml.writeAttribute(QStringLiteral("TextColor"), Colour(Style.TextColor));
    Xml.writeAttribute(QStringLiteral("FillColor"), Colour(Style.FillColor));
    Xml.writeAttribute(QStringLiteral("TextFlags"), QString::number(Style.TextFlags));
    Xml.writeAttribute(QStringLiteral("GapX"), Number(Style.GapX));
    Xml.writeAttribute(QStringLiteral("GapY"), Number(Style.GapY));
    Xml.writeAttribute(QStringLiteral("FrameSides"), QString::number(Style.FrameSides));
    Xml.writeAttribute(QStringLiteral("FrameWidth"), Number(Style.FrameWidth));
    Xml.writeAttribute(QStringLiteral("FrameColor"), Colour(Style.FrameColor));
    Xml.writeAttribute(QStringLiteral("KeepAspectRatio"), Flag(Style.KeepAspectRatio));
    Xml.writeAttribute(QStringLiteral("Center"), Flag(Style.Center));
    Xml.writeAttribute(QStringLiteral("Stretched"), Flag(Style.Stretched));
    // The memo text's layout, only where it is set: older files stay as they were.
    if (Style.HtmlTags)
        Xml.writeAttribute(QStringLiteral("HtmlTags"), Flag(true));
    if (Style.Underlines)
        Xml.writeAttribute(QStringLiteral("Underlines"), Flag(true));
    for (const auto &[name, value] :
         {std::pair{"CharSpacing", Style.CharSpacing}, std::pair{"LineSpacing", Style.LineSpacing},
          std::pair{"ParagraphGap", Style.ParagraphGap}})
        if (value != 0)
            Xml.writeAttribute(QLatin1String(name), Number(value));
    Xml.writeEndElement();
}

void WriteImage(QXmlStreamWriter &Xml, const QImage &Image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!Image.isNull())
        Image.save(&buffer, "PNG");
    Xml.writeTextElement(QStringLiteral("Image"), QString::fromLatin1(png.toBase64()));
}

void WriteItem(QXmlStreamWriter &Xml, const TfrxDrawItem &Item)
{
    for (const auto &name : ItemNames)
        if (name.Kind == Item.Kind)
            Xml.writeStartElement(QLatin1String(name.Name));
    Xml.writeAttribute(QStringLiteral("Style"), QString::number(Item.Style));
    if (Item.Image >= 0)
        Xml.writeAttribute(QStringLiteral("Image"), QString::number(Item.Image));
    Xml.writeAttribute(QStringLiteral("Row"), QString::number(Item.Row));
    Xml.writeAttribute(QStringLiteral("Left"), Number(Item.Rect.x()));
    Xml.writeAttribute(QStringLiteral("Top"), Number(Item.Rect.y()));
    Xml.writeAttribute(QStringLiteral("Width"), Number(Item.Rect.width()));
    Xml.writeAttribute(QStringLiteral("Height"), Number(Item.Rect.height()));
    if (!Item.Text.isEmpty())
        Xml.writeAttribute(QStringLiteral("Text"), Item.Text);
    Xml.writeEndElement();
}

// --- Reading -----------------------------------------------------------------------------

// Thrown inside the reader with what is wrong; Load names the file and line.
struct TDamaged
{
    QString Reason;
};

struct TNewer
{
    int Version;
};

class TReader
{
public:
    explicit TReader(QXmlStreamReader &Xml) : FXml(Xml) {}

    void Read(TfrxPreparedReport &Report)
    {
        if (!FXml.readNextStartElement() || FXml.name() != RootName)
            throw TDamaged{QStringLiteral("no ") + RootName};
        const int version = Integer(QStringLiteral("Version"));
        if (version > TfrxPreparedReportFile::Version)
            throw TNewer{version};
        while (FXml.readNextStartElement()) {
            if (FXml.name() == u"Style")
                Report.AddStyle(ReadStyle());
            else if (FXml.name() == u"Image")
                Report.AddImage(ReadImage());
            else if (FXml.name() == u"Page")
                ReadPage(Report);
            else
                throw TDamaged{QStringLiteral("unknown element ") + FXml.name().toString()};
        }
    }

private:
    QString Text(const QString &Name) const { return FXml.attributes().value(Name).toString(); }

    double Real(const QString &Name) const
    {
        bool ok = false;
        const double value = Text(Name).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw TDamaged{Name + QStringLiteral(" is no number")};
        return value;
    }

    int Integer(const QString &Name) const
    {
        bool ok = false;
        const int value = Text(Name).toInt(&ok);
        if (!ok)
            throw TDamaged{Name + QStringLiteral(" is no whole number")};
        return value;
    }

    bool Boolean(const QString &Name) const { return Text(Name) == u"1"; }

    QColor ReadColour(const QString &Name) const
    {
        const QString text = Text(Name);
        if (text.isEmpty())
            return {};
        const QColor colour = QColor::fromString(text);
        if (!colour.isValid())
            throw TDamaged{Name + QStringLiteral(" is no colour")};
        return colour;
    }

    TfrxDrawStyle ReadStyle()
    {
        TfrxDrawStyle style;
        style.Font.setFamily(Text(QStringLiteral("FontFamily")));
        if (FXml.attributes().hasAttribute(QStringLiteral("FontPixelSize")))
            style.Font.setPixelSize(std::clamp(Integer(QStringLiteral("FontPixelSize")), 1, 10000));
        else
            style.Font.setPointSizeF(
                std::clamp(Real(QStringLiteral("FontPointSize")), 1.0, 10000.0));
        style.Font.setBold(Boolean(QStringLiteral("Bold")));
        style.Font.setItalic(Boolean(QStringLiteral("Italic")));
        style.Font.setUnderline(Boolean(QStringLiteral("Underline")));
        style.Font.setStrikeOut(Boolean(QStringLiteral("StrikeOut")));
        style.TextColor = ReadColour(QStringLiteral("TextColor"));
        style.FillColor = ReadColour(QStringLiteral("FillColor"));
        style.TextFlags = Integer(QStringLiteral("TextFlags"));
        style.GapX = Real(QStringLiteral("GapX"));
        style.GapY = Real(QStringLiteral("GapY"));
        style.FrameSides = Integer(QStringLiteral("FrameSides"));
        style.FrameWidth = Real(QStringLiteral("FrameWidth"));
        style.FrameColor = ReadColour(QStringLiteral("FrameColor"));
        style.KeepAspectRatio = Boolean(QStringLiteral("KeepAspectRatio"));
        style.Center = Boolean(QStringLiteral("Center"));
        style.Stretched = Boolean(QStringLiteral("Stretched"));
        style.HtmlTags = Boolean(QStringLiteral("HtmlTags"));
        style.Underlines = Boolean(QStringLiteral("Underlines"));
        for (const auto &[name, value] : {std::pair{"CharSpacing", &style.CharSpacing},
                                          std::pair{"LineSpacing", &style.LineSpacing},
                                          std::pair{"ParagraphGap", &style.ParagraphGap}})
            if (FXml.attributes().hasAttribute(QLatin1String(name)))
                *value = std::clamp(Real(QLatin1String(name)), -1000.0, 1000.0);
        FXml.skipCurrentElement();
        return style;
    }

    QImage ReadImage()
    {
        const QByteArray png = QByteArray::fromBase64(FXml.readElementText().toLatin1());
        if (png.isEmpty())
            return {};
        QImage image;
        if (!image.loadFromData(png, "PNG"))
            throw TDamaged{QStringLiteral("a picture cannot be read")};
        return image;
    }

    void ReadPage(TfrxPreparedReport &Report)
    {
        const double width = Real(QStringLiteral("PaperWidth"));
        const double height = Real(QStringLiteral("PaperHeight"));
        if (width < 1 || height < 1 || width > 10000 || height > 10000)
            throw TDamaged{QStringLiteral("paper size out of range")};
        TfrxPreparedPage &page =
            Report.AddPage(width, height, Boolean(QStringLiteral("Landscape")));
        while (FXml.readNextStartElement()) {
            const auto found =
                std::find_if(std::begin(ItemNames), std::end(ItemNames), [this](const auto &Name) {
                    return FXml.name() == QLatin1String(Name.Name);
                });
            if (found == std::end(ItemNames))
                throw TDamaged{QStringLiteral("unknown element ") + FXml.name().toString()};
            TfrxDrawItem item;
            item.Kind = found->Kind;
            item.Style = Integer(QStringLiteral("Style"));
            if (item.Style < 0 || item.Style >= Report.StyleCount())
                throw TDamaged{QStringLiteral("no style ") + QString::number(item.Style)};
            if (FXml.attributes().hasAttribute(QStringLiteral("Image"))) {
                item.Image = Integer(QStringLiteral("Image"));
                if (item.Image < 0 || item.Image >= Report.ImageCount())
                    throw TDamaged{QStringLiteral("no picture ") + QString::number(item.Image)};
            }
            item.Row = Integer(QStringLiteral("Row"));
            item.Rect = QRectF(Real(QStringLiteral("Left")), Real(QStringLiteral("Top")),
                               Real(QStringLiteral("Width")), Real(QStringLiteral("Height")));
            item.Text = Text(QStringLiteral("Text"));
            page.Items.push_back(std::move(item));
            FXml.skipCurrentElement();
        }
    }

    QXmlStreamReader &FXml;
};

[[noreturn]] void RaiseDamaged(const QString &FileName, qint64 Line, const QString &Reason)
{
    throw EReportError(Hooks::GetVarFormat(QStringLiteral("Report.Error.PreparedDamaged"),
                                           {FileName, Line, Reason}));
}

} // namespace

void TfrxPreparedReportFile::Save(const TfrxPreparedReport &Report, const QString &FileName)
{
    TFileUtil::CreateFolder(FileName);
    QSaveFile file(FileName);
    const auto fail = [&] {
        throw EFileError(Hooks::GetVarFormat(QStringLiteral("Report.Error.ExportWrite"),
                                             {FileName, file.errorString()}));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(RootName);
    xml.writeAttribute(QStringLiteral("Version"), QString::number(Version));
    for (int i = 0; i < Report.StyleCount(); ++i)
        WriteStyle(xml, Report.Style(i));
    for (int i = 0; i < Report.ImageCount(); ++i)
        WriteImage(xml, Report.Image(i));
    for (int i = 0; i < Report.Count(); ++i) {
        const TfrxPreparedPage &page = Report.Page(i);
        xml.writeStartElement(QStringLiteral("Page"));
        xml.writeAttribute(QStringLiteral("PaperWidth"), Number(page.PaperWidth));
        xml.writeAttribute(QStringLiteral("PaperHeight"), Number(page.PaperHeight));
        xml.writeAttribute(QStringLiteral("Landscape"), Flag(page.Landscape));
        for (const TfrxDrawItem &item : page.Items)
            WriteItem(xml, item);
        xml.writeEndElement();
    }
    xml.writeEndDocument();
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
    TfrxPreparedReport loaded;
    try {
        TReader(xml).Read(loaded);
    } catch (const TDamaged &damaged) {
        RaiseDamaged(FileName, xml.lineNumber(), damaged.Reason);
    } catch (const TNewer &newer) {
        throw EReportError(Hooks::GetVarFormat(QStringLiteral("Report.Error.PreparedVersion"),
                                               {FileName, newer.Version}));
    }
    if (xml.hasError())
        RaiseDamaged(FileName, xml.lineNumber(), xml.errorString());
    Report = std::move(loaded);
}
