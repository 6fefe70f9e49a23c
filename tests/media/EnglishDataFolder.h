#pragma once

#include "common/TestUtil.h"
#include "framework/Language_Functions.h"
#include "media/Class_CommonSettings_Media.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A temporary data folder with its temporary folder as the media settings,
// and the English texts, so that messages and questions show the files and
// lists they name.
class EnglishDataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSettings.Folder_Temp = Path("Temp/");
        SetMediaSettings(&FSettings);
        testutil::WriteBytes(Path("Data/Language.ini"), "[Language]\r\nLanguage=ENG\r\n");
        LanguageManager().SetArguments({});
        LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                       "Tallyvox", Path("Data"), nullptr);
        ASSERT_EQ(LanguageManager().Locale(), "ENG");
    }
    void TearDown() override
    {
        SetMediaSettings(nullptr);
        LanguageManager().Reset();
    }

    QString Path(const QString &Name) const { return FDir.path() + "/" + Name; }

    QTemporaryDir FDir;
    TCommonSettingsMedia FSettings{QStringList()};
};
