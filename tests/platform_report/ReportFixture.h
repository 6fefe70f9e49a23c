#pragma once
// Small layouts and data sets for the report tests: layouts are written as
// XML text from pieces, data sets are tables of rows in memory, and prepared
// pages are read back as the texts that landed on them.
#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace reporttest {

// A picture file of one colour.
inline QByteArray PngBytes(const QColor &Color, QSize Size = QSize(20, 10))
{
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Grabs a window into $TALLYVOX_SCREENSHOT_DIR when it is set, to look at.
inline void Screenshot(QWidget &Widget, const QString &Name)
{
    const QString folder = qEnvironmentVariable("TALLYVOX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        Widget.grab().save(folder + u'/' + Name + QStringLiteral(".png"));
}

// A prepared page painted at 96 dpi on white.
inline QImage PaintedPage(const TfrxPreparedReport &Pages, int Page)
{
    QImage image(Pages.Page(Page).SizePx().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Pages.PaintPage(painter, Page);
    painter.end();
    return image;
}

// Saves a prepared page into $TALLYVOX_SCREENSHOT_DIR when it is set, to look at.
inline void SavePage(const TfrxPreparedReport &Pages, int Page, const QString &Name)
{
    const QString folder = qEnvironmentVariable("TALLYVOX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        PaintedPage(Pages, Page).save(folder + u'/' + Name + QStringLiteral(".png"));
}

// The standard output of a reader program (xmllint, pdftotext, odt2txt...);
// its exit code in ExitCode, or a failure when it is not 0 and ExitCode is null.
inline QString RunReader(const QString &Program, const QStringList &Args, int *ExitCode = nullptr,
                         QString *Errors = nullptr)
{
    const QString path = QStandardPaths::findExecutable(Program);
    EXPECT_FALSE(path.isEmpty()) << Program.toStdString() << " is missing (scripts/packages.txt)";
    QProcess process;
    process.start(path, Args);
    process.waitForFinished(60000);
    if (ExitCode)
        *ExitCode = process.exitCode();
    else
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    if (Errors)
        *Errors = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The program's English message texts answer the language lookup while the
// object lives, so that messages show their arguments.
// The interface texts of one language file, for as long as the object lives;
// the lookup installed before comes back after it.
class TLanguageMessages
{
public:
    explicit TLanguageMessages(const QString &File) : FBefore(Hooks::TextLookup())
    {
        Texts() = Read(File);
        Hooks::SetTextLookup(&Lookup);
    }
    ~TLanguageMessages()
    {
        Texts() = FBeforeTexts;
        Hooks::SetTextLookup(FBefore);
    }
    TLanguageMessages(const TLanguageMessages &) = delete;
    TLanguageMessages &operator=(const TLanguageMessages &) = delete;

private:
    static QHash<QString, QString> &Texts()
    {
        static QHash<QString, QString> texts;
        return texts;
    }
    static QHash<QString, QString> Read(const QString &File)
    {
        QHash<QString, QString> result;
        const QString file =
            QStringLiteral(TALLYVOX_SOURCE_DIR) + QStringLiteral("/resources/Language/") + File;
        for (const QString &line : QString::fromUtf8(testutil::ReadBytes(file)).split(u'\n')) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0)
                result.insert(line.left(equals), line.mid(equals + 1).trimmed());
        }
        return result;
    }
    static QString Lookup(const QString &Key) { return Texts().value(Key, Key); }

    Hooks::TTextLookup FBefore;
    QHash<QString, QString> FBeforeTexts = Texts();
};

class TEnglishMessages : public TLanguageMessages
{
public:
    TEnglishMessages() : TLanguageMessages(QStringLiteral("CommonENG.lng")) {}
};

// An attribute value as the layout's writer escapes it.
inline QString Escape(const QString &Text)
{
    QString result = Text;
    result.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'\r', QStringLiteral("&#13;"))
        .replace(u'\n', QStringLiteral("&#10;"));
    return result;
}

inline QString Memo(const QString &Name, double Left, double Top, double Width, double Height,
                    const QString &Text, const QString &Extra = QString())
{
    return QStringLiteral(R"(<TfrxMemoView Name="%1" Left="%2" Top="%3" Width="%4" Height="%5" )"
                          R"(Text="%6" %7/>)")
        .arg(Name)
        .arg(Left)
        .arg(Top)
        .arg(Width)
        .arg(Height)
        .arg(Escape(Text), Extra);
}

// A band element; Attributes such as DataSetName="File".
inline QString Band(const QString &Tag, const QString &Name, double Top, double Height,
                    const QString &Content, const QString &Attributes = QString())
{
    return QStringLiteral(R"(<%1 Name="%2" Top="%3" Height="%4" %5>%6</%1>)")
        .arg(Tag, Name)
        .arg(Top)
        .arg(Height)
        .arg(Attributes, Content);
}

// A report of one page (millimetres; 10 mm margins) holding Bands.
inline QByteArray Layout(const QString &Bands, double PaperWidth = 210, double PaperHeight = 297,
                         const QString &RootAttributes = QString())
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>)"
                          R"(<TfrxReport Version="6.2" %4>)"
                          R"(<TfrxReportPage Name="Page1" PaperWidth="%1" PaperHeight="%2" )"
                          R"(LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">)"
                          R"(%3</TfrxReportPage></TfrxReport>)")
        .arg(PaperWidth)
        .arg(PaperHeight)
        .arg(Bands, RootAttributes)
        .toUtf8();
}

// Rows in memory; Rows may change between walks (a detail under its master).
class TTableDataSet : public TfrxUserDataSet
{
public:
    TTableDataSet(const QString &Name, const QStringList &FieldNames,
                  std::function<QList<QVariantList>()> Source)
        : FSource(std::move(Source))
    {
        SetUserName(Name);
        Fields = FieldNames;
        OnFirst = [this] { FRows = FSource(); };
        OnCheckEOF = [this](bool &Eof) { Eof = RecNo() >= FRows.size(); };
        OnGetValue = [this](const QString &Field, QVariant &Value) {
            for (qsizetype column = 0; column < Fields.size(); ++column)
                if (Fields.at(column).compare(Field, Qt::CaseInsensitive) == 0 &&
                    RecNo() < FRows.size())
                    Value = FRows.at(RecNo()).value(column);
        };
    }
    TTableDataSet(const QString &Name, const QStringList &FieldNames,
                  const QList<QVariantList> &Rows)
        : TTableDataSet(Name, FieldNames, [Rows] { return Rows; })
    {}

    QVariant Current(int Column) const { return FRows.value(RecNo()).value(Column); }

private:
    std::function<QList<QVariantList>()> FSource;
    QList<QVariantList> FRows;
};

struct TPlacedText
{
    int Page = 0;
    QString Text;
    QRectF Rect;
};

// Every memo text of the prepared report, page by page (pages from 0).
inline std::vector<TPlacedText> PlacedTexts(TfrxReport &Report)
{
    std::vector<TPlacedText> result;
    const TfrxPreparedReport &pages = Report.PreviewPages();
    for (int page = 0; page < pages.Count(); ++page)
        for (const TfrxDrawItem &item : pages.Page(page).Items)
            if (item.Kind == TfrxDrawKind::dkMemo)
                result.push_back({page, item.Text, item.Rect});
    return result;
}

inline QStringList PageTexts(TfrxReport &Report, int Page)
{
    QStringList result;
    for (const TPlacedText &text : PlacedTexts(Report))
        if (text.Page == Page)
            result << text.Text;
    return result;
}

// The first placed text equal to Text; Page -1 when there is none.
inline TPlacedText FindText(TfrxReport &Report, const QString &Text)
{
    for (const TPlacedText &placed : PlacedTexts(Report))
        if (placed.Text == Text)
            return placed;
    return {-1, QString(), QRectF()};
}

} // namespace reporttest
