// TFileFind and the file-name masks.
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "core/Thread_Functions.h"

#include <QCollator>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

// One compiled mask: a run of tokens matched against a case-folded name.
class TMask
{
public:
    explicit TMask(const QString &AMask)
    {
        FMatchAll = AMask == u"*.*";
        const QString mask = AMask.toCaseFolded();
        for (qsizetype i = 0; i < mask.size(); ++i) {
            const QChar c = mask.at(i);
            if (c == u'*')
                FTokens.push_back({TToken::Star});
            else if (c == u'?')
                FTokens.push_back({TToken::Any});
            else if (c == u'[')
                i = ParseSet(AMask, mask, i);
            else
                FTokens.push_back({TToken::Literal, false, {{c, c}}});
        }
    }

    bool Matches(const QString &AName) const { return FMatchAll || Match(AName.toCaseFolded()); }

private:
    struct TToken
    {
        enum TKind
        {
            Literal,
            Any,
            Star,
            Set
        } Kind;
        bool Negated = false;
        std::vector<std::pair<QChar, QChar>> Ranges;

        bool Accepts(QChar c) const
        {
            if (Kind == Any)
                return true;
            const bool in = std::any_of(Ranges.begin(), Ranges.end(), [c](const auto &r) {
                return c >= r.first && c <= r.second;
            });
            return in != Negated;
        }
    };

    // Reads "[...]" from position AAt; answers the position of its "]".
    qsizetype ParseSet(const QString &AOriginal, const QString &AMask, qsizetype AAt)
    {
        TToken token{TToken::Set};
        qsizetype i = AAt + 1;
        if (i < AMask.size() && AMask.at(i) == u'!') {
            token.Negated = true;
            ++i;
        }
        for (; i < AMask.size() && AMask.at(i) != u']'; ++i) {
            const QChar from = AMask.at(i);
            if (i + 2 < AMask.size() && AMask.at(i + 1) == u'-' && AMask.at(i + 2) != u']') {
                token.Ranges.push_back({from, AMask.at(i + 2)});
                i += 2;
            } else {
                token.Ranges.push_back({from, from});
            }
        }
        if (i >= AMask.size())
            throw EMaskError(Hooks::GetVarFormat(QStringLiteral("InvalidMask"), {AOriginal}));
        FTokens.push_back(std::move(token));
        return i;
    }

    // Greedy matching that backtracks to the last star only: linear for the
    // masks people write.
    bool Match(const QString &AName) const
    {
        size_t t = 0;
        qsizetype n = 0;
        size_t starToken = SIZE_MAX;
        qsizetype starName = 0;
        while (n < AName.size()) {
            if (t < FTokens.size() && FTokens[t].Kind == TToken::Star) {
                starToken = t++;
                starName = n;
            } else if (t < FTokens.size() && FTokens[t].Accepts(AName.at(n))) {
                ++t;
                ++n;
            } else if (starToken != SIZE_MAX) {
                t = starToken + 1;
                n = ++starName;
            } else {
                return false;
            }
        }
        while (t < FTokens.size() && FTokens[t].Kind == TToken::Star)
            ++t;
        return t == FTokens.size();
    }

    bool FMatchAll = false;
    std::vector<TToken> FTokens;
};

std::vector<TMask> CompileMasks(const QStringList &AMasks)
{
    std::vector<TMask> masks;
    masks.reserve(AMasks.size());
    for (const QString &mask : AMasks)
        masks.emplace_back(mask);
    return masks;
}

bool MatchesAny(const std::vector<TMask> &AMasks, const QString &AName)
{
    return std::any_of(AMasks.begin(), AMasks.end(),
                       [&AName](const TMask &m) { return m.Matches(AName); });
}

// One walk of a folder tree, appending matching entries of one kind.
class TWalk
{
public:
    TWalk(const std::vector<TMask> &AMasks, bool AFolders, bool ARecurse, QStringList &AFound)
        : FMasks(AMasks), FFolders(AFolders), FRecurse(ARecurse), FFound(AFound)
    {}

    // Symbolic links to folders are listed but never entered: no loop can
    // trap the walk, and a deletion by search cannot reach outside the tree.
    void Run(const QString &AFolder, const QString &APrefix)
    {
        QDirIterator it(AFolder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString path = APrefix + info.fileName();
            if (Visit(info) && info.isDir() == FFolders)
                FFound << path;
            if (FRecurse && info.isDir() && !info.isSymLink())
                Run(info.filePath(), path + u'/');
        }
    }

private:
    bool Visit(const QFileInfo &AInfo)
    {
        if (TSysUtil::IsMainThread())
            TSysUtil::ProcessMessages(100);
        return MatchesAny(FMasks, AInfo.fileName());
    }

    const std::vector<TMask> &FMasks;
    const bool FFolders;
    const bool FRecurse;
    QStringList &FFound;
};

void SortList(QStringList &AList, Qt::CaseSensitivity ACase, bool ADescending)
{
    QCollator collator(UserLocale());
    collator.setCaseSensitivity(ACase);
    std::stable_sort(AList.begin(), AList.end(), [&](const QString &a, const QString &b) {
        return ADescending ? collator.compare(b, a) < 0 : collator.compare(a, b) < 0;
    });
}

} // namespace

TFileFind::TFileFind() = default;
TFileFind::~TFileFind() = default;

QStringList TFileFind::SplitMasks(const QString &AFilter)
{
    QStringList result;
    qsizetype i = 0;
    const qsizetype size = AFilter.size();
    auto skipBlanks = [&] {
        while (i < size && IsBlank(AFilter.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < size) {
        QString part;
        if (AFilter.at(i) == u'"') {
            for (++i; i < size; ++i) {
                if (AFilter.at(i) == u'"') {
                    if (i + 1 < size && AFilter.at(i + 1) == u'"') {
                        part += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += AFilter.at(i);
            }
        } else {
            const qsizetype start = i;
            while (i < size && AFilter.at(i) > u' ' && AFilter.at(i) != u';')
                ++i;
            part = AFilter.mid(start, i - start);
        }
        result << part;
        skipBlanks();
        if (i < size && AFilter.at(i) == u';') {
            if (i + 1 == size)
                result << QString();
            ++i;
            skipBlanks();
        }
    }
    return result;
}

bool TFileFind::MatchesMask(const QString &AName, const QString &AMask)
{
    return TMask(AMask).Matches(AName);
}

bool TFileFind::MatchesMasks(const QString &AName, const QStringList &AMasks)
{
    return MatchesAny(CompileMasks(AMasks), AName);
}

void TFileFind::Find(const QString &AFolder, const QString &AFilter, TFileFindOptions AOptions)
{
    if (AFolder.trimmed().isEmpty() || AFilter.trimmed().isEmpty() ||
        !TFileUtil::FolderExists(AFolder))
        return;
    if (!TSysUtil::IsMainThread())
        AOptions.Exclude(TFileFindOption::ffoThreaded);
    if (AOptions.Contains(TFileFindOption::ffoThreaded))
        TThreadUtil::RunWait([&] { SearchAndSort(AFolder, AFilter, AOptions); });
    else
        SearchAndSort(AFolder, AFilter, AOptions);
}

void TFileFind::SearchAndSort(const QString &AFolder, const QString &AFilter,
                              TFileFindOptions AOptions)
{
    try {
        const std::vector<TMask> masks = CompileMasks(SplitMasks(AFilter));
        const QString root = TFileUtil::AddSlash(AFolder);
        const bool recurse = AOptions.Contains(TFileFindOption::ffoRecurse);
        if (AOptions.Contains(TFileFindOption::ffoFolders))
            TWalk(masks, true, recurse, FoundFiles).Run(root, root);
        if (AOptions.Contains(TFileFindOption::ffoFiles))
            TWalk(masks, false, recurse, FoundFiles).Run(root, root);
    } catch (const Exception &) {
        Hooks::ExceptionDetails(QStringLiteral("TFileFind"));
        Hooks::ExceptionDetails(QStringLiteral("Folder: ") + AFolder);
        Hooks::ExceptionDetails(QStringLiteral("Filter: ") + AFilter);
        Hooks::ExceptionThrow(std::current_exception());
        return;
    }
    if (AOptions.Contains(TFileFindOption::ffoReverseSort))
        SortReverse();
    else
        Sort();
}

void TFileFind::FindFiles(const QString &AFolder, const QString &AFilter, TFileFindOptions AOptions)
{
    Find(AFolder, AFilter, AOptions + TFileFindOptions{TFileFindOption::ffoFiles});
}

void TFileFind::FindFiles(const QString &AFolder, const QString &AFilter, bool Recusive,
                          bool Threaded)
{
    FindFiles(AFolder, AFilter, ToOptions(Recusive, Threaded));
}

void TFileFind::FindFolders(const QString &AFolder, const QString &AFilter,
                            TFileFindOptions AOptions)
{
    Find(AFolder, AFilter, AOptions + TFileFindOptions{TFileFindOption::ffoFolders});
}

void TFileFind::FindFolders(const QString &AFolder, const QString &AFilter, bool Recusive,
                            bool Threaded)
{
    FindFolders(AFolder, AFilter, ToOptions(Recusive, Threaded));
}

int TFileFind::CountFiles(const QString &AFolder, const QString &AFilter, TFileFindOptions AOptions)
{
    TFileFind find;
    find.FindFiles(AFolder, AFilter, AOptions);
    return int(find.FoundFiles.size());
}

TFileFind &TFileFind::Sort()
{
    SortList(FoundFiles, Qt::CaseInsensitive, false);
    return *this;
}

TFileFind &TFileFind::SortReverse()
{
    SortList(FoundFiles, Qt::CaseSensitive, true);
    return *this;
}

TFileFindOptions TFileFind::ToOptions(bool ARecurse, bool AThreaded)
{
    TFileFindOptions options;
    if (ARecurse)
        options.Include(TFileFindOption::ffoRecurse);
    if (AThreaded)
        options.Include(TFileFindOption::ffoThreaded);
    return options;
}
