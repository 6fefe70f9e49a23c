// Arbitrary bytes as the embedded parts of report objects: read as the RTF
// text of a rich-text object (into a document that is then laid out) and as
// the component stream of a chart's settings ("TPF0" put in front when it is
// missing). Neither may crash, hang or read past the bytes, whatever they hold.
#include "platform/report/ComponentStream.h"
#include "platform/report/ReportRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    static int argc = 1;
    static char name[] = "fuzz_report_rtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QTextDocument document;
    QString error;
    TfrxRichText::Read(bytes, document, error);
    document.setTextWidth(300);
    (void)document.documentLayout()->documentSize();
    TComponentObject root;
    ComponentStream::Read(bytes.startsWith("TPF0") ? bytes : "TPF0" + bytes, root);
    return 0;
}
