// Arbitrary bytes as a report layout and as expressions: read into the layout
// document and its drawing view, every memo text and picture link parsed and
// evaluated, the layout merged over itself as its own parent, written and read
// back (which must give the same bytes); then the whole text as one expression.
#include "platform/report/Expression.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportValues.h"
#include "platform/report/XMLDocument.h"

#include <QByteArray>
#include <QLocale>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TFuzzContext context;
    Layout(bytes, context);
    const QString text = QString::fromUtf8(bytes);
    try {
        const auto node = TfrxExpression::Parse(text);
        ReportValues::ToText(TfrxExpression::Evaluate(*node, context), context.Format());
    } catch (const EExpressionError &) {
    }
    Exercise(text, context);
    return 0;
}
