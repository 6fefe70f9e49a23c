/*
 * Checks the path from a raw stack to the short text of a report. TCrashSymbols splits demangled
 * names into namespace, class and routine, and TException7::CompactCallStack() reduces frame lines
 * to those of the program itself. These two are tested with fixed texts, so their results do not
 * depend on the build. The RealStack test then throws a real exception on another thread and reads
 * its stack through GetCallStack(), which needs a living TExceptionUtil.
 */
#include "core/Exception.h"
#include "framework/CrashSymbols.h"
#include "framework/ExceptionEureka7.h"
#include "framework/Exception_Functions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <thread>

namespace {

// Compared with exact case: a frame of "tallyvox" does not count as one of the program.
const QString kModule = QStringLiteral("Tallyvox");
const QString kExt = QStringLiteral(".cpp");

// A frame line of the component's text with the given module, source, class,
// routine and position.
QString Frame(const QString &module, const QString &source, const QString &className,
              const QString &routine, const QString &position)
{
    // All five values are put in by one arg() call, so a percent sign inside a value is not taken
    // for a place marker.
    return QStringLiteral("|0041A2B3|00001A2B|1234|Frame|%1|unit|%2|ns|%3|%4|%5|")
        .arg(module, source, className, routine, position);
}

TEST(CompactCallStack, FrameOfTheProgramBecomesSourceClassRoutineAndPosition)
{
    // Three changes are expected: the source loses ".cpp", the routine is cut at "$", so
    // "Sort$ActRec" becomes "Sort", and "812[14]" gets a blank before the bracket.
    const QString text = Frame(kModule, "Class_Media.cpp", "TMediaList", "Sort$ActRec", "812[14]");
    EXPECT_EQ(TException7::CompactCallStack(text, kModule, kExt),
              QStringLiteral("Class_Media => TMediaList.Sort => 812 [14]\r\n"));
}

TEST(CompactCallStack, FramesOutsideTheProgramAreLeftOut)
{
    const QString kept = Frame(kModule, "Unit.cpp", "TForm", "Run", "1[0]");
    // Each line breaks one condition: a foreign module, a source that is not ".cpp", a routine
    // called "removed" without and with a "$" suffix, an empty position, and a module name in
    // other case.
    const QString others[] = {
        Frame("libQt6Core.so.6", "qobject.cpp", "QObject", "event", "10[1]"),
        Frame(kModule, "qlist.h", "QList", "append", "10[1]"),
        Frame(kModule, "Unit.cpp", "TForm", "removed", "10[1]"),
        Frame(kModule, "Unit.cpp", "TForm", "removed$12", "10[1]"),
        Frame(kModule, "Unit.cpp", "TForm", "Run", ""),
        Frame("tallyvox", "Unit.cpp", "TForm", "Run", "10[1]"),
    };
    // The rejected frame comes first, so the result also shows that the frame after it is still
    // read and that no empty line is left behind.
    for (const QString &other : others)
        EXPECT_EQ(TException7::CompactCallStack(other + "\r\n" + kept, kModule, kExt),
                  QStringLiteral("Unit => TForm.Run => 1 [0]\r\n"))
            << other.toStdString();
}

TEST(CompactCallStack, FreeLinesAreCleanedAndHeadersSkipped)
{
    // The first three lines must vanish. The thread line loses its bars and the hyphen in the
    // name; the next loses its outer blanks, and the four between the words become two.
    const QString text =
        QStringList{
            "|Methods:|",
            "|comment=anything",
            "|DEADLOCK detected",
            "|Thread: ID=5; Name=Load-Archive|",
            "  two    blanks  ",
            Frame(kModule, "Some.CPP", "", "Free$1", "5[2]"),
            Frame(kModule, "Unit.cpp", "TForm$Inner", "", "7[0]"),
        }
            .join("\r\n");
    // "Some.CPP" is accepted in spite of its case but keeps its extension. An empty class or
    // routine also drops the dot between them, as in "Free" and "TForm".
    EXPECT_EQ(TException7::CompactCallStack(text, kModule, kExt),
              QStringLiteral("Thread: ID=5; Name=LoadArchive\r\n"
                             "two  blanks\r\n"
                             "Some.CPP => Free => 5 [2]\r\n"
                             "Unit => TForm => 7 [0]\r\n"));
}

TEST(CrashSymbols, RoutineNamesSplitIntoNamespaceClassAndRoutine)
{
    const struct
    {
        const char *Demangled;
        const char *Namespace;
        const char *Class;
        const char *Routine;
    } cases[] = {
        {"TMediaList::Sort(int)", "", "TMediaList", "Sort"},
        {"media::TMediaList::Sort(int) const", "media", "TMediaList", "Sort"},
        {"(anonymous namespace)::WorkerBody(std::shared_ptr<(anonymous "
         "namespace)::TWorkerRequest> const&)",
         "", "", "WorkerBody"},
        {"TThreadUtil::Run(std::function<void ()> const&, bool)::{lambda()#1}::operator()() const",
         "", "TThreadUtil", "Run${lambda()#1}::operator()"},
        {"QList<int>::append(int const&)", "", "QList", "append"},
        {"TColor::operator<(TColor const&) const", "", "TColor", "operator<"},
        {"TColor::operator()(int)", "", "TColor", "operator()"},
        {"main", "", "", "main"},
    };
    for (const auto &c : cases) {
        QString ns, className, routine;
        TCrashSymbols::SplitRoutineName(QString::fromLatin1(c.Demangled), ns, className, routine);
        EXPECT_EQ(ns, QLatin1String(c.Namespace)) << c.Demangled;
        EXPECT_EQ(className, QLatin1String(c.Class)) << c.Demangled;
        EXPECT_EQ(routine, QLatin1String(c.Routine)) << c.Demangled;
    }
}

// Must not be inlined: without a frame of its own its name could not appear in the recorded stack.
__attribute__((noinline)) void ThrowFromHere()
{
    throw Exception(QStringLiteral("here"));
}

class RealStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FUtil = std::make_unique<TExceptionUtil>(QCoreApplication::applicationFilePath(),
                                                 QStringList{QStringLiteral("/Debug")});
        FUtil->SetLogFolder(FDir.path());
    }
    // Declared before FUtil and therefore destroyed after it, so the log folder exists as long as
    // the object that was given it.
    QTemporaryDir FDir;
    std::unique_ptr<TExceptionUtil> FUtil;
};

TEST_F(RealStack, StackOfAThrowNamesTheThrowingRoutine)
{
    std::exception_ptr error;
    // Thrown on another thread and reported here: the record goes with the object.
    std::thread([&] {
        // Caught inside the thread, because an exception leaving a thread's function ends the
        // program. The join below makes the stored pointer ready to be read.
        try {
            ThrowFromHere();
        } catch (...) {
            error = std::current_exception();
        }
    }).join();
    const QString stack = TException7::GetCallStack(error);
    const QStringList lines = stack.split(QStringLiteral("\r\n"));
    // Stops here when there is no frame line, as the second line is read by index below.
    ASSERT_GE(lines.size(), 2) << stack.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Thread: ID="))) << stack.toStdString();
    // The first frame is the routine that threw, not the recorder's own.
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("CallStackTest => ThrowFromHere => ")))
        << stack.toStdString();

    // The same exception object gives no stack once the utility is disabled, although it did just
    // before.
    FUtil->Disable();
    EXPECT_TRUE(TException7::GetCallStack(error).isEmpty());
}

} // namespace
