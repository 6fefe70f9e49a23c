// Arbitrary bytes as a layout script: parsed, then bound to a small layout
// whose report, page, bands and memos name event procedures (P, B, M, D, S)
// and run through a preparation over three records, with a small step budget
// so that endless loops end quickly. Nothing may crash, hang or leak; every
// failure must come back as the preparation's warning.
#include "platform/report/Report.h"
#include "platform/report/ReportScript.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

class TFuzzDataSet : public TfrxUserDataSet
{
public:
    TFuzzDataSet()
    {
        SetUserName("File");
        OnCheckEOF = [this](bool &Eof) { Eof = RecNo() >= 3; };
        OnGetValue = [this](const QString &Field, QVariant &Value) {
            Value = Field.size() % 2 == 0 ? QVariant(RecNo() - 1) : QVariant(Field);
        };
    }
};

QString Escape(QString Text)
{
    return Text.toHtmlEscaped()
        .replace(u'\n', QStringLiteral("&#10;"))
        .replace(u'\r', QStringLiteral("&#13;"));
}

QByteArray Layout(const QString &Script)
{
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="utf-8"?>)"
               R"(<TfrxReport ScriptLanguage="PascalScript" ScriptText.Text="%1" OnStartReport="S" OnStopReport="S">)"
               R"(<TfrxReportPage Name="Page1" OnBeforePrint="P" OnAfterPrint="P">)"
               R"(<TfrxPageHeader Name="Head" Top="0" Height="20" OnBeforePrint="B">)"
               R"(<TfrxMemoView Name="Memo0" Left="0" Top="0" Width="100" Height="20" Text="[Page#] [X]"/></TfrxPageHeader>)"
               R"(<TfrxMasterData Name="Data" Top="40" Height="20" DataSetName="File" OnBeforePrint="B" OnAfterPrint="B" OnAfterData="D">)"
               R"(<TfrxMemoView Name="Memo1" Left="0" Top="0" Width="100" Height="20" Text="[File.&quot;A&quot;] [F(1)]" OnBeforePrint="M" OnAfterData="M"/>)"
               R"(<TfrxMemoView Name="Memo2" Left="100" Top="0" Width="100" Height="20" Text="x" StretchMode="smActualHeight"/>)"
               R"(</TfrxMasterData>)"
               R"(<TfrxReportSummary Name="Sum" Top="80" Height="20"><TfrxMemoView Name="Memo3" Left="0" Top="0" Width="100" Height="20" Text="[X] [TotalPages#]"/></TfrxReportSummary>)"
               R"(</TfrxReportPage></TfrxReport>)")
        .arg(Escape(Script))
        .toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    static int argc = 1;
    static char name[] = "fuzz_report_script";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QString script = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    try {
        TfrxScript::Parse(script);
    } catch (const EScriptError &error) {
        if (error.Line() < 1 || error.Message().isEmpty())
            __builtin_trap();
    }
    static TFuzzDataSet file;
    TfrxReport report;
    report.EnabledDataSets().Add(&file);
    report.AddFunction("function Echo(X: Variant): Variant", "Fuzz");
    report.OnUserFunction = [](const QString &, const QVariantList &Params) {
        return Params.value(0);
    };
    report.MaxPages = 20;
    report.ScriptMaxSteps = 20000;
    if (!report.LoadFromBytes(Layout(script)))
        return 0;
    report.PrepareReport();
    return 0;
}
