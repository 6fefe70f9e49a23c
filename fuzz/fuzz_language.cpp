// Arbitrary bytes as a language file: offered by the language folder, loaded
// as the interface language, its texts written into a small window (dotted
// component paths, text, number and list properties) and its messages looked
// up and used as formats; then the test mode drops the keys that address
// nothing, and the manager starts over for the next input.
#include "fuzz/FuzzFiles.h"

#include "framework/Lang.h"
#include "framework/Language_Functions.h"

#include "core/Exception.h"
#include "core/IniFiles32.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A window of the kinds of controls that language files address, made once:
// each input gets a translation component of its own.
struct TFuzzWindow
{
    QWidget Window;

    TFuzzWindow()
    {
        Window.setObjectName(QStringLiteral("TestWindow"));
        Add<QPushButton>(&Window, "Button_Ok");
        Add<QLabel>(&Window, "Label_Text");
        Add<QComboBox>(&Window, "Combo_Kind")->addItems({"a", "b"});
        Add<QSpinBox>(&Window, "Spin_Count");
        QWidget *panel = Add<QWidget>(&Window, "Panel_Main");
        Add<QLineEdit>(panel, "Edit_Name");
        Add<QPushButton>(panel, "Button_Inner");
        Add<QTreeWidget>(panel, "Tree_Items")->setColumnCount(2);
        auto *pages = Add<QTabWidget>(&Window, "Pages");
        pages->addTab(Add<QWidget>(pages, "Page_One"), QStringLiteral("one"));
    }

    template <class T> static T *Add(QWidget *Parent, const char *Name)
    {
        auto *control = new T(Parent);
        control->setObjectName(QLatin1String(Name));
        return control;
    }
};

void UseTheMessages(const QString &File)
{
    const TIniFile32 Ini(File);
    QStringList Keys;
    Ini.ReadSectionNames(QStringLiteral("Messages"), Keys);
    for (const QString &Key : Keys) {
        GetVar(Key);
        try {
            GetVarFormat(Key, {QStringLiteral("text"), 2, 1.5});
        } catch (const Exception &) {
            // A format that does not fit its arguments raises to the caller.
        }
    }
}

int gArgc = 1;
char gName[] = "fuzz_language";
char *gArgv[] = {gName, nullptr};
TFuzzWindow *gWindow = nullptr;

// A component loads at most once a second: every reading of the clock is
// two seconds after the one before.
qint64 Clock()
{
    static qint64 now = 0;
    return now += 2000;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's font caches die with the process, not with the
    // application object, and would be reported as leaks at the exit.
    new QApplication(gArgc, gArgv);
    fuzzfiles::Initialize();
    fuzzfiles::Write(QStringLiteral("Data/Language.ini"), "[Language]\r\nLanguage=ENG\r\n");
    TLanguage::SetClock(&Clock);
    gWindow = new TFuzzWindow;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const QString File = fuzzfiles::Write(QStringLiteral("TestENG.lng"), Bytes);

    InitLanguage(fuzzfiles::Path(QString()), QStringLiteral("Test"),
                 fuzzfiles::Path(QStringLiteral("Data")), nullptr);
    const std::unique_ptr<TLanguage> Language(
        CreateLanguage(&gWindow->Window, QStringLiteral("Test.Window")));
    LanguageManager().TranslateControl(&gWindow->Window);
    Language->GetHelpFileName();
    UseTheMessages(File);
    Language->TestLanguage();
    LanguageManager().UpdateTypeConstants();

    // The next input is read afresh.
    LanguageManager().Reset();
    LanguageCache().Clear();
    return 0;
}
