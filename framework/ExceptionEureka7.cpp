/*
 * Switches the crash-report component and turns its exception records into short stack texts. An
 * exception pointer is resolved to a record, TCrashSymbols formats that record, and
 * CompactCallStack() splits the text into lines and drops, rewrites or keeps each of them. The
 * on/off state and the records live in TCrashReport, so the class holds no changing state of its
 * own.
 */
#include "framework/ExceptionEureka7.h"

#include "core/Type_Functions.h"
#include "framework/CrashSymbols.h"
#include "framework/Exception_Functions.h"
#include "framework/Form_Exception.h"
#include "framework/MessageBox_Functions.h"

namespace {

// Component lines that describe the stack rather than a frame of it.
const QStringList &SkippedPrefixes()
{
    static const QStringList prefixes = {QStringLiteral("|Methods"), QStringLiteral("|Comment="),
                                         QStringLiteral("|DeadLock")};
    return prefixes;
}

bool IsSkipped(const QString &line)
{
    for (const QString &prefix : SkippedPrefixes())
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

// "Run$12" becomes "Run"; text without a dollar sign comes back unchanged, and text that starts
// with one becomes empty.
QString CutAtDollar(const QString &text)
{
    const qsizetype at = text.indexOf(u'$');
    return at < 0 ? text : text.left(at);
}

// Field numbers of a frame line.
enum TFrameField
{
    ffModule = 5,
    ffSource = 7,
    ffClass = 9,
    ffRoutine = 10,
    ffPosition = 11,
    // The highest field used is 11, so a line needs at least 12 fields before at() may be called
    // with these numbers.
    ffCount = 12
};

// Expects at least ffCount fields, which CompactCallStack() checks first. The module name must
// match in case; the source extension need not.
bool IsOwnFrame(const QStringList &fields, const QString &moduleName, const QString &sourceExt)
{
    return fields.at(ffModule) == moduleName &&
           fields.at(ffSource).contains(sourceExt, Qt::CaseInsensitive) &&
           CutAtDollar(fields.at(ffRoutine)) != QStringLiteral("removed") &&
           !fields.at(ffPosition).isEmpty();
}

QString FrameLine(const QStringList &fields, const QString &sourceExt)
{
    const QString source = TStringTypeHelper::Replace(fields.at(ffSource), sourceExt, QString());
    const QString routine = CutAtDollar(fields.at(ffRoutine));
    QString className = CutAtDollar(fields.at(ffClass));
    if (!className.isEmpty() && !routine.isEmpty())
        className += u'.';
    QString position = fields.at(ffPosition);
    position.replace(u'[', QStringLiteral(" ["));
    return source + QStringLiteral(" => ") + className + routine + QStringLiteral(" => ") +
           position;
}

// Strips the column bars and dashes. The " => " marks put in by FrameLine() contain neither
// character and survive.
QString CleanLine(const QString &line)
{
    QString text = TStringTypeHelper::RegExReplace(line, QStringLiteral("[-|]"), QString());
    text = TStringTypeHelper::Replace(text, QStringLiteral("  "), QStringLiteral(" "));
    return text.trimmed();
}

void ShowDebuggerOptions()
{
    const TCrashOptions &options = TCrashReport::Options();
    // The two leak options are reported only together with memory-manager debugging; without it no
    // message appears.
    if (!options.MemoryManagerDebug)
        return;
    QString text = QStringLiteral("Debugger options: \r\nMemory Manager = ON\r\n");
    if (options.LeakExceptions)
        text += QStringLiteral("Leak exceptions = ON!\r\n");
    if (options.Leaks)
        text += QStringLiteral("Leaks = ON!\r\n");
    TMessageBox::Info(nullptr, text);
}

} // namespace

const QString TException7::DialogClassName = QStringLiteral("TSmartExceptionDialog");

bool TException7::Initialize()
{
    ShowDebuggerOptions();
    TCrashReport::RegisterDialogClass(DialogClassName, &TSmartExceptionDialog::Show);
    // Selects the dialog by the name registered just before, so both calls must use the same one.
    TCrashReport::Options().DialogType = DialogClassName;
    return true;
}

void TException7::SetState(bool Active)
{
    TCrashReport::SetState(Active);
}

bool TException7::GetState()
{
    return TCrashReport::GetState();
}

void TException7::SetThreadName(const QString &ThreadName)
{
    TCrashReport::SetThreadName(ThreadName);
}

QString TException7::GetCallStack(std::exception_ptr E)
{
    if (!GetState())
        return QString();
    QString stack = GetCallStack(TCrashReport::RecordOf(TCrashReport::ObjectOf(E)));
    // Also reached when the exception has a record but CompactCallStack() kept no line of it.
    if (stack.isEmpty())
        stack = GetCallStack(TCrashReport::LastThreadRecord());
    return stack;
}

QString TException7::GetCallStack(const TCrashRecordPtr &Record)
{
    if (!Record || Record->Frames.empty())
        return QString();
    return CompactCallStack(TCrashSymbols::FormatStack(*Record), ExceptionUtil().AppInfo.ModuleName,
                            SourceExt());
}

QString TException7::CompactCallStack(const QString &StackText, const QString &ModuleName,
                                      const QString &SourceExt)
{
    QString result;
    QStringList fields;
    // "\r\n" stands first in the pattern, so a Windows line end counts as one break and not as two
    // with an empty line between.
    for (const QString &line : StackText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (IsSkipped(line))
            continue;
        TStringsTypeHelper::SplitText(fields, line, QStringLiteral("|"), true, true, false);
        QString text = line;
        // A line with fewer fields is not a frame and passes through with its own text, for
        // example a heading.
        if (fields.size() >= ffCount) {
            if (!IsOwnFrame(fields, ModuleName, SourceExt))
                continue;
            text = FrameLine(fields, SourceExt);
        }
        result += CleanLine(text) + QStringLiteral("\r\n");
    }
    return result;
}
