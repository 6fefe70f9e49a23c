/*
 * SetUp saves each process-wide value before replacing it, and TearDown restores them all, taking
 * the global pointers off the settings object before destroying it. Tests derive from the fixture,
 * fill the in-memory ini files through Main and User, and read messages that Lookup makes
 * independent of any language file.
 */
#pragma once
// A settings object with settings files in memory for the settings window and
// the firm dialog, made the process's one for the test; the options, time
// accuracies and error-reporting switches those windows change are put back.
#include "app/Class_Settings.h"
#include "app/Class_TallyvoxOptions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Time_Functions.h"
#include "framework/Exception_Functions.h"
#include "framework/Language_Functions.h"
#include "media/Class_Media.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace apptest {

class TSettingsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LanguageManager(); // takes the lookup over when first made
        // Read only after the language manager exists. Otherwise its first creation, later in a
        // test, would replace the test's Lookup, and TearDown would restore the wrong function.
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&Lookup);
        FOptions = TallyvoxOptions();
        FAccuracyShow = TimeUtil().AccuracyShow;
        FAccuracyEdit = TimeUtil().AccuracyEdit;
        TExceptionUtil &Util = ExceptionUtil();
        FDebugActive = Util.IsActive();
        FForceLog = Util.IsForceLog();
        FDebugLevel = Util.DebugLevel();
        FLogFolder = Util.LogFolder();
        // Logs written during a test land in the temporary directory and go away with it.
        Util.SetLogFolder(Folder.filePath("Log"));
        Own = std::make_unique<TSettings>(QStringList{});
        Own->IsExitWithoutSaving = true;
        Own->IniFile_Main = std::make_unique<TIniFile32>();
        Own->IniFile_User_Tmp = std::make_unique<TIniFile32>();
        // IniFile_User does not own its file: it points into IniFile_User_Tmp and is valid only as
        // long as that one is.
        Own->IniFile_User = Own->IniFile_User_Tmp.get();
        Own->Info_FullProgramName = QStringLiteral("Tallyvox Pro");
        Own->Info_Version = QStringLiteral("3.2.1");
        Own->Info_Email = QStringLiteral("errors@example.org");
        Own->Folder_Logo = Folder.filePath("Logo/");
        FSettingsBefore = ::Settings;
        ::Settings = Own.get();
        FMediaSettingsBefore = MediaSettings();
        // The media code reaches the same object through its own pointer, so both pointers must be
        // switched together.
        SetMediaSettings(Own.get());
    }
    void TearDown() override
    {
        // Both global pointers leave Own before it is reset, so nothing can reach a destroyed
        // object through them.
        SetMediaSettings(FMediaSettingsBefore);
        ::Settings = FSettingsBefore;
        Own.reset();
        TallyvoxOptions() = FOptions;
        TimeUtil().AccuracyShow = FAccuracyShow;
        TimeUtil().AccuracyEdit = FAccuracyEdit;
        TExceptionUtil &Util = ExceptionUtil();
        Util.Enable(FDebugActive);
        Util.SetIsForceLog(FForceLog);
        Util.SetDebugLevel(FDebugLevel);
        Util.SetLogFolder(FLogFolder);
        Hooks::SetTextLookup(FLookupBefore);
    }

    // The keys themselves, the formats with their places for the arguments.
    static QString Lookup(const QString &Key)
    {
        // These texts need their %s places, since a bare key would drop the arguments from the
        // message. CantCopyLogo takes two. Any other key comes back as it is, so a test can
        // compare a message with its key.
        if (Key == u"FileDoesNotExist")
            return QStringLiteral("FileDoesNotExist %s");
        if (Key == u"MySQLConnectSuccess")
            return QStringLiteral("MySQLConnectSuccess %s");
        if (Key == u"CantCopyLogo")
            return QStringLiteral("CantCopyLogo %s %s");
        return Key;
    }

    TIniFile32 &Main() { return *Own->IniFile_Main; }
    TIniFile32 &User() { return *Own->IniFile_User; }

    QTemporaryDir Folder;
    std::unique_ptr<TSettings> Own;

private:
    Hooks::TTextLookup FLookupBefore = nullptr;
    TSettings *FSettingsBefore = nullptr;
    const TCommonSettingsMedia *FMediaSettingsBefore = nullptr;
    // A full copy taken in SetUp, so changes a window makes to the live options do not reach it.
    TTallyvoxOptions FOptions;
    TTimeAccuracy FAccuracyShow = TTimeAccuracy::taSec;
    TTimeAccuracy FAccuracyEdit = TTimeAccuracy::taDSec;
    bool FDebugActive = false;
    bool FForceLog = false;
    TExceptionDebugLevelSet FDebugLevel;
    QString FLogFolder;
};

} // namespace apptest
