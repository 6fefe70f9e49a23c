/*
 * Turns recorded return addresses into readable stack lines. FormatStack passes each address of a
 * record to Resolve, which finds the loaded module through libdwfl, looks up symbol and source
 * line, and has the demangled name split into namespace, class and routine; FormatFrame then joins
 * the results into one line separated by "|". The module data is shared by the whole process, so
 * Resolve holds its lock for as long as it uses a module.
 */
#include "framework/CrashSymbols.h"

#include <QFileInfo>

#include <cstdlib>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <mutex>
#include <unistd.h>

namespace {

// The modules of the running process, read once and again when an address
// lies in none of them (a library loaded later).
class TProcessModules
{
public:
    ~TProcessModules() { Close(); }

    static TProcessModules &Instance()
    {
        static TProcessModules modules;
        return modules;
    }

    // To be held by the caller around ModuleOf and for as long as the returned module is used,
    // since another call may close the session that owns it.
    std::mutex Lock;

    Dwfl_Module *ModuleOf(Dwarf_Addr address)
    {
        if (!FDwfl)
            Open();
        Dwfl_Module *module = FDwfl ? dwfl_addrmodule(FDwfl, address) : nullptr;
        // A miss may mean that the module list is out of date, so it is read afresh and asked once
        // more. An address outside every module costs this reread on each call and ends in null.
        if (!module) {
            Close();
            Open();
            module = FDwfl ? dwfl_addrmodule(FDwfl, address) : nullptr;
        }
        return module;
    }

private:
    void Open()
    {
        static char *debugInfoPath = nullptr;
        static const Dwfl_Callbacks callbacks = {
            dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, &debugInfoPath};
        FDwfl = dwfl_begin(&callbacks);
        if (!FDwfl)
            return;
        // A session whose modules could not be reported is closed again, which leaves FDwfl null
        // and makes the next ModuleOf try anew.
        if (dwfl_linux_proc_report(FDwfl, getpid()) != 0 ||
            dwfl_report_end(FDwfl, nullptr, nullptr) != 0)
            Close();
    }
    void Close()
    {
        if (FDwfl)
            dwfl_end(FDwfl);
        FDwfl = nullptr;
    }

    Dwfl *FDwfl = nullptr;
};

QString Demangle(const char *name)
{
    if (!name)
        return QString();
    int status = 0;
    char *demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // Names that are not mangled C++ names, such as "main", fail here and are returned as they
    // are. A demangled text was allocated with malloc and belongs to the caller, hence the free()
    // below.
    if (status != 0 || !demangled)
        return QString::fromUtf8(name);
    QString result = QString::fromUtf8(demangled);
    std::free(demangled);
    return result;
}

int SourceLine(Dwfl_Module *module, Dwarf_Addr address, QString *file)
{
    Dwfl_Line *line = dwfl_module_getsrc(module, address);
    // 0 stands for an unknown line; the file name is then left untouched.
    if (!line)
        return 0;
    int lineNo = 0;
    const char *source = dwfl_lineinfo(line, nullptr, &lineNo, nullptr, nullptr, nullptr);
    if (file && source)
        *file = QFileInfo(QString::fromUtf8(source)).fileName();
    return lineNo;
}

bool IsOpening(QChar c)
{
    return c == u'(' || c == u'<' || c == u'[' || c == u'{';
}
bool IsClosing(QChar c)
{
    return c == u')' || c == u'>' || c == u']' || c == u'}';
}

// Length of the operator name starting at i ("operator()", "operator<<", ...),
// 0 when no operator starts there.
qsizetype OperatorLength(const QString &text, qsizetype i)
{
    static const QString kOperator = QStringLiteral("operator");
    if (!QStringView(text).mid(i).startsWith(kOperator))
        return 0;
    qsizetype j = i + kOperator.size();
    if (j < text.size() && (text.at(j).isLetterOrNumber() || text.at(j) == u'_'))
        return 0; // a name that merely begins with "operator"
    if (QStringView(text).mid(j).startsWith(u"()"))
        return j + 2 - i;
    static const QString kSymbols = QStringLiteral("+-*/%^&|~!=<>,[]");
    // Takes the symbols that follow, so "operator<<(int)" gives 10. A conversion such as "operator
    // bool" stops at the space and gives 8.
    while (j < text.size() && kSymbols.contains(text.at(j)))
        ++j;
    return j - i;
}

// Splits at every "::" outside brackets; operator names are taken whole.
QStringList SplitScopes(const QString &text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An operator's own brackets must not count towards the depth: the "<" of "operator<"
        // would never be closed and would hide every later "::".
        if (const qsizetype op = OperatorLength(text, i)) {
            current += text.mid(i, op);
            i += op - 1;
            continue;
        }
        const QChar c = text.at(i);
        if (IsOpening(c))
            ++depth;
        else if (IsClosing(c) && depth > 0)
            --depth;
        // "a::B<c::d>::f(x::y)" gives "a", "B<c::d>" and "f(x::y)", as the inner separators lie at
        // depth 1.
        if (depth == 0 && c == u':' && i + 1 < text.size() && text.at(i + 1) == u':') {
            parts << current;
            current.clear();
            ++i;
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

// The scope without its template arguments (operator names kept whole).
QString RemoveTemplateArgs(const QString &scope)
{
    QString result;
    int angle = 0;
    for (qsizetype i = 0; i < scope.size(); ++i) {
        // Operators inside template arguments are skipped along with them. Outside, "operator<<
        // <int>(x)" becomes "operator<< (x)", keeping its own angle brackets.
        if (const qsizetype op = OperatorLength(scope, i)) {
            if (angle == 0)
                result += scope.mid(i, op);
            i += op - 1;
            continue;
        }
        const QChar c = scope.at(i);
        if (c == u'<')
            ++angle;
        else if (c == u'>' && angle > 0)
            --angle;
        else if (angle == 0)
            result += c;
    }
    return result;
}

// The scope's name without template arguments and parameters; IsFunction tells
// whether a parameter list followed it.
QString ScopeName(const QString &scope, bool &IsFunction)
{
    const QString plain = RemoveTemplateArgs(scope);
    IsFunction = false;
    qsizetype from = 1; // a leading bracket belongs to the name: "{lambda()#1}"
    const qsizetype op = plain.indexOf(QStringLiteral("operator"));
    // The search for the parameter list starts behind the operator name, so "operator()(int)" is
    // cut at its second "(" and yields "operator()". The minimum of 1 covers names that merely
    // contain the word, where the length is 0.
    if (op >= 0)
        from = op + qMax<qsizetype>(OperatorLength(plain, op), 1);
    const qsizetype paren = plain.indexOf(u'(', from);
    if (paren < 0 || plain.startsWith(u'{'))
        return plain.trimmed();
    IsFunction = true;
    return plain.left(paren).trimmed();
}

} // namespace

void TCrashSymbols::SplitRoutineName(const QString &Demangled, QString &Namespace, QString &Class,
                                     QString &Routine)
{
    Namespace.clear();
    Class.clear();
    Routine.clear();
    QStringList names;
    int function = -1;
    for (const QString &scope : SplitScopes(Demangled)) {
        if (scope.startsWith(QStringLiteral("(anonymous namespace)")))
            continue;
        bool isFunction = false;
        names << ScopeName(scope, isFunction);
        // The first scope with parameters is the routine; what follows it is nested inside, such
        // as a lambda.
        if (isFunction && function < 0)
            function = static_cast<int>(names.size()) - 1;
    }
    if (names.isEmpty())
        return;
    if (function < 0)
        function = static_cast<int>(names.size()) - 1;
    // "a::B::f(int)::{lambda()#1}::operator()() const" gives Routine "f${lambda()#1}::operator()",
    // Class "B" and Namespace "a". The scope just before the routine is always taken as the class,
    // so "ns::f(int)" has Class "ns" and an empty Namespace.
    Routine = names.at(function);
    if (function + 1 < names.size())
        Routine += u'$' + names.mid(function + 1).join(QStringLiteral("::"));
    if (function >= 1)
        Class = names.at(function - 1);
    if (function >= 2)
        Namespace = names.mid(0, function - 1).join(QStringLiteral("::"));
}

TCrashFrame TCrashSymbols::Resolve(void *Address, bool Caller)
{
    TCrashFrame frame;
    frame.Address = reinterpret_cast<quintptr>(Address);
    // A return address points behind the call and may already belong to the next line or routine,
    // so the lookup uses the byte before it. The frame itself keeps the unchanged address.
    const Dwarf_Addr lookup = frame.Address - (Caller && frame.Address > 0 ? 1 : 0);
    TProcessModules &modules = TProcessModules::Instance();
    std::lock_guard lock(modules.Lock);
    Dwfl_Module *module = modules.ModuleOf(lookup);
    if (!module)
        return frame;
    Dwarf_Addr start = 0;
    const char *name =
        dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr);
    frame.ModuleOffset = frame.Address - start;
    frame.Module = QFileInfo(QString::fromUtf8(name ? name : "")).fileName();
    GElf_Off offset = 0;
    GElf_Sym symbol;
    const char *symbolName =
        dwfl_module_addrinfo(module, lookup, &offset, &symbol, nullptr, nullptr, nullptr);
    SplitRoutineName(Demangle(symbolName), frame.Namespace, frame.Class, frame.Routine);
    frame.Line = SourceLine(module, lookup, &frame.SourceFile);
    if (frame.Line > 0 && symbolName) {
        const int first = SourceLine(module, lookup - offset, nullptr);
        frame.LinesIntoRoutine = first > 0 && first <= frame.Line ? frame.Line - first : 0;
    }
    return frame;
}

QString TCrashSymbols::FormatFrame(const TCrashFrame &Frame, long ThreadId)
{
    // "|" separates the fields, so one inside a name becomes "!": "operator|" is shown as
    // "operator!".
    auto field = [](QString text) { return text.replace(u'|', u'!'); };
    const QString unit = Frame.SourceFile.section(u'.', 0, 0);
    const QString position =
        Frame.Line > 0 ? QStringLiteral("%1[%2]").arg(Frame.Line).arg(Frame.LinesIntoRoutine)
                       : QString();
    // The order and number of fields make up the line format. The empty first and last entries
    // give each line a "|" at both ends, and unknown values stay as empty fields so that the
    // others keep their places.
    const QStringList fields = {
        QString(),
        QStringLiteral("%1").arg(Frame.Address, 16, 16, QLatin1Char('0')).toUpper(),
        QStringLiteral("%1").arg(Frame.ModuleOffset, 8, 16, QLatin1Char('0')).toUpper(),
        QString::number(ThreadId),
        QStringLiteral("Frame"),
        field(Frame.Module),
        field(unit),
        field(Frame.SourceFile),
        field(Frame.Namespace),
        field(Frame.Class),
        field(Frame.Routine),
        position,
        QString()};
    return fields.join(u'|');
}

QString TCrashSymbols::FormatStack(const TCrashRecord &Record)
{
    QStringList lines;
    QString header = QStringLiteral("Thread: ID=%1").arg(Record.ThreadId);
    if (!Record.ThreadName.isEmpty())
        header += QStringLiteral("; Name=") + Record.ThreadName;
    lines << u'|' + header.replace(u'|', u'!');
    // The frames come from backtrace() and are return addresses, hence Caller is true for each. A
    // record without frames yields just the header line.
    for (std::size_t i = 0; i < Record.Frames.size(); ++i)
        lines << FormatFrame(Resolve(Record.Frames[i], true), Record.ThreadId);
    return lines.join(QStringLiteral("\r\n"));
}
