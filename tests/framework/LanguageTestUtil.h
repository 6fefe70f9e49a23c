#pragma once
// A language folder made of the fixture language files ("Common" + code and
// "Test" + code), a data folder, and the choices of "Language.ini".
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace langtest {

class TLanguageFolder
{
public:
    TLanguageFolder()
    {
        EXPECT_TRUE(FDir.isValid());
        QDir().mkpath(LanguageFolder());
        QDir().mkpath(DataFolder());
        const QDir fixtures(testutil::Fixture("Language"));
        for (const QString &name : fixtures.entryList({"*.lng"}, QDir::Files))
            EXPECT_TRUE(QFile::copy(fixtures.filePath(name), LanguageFolder() + name));
    }

    QString LanguageFolder() const { return FDir.path() + "/Language/"; }
    QString DataFolder() const { return FDir.path() + "/Data/"; }
    QString Path(const QString &relative) const { return FDir.path() + "/" + relative; }

    // Writes the language choice "Language.ini" into Folder.
    static void WriteChoice(const QString &Folder, const QString &Locale)
    {
        testutil::WriteBytes(Folder + "/Language.ini",
                             "[Language]\r\nLanguage=" + Locale.toUtf8() + "\r\n");
    }

private:
    QTemporaryDir FDir;
};

} // namespace langtest
