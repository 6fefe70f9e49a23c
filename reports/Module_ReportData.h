#pragma once
// The report engine's objects the program keeps for its whole run: one
// report object shared by the report windows (each fills it for one
// operation and clears it afterwards), its settings file and the designer's
// template folder.
#include "platform/report/Report.h"

#include <QString>
#include <QVariant>

class TReportData
{
public:
    // The category of the program's own report functions.
    static const QString FunctionCategory;

    TReportData();
    ~TReportData();
    TReportData(const TReportData &) = delete;
    TReportData &operator=(const TReportData &) = delete;

    TfrxReport Report;
    // Where the layout editor offers new layouts from.
    QString DesignerTemplateFolder;

    // Drops the program's functions from the report and puts back the
    // handlers and settings every operation starts from.
    void InitFunctions();
    // Runs after the layout editor saved FileName: the layout keeps only the
    // root attributes a template may carry.
    void OnSaveReport(const QString &FileName);
    // The answer to a function no report window knows: nothing.
    QVariant ReportUserFunction(const QString &MethodName, const QVariantList &Params);
};

// The program's instance, made on first use and freed at exit.
TReportData &ReportData();
