#pragma once
// Template folders on disk, a settings object pointing at them and the
// user's side of template operations (messages, dialogs) recorded instead of
// shown, for the tests of report templates and the Reports page.
#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "framework/Language_Functions.h"
#include "media/Class_CommonSettings_Reports.h"
#include "reports/Class_ReportProp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace reporttest {

class TTestSettings : public TCommonSettingsReports
{
public:
    TTestSettings() : TCommonSettingsReports(QStringList()) {}
    bool Mode_UseRecycleBin() const override { return false; }
};

// What the templates told or asked the user.
struct TDialogLog
{
    QStringList Errors;
    QStringList Infos;
    // The answers of the archive dialogs; empty is Cancel.
    QString SaveAnswer;
    QString OpenAnswer;
    // The folders the dialogs opened in, and the proposed archive name.
    QString SaveFolder;
    QString SaveProposal;
    QString OpenFolder;
    int BusyRuns = 0;
    // The questions asked and the answer to give them.
    QStringList Questions;
    bool ConfirmAnswer = true;
    // The answer of the layout name dialog (empty is Cancel), the name it
    // proposed and the folder it opened in.
    QString LayoutAnswer;
    QString LayoutProposal;
    QString LayoutFolder;
};

class TFakeDialogs : public IReportPropDialogs
{
public:
    explicit TFakeDialogs(TDialogLog &ALog) : Log(ALog) {}
    void Error(const QString &Text) override { Log.Errors << Text; }
    void Info(const QString &Text) override { Log.Infos << Text; }
    QString SaveArchiveName(const QString &, const QString &FileName,
                            const QString &Folder) override
    {
        Log.SaveProposal = FileName;
        Log.SaveFolder = Folder;
        return Log.SaveAnswer;
    }
    QString OpenArchiveName(const QString &, const QString &Folder) override
    {
        Log.OpenFolder = Folder;
        return Log.OpenAnswer;
    }
    void Busy(const std::function<void()> &Work) override
    {
        ++Log.BusyRuns;
        Work();
    }
    bool Confirm(const QString &Text) override
    {
        Log.Questions << Text;
        return Log.ConfirmAnswer;
    }
    QString SaveLayoutName(const QString &FileName, const QString &Folder) override
    {
        Log.LayoutProposal = FileName;
        Log.LayoutFolder = Folder;
        return Log.LayoutAnswer;
    }

private:
    TDialogLog &Log;
};

// The messages of templates answer "Key:" and their argument, so that a
// test sees which message came with which file; other keys answer themselves.
inline QString KeyLookup(const QString &Key)
{
    static const QStringList Formatted{"Export_Report_Success",      "Export_Report_Fail",
                                       "Import_Report_Fail",         "FileNotFound",
                                       "WarningParentReportNoFound", "WarningReportNotFound",
                                       "QuestionDeleteReport"};
    if (Key == u"WarningReportCopyFail")
        return Key + QStringLiteral(":%s>%s");
    return Formatted.contains(Key) ? Key + QStringLiteral(":%s") : Key;
}

class TTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language manager installs its own lookup when it is made: made
        // first, the lookup found is the one to put back.
        LanguageManager();
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&KeyLookup);
        Settings.Folder_Reports = Root() + "Reports/";
        Settings.Folder_Default_Reports = Root() + "Default/";
        Settings.Folder_Report_LastExport = Root() + "Out/";
        Settings.Folder_Report_LastImport = Root() + "In/";
        QDir().mkpath(Settings.Folder_Reports);
        QDir().mkpath(Settings.Folder_Default_Reports);
        ReportPropHooks::SetSettings(&Settings);
        ReportPropDialogs::Set(std::make_unique<TFakeDialogs>(Log));
    }
    void TearDown() override
    {
        ReportPropDialogs::Set(nullptr);
        ReportPropHooks::SetSettings(nullptr);
        Hooks::SetTextLookup(FLookupBefore);
    }

    QString Root() const { return FDir.path() + u'/'; }
    // The texts of the language manager, in place of the keys the test answers.
    void UseLanguageTexts() { Hooks::SetTextLookup(FLookupBefore); }
    QString Reports() const { return Settings.Folder_Reports; }

    static QByteArray Layout(const QString &Parent = QString())
    {
        QByteArray Text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport";
        if (!Parent.isEmpty())
            Text += " ParentReport=\"" + Parent.toUtf8() + "\"";
        return Text + "><TfrxReportPage Name=\"Page1\"/></TfrxReport>\r\n";
    }
    static QByteArray SettingsText(const QString &Type, const QString &Title,
                                   const QString &Extra = QString())
    {
        return ("[Header]\r\nType=" + Type + "\r\nDescription=" + Title + "\r\n" + Extra).toUtf8();
    }
    // A template of Folder + Base (no extension): layout, settings and preview.
    static QString MakeTemplate(const QString &Folder, const QString &Base, const QString &Title,
                                const QString &Parent = QString(),
                                const QString &Type = QStringLiteral("PlayList"))
    {
        testutil::WriteBytes(Folder + Base + ".fr3", Layout(Parent));
        testutil::WriteBytes(Folder + Base + ".ini", SettingsText(Type, Title));
        testutil::WriteBytes(Folder + Base + ".jpg", "picture of " + Base.toUtf8());
        return Folder + Base + ".ini";
    }
    static QStringList Files(const QString &Folder)
    {
        QStringList Names = QDir(Folder).entryList(QDir::Files, QDir::Name);
        return Names;
    }

    TTestSettings Settings;
    TDialogLog Log;

private:
    Hooks::TTextLookup FLookupBefore = nullptr;
    QTemporaryDir FDir;
};

} // namespace reporttest
