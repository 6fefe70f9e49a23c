// Arbitrary bytes as a report layout and as expressions: read into the layout
// document and its drawing view, every memo text and picture link parsed and
// evaluated, the layout merged over itself as its own parent, written and read
// back (which must give the same bytes); prepared by the engine over a small
// data set, with a low page limit, and its first page painted; then the whole
// text as one expression.
#include "platform/report/Expression.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportValues.h"
#include "platform/report/XMLDocument.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Every field, name and function answers a value of another kind.
class TFuzzContext : public IfrxExpressionContext
{
public:
    TFuzzContext() : FFormat(FormatSettingsOf(QLocale(QLocale::Russian, QLocale::Russia))) {}

    QVariant FieldValue(const QString &DataSet, const QString &Field) override
    {
        switch ((DataSet.size() + Field.size()) % 4) {
        case 0:
            return Field;
        case 1:
            return qint64(DataSet.size()) * 1000000007;
        case 2:
            return 1e300 / double(Field.size() + 1);
        default:
            return QVariant();
        }
    }
    bool NameValue(const QString &Name, QVariant &Value) override
    {
        Value = qint64(Name.size()) - 3;
        return Name.size() % 2 == 0;
    }
    bool CallFunction(const QString &Name, const QVariantList &Args, QVariant &Result) override
    {
        Result = Args.isEmpty() ? QVariant(Name) : Args.last();
        return true;
    }
    QVariant AggregateValue(const TfrxExprNode &Node) override { return double(Node.Depth) / 7; }
    const TFormatSettings &Format() const override { return FFormat; }

private:
    TFormatSettings FFormat;
};

void Exercise(const QString &Text, TFuzzContext &Context)
{
    QStringList errors;
    for (const TfrxTextPart &part : ParseMemoText(Text, errors)) {
        if (!part.Expression)
            continue;
        try {
            ReportValues::ToText(TfrxExpression::Evaluate(*part.Expression, Context),
                                 Context.Format());
        } catch (const EExpressionError &) {
        }
    }
}

void Layout(const QByteArray &Bytes, TFuzzContext &Context)
{
    TfrxXMLDocument document;
    try {
        document.LoadFromBytes(Bytes);
    } catch (const EXMLError &) {
        return;
    }
    const auto merged = TfrxLayoutReader::Merge(*document.Root(), *document.Root());
    for (const TfrxXMLItem *root : {static_cast<const TfrxXMLItem *>(document.Root()),
                                    static_cast<const TfrxXMLItem *>(merged.get())})
        for (const TfrxPage &page : TfrxLayoutReader::Read(*root).Pages)
            for (const TfrxBand &band : page.Bands)
                for (const TfrxView &view : band.Views) {
                    Exercise(view.Text, Context);
                    Exercise(view.FileLink, Context);
                }

    // What the writer made reads back and is written again the same.
    document.AutoIndent = Bytes.size() % 2 == 0;
    QByteArray written;
    try {
        written = document.SaveToBytes();
    } catch (const EXMLError &) {
        return; // a character XML cannot carry, read from a reference
    }
    TfrxXMLDocument again;
    again.AutoIndent = document.AutoIndent;
    again.LoadFromBytes(written);
    if (again.SaveToBytes() != written)
        __builtin_trap();
}

// Three records whose fields change kind from one to the next, so that
// groups change, sums meet texts, pictures meet bytes and check boxes meet
// empty values.
class TFuzzDataSet : public TfrxUserDataSet
{
public:
    explicit TFuzzDataSet(const QString &Name)
    {
        SetUserName(Name);
        OnCheckEOF = [this](bool &Eof) { Eof = RecNo() >= 3; };
        OnGetValue = [this](const QString &Field, QVariant &Value) {
            const int kind = (RecNo() + int(Field.size())) % 5;
            Value = kind == 0   ? QVariant(RecNo() * 7 - 5)
                    : kind == 1 ? QVariant(Field)
                    : kind == 2 ? QVariant(RecNo() / 3.0)
                    // Bytes, for pictures from data fields: never a picture here.
                    : kind == 3 ? QVariant(Field.toUtf8())
                                : QVariant();
        };
    }
};

void Prepare(const QByteArray &Bytes)
{
    static int argc = 1;
    static char name[] = "fuzz_report_layout";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static TFuzzDataSet log("Log"), file("File");
    TfrxReport report;
    report.EnabledDataSets().Add(&log);
    report.EnabledDataSets().Add(&file);
    report.MaxPages = 8;
    if (!report.LoadFromBytes(Bytes) || !report.PrepareReport())
        return;
    const TfrxPreparedReport &pages = report.PreviewPages();
    if (pages.Count() == 0)
        return;
    // A tenth of the size: enough to run every painting routine.
    QImage image(120, 170, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(0.1, 0.1);
    pages.PaintPage(painter, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TFuzzContext context;
    Layout(bytes, context);
    Prepare(bytes);
    const QString text = QString::fromUtf8(bytes);
    try {
        const auto node = TfrxExpression::Parse(text);
        ReportValues::ToText(TfrxExpression::Evaluate(*node, context), context.Format());
    } catch (const EExpressionError &) {
    }
    Exercise(text, context);
    return 0;
}
