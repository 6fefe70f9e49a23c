// Settings file: 10,000 writes against 10,000 reads of the same keys, in one
// run. Two layouts, 100 sections of 100 keys and one section of 10,000 keys;
// for each, writing every key into an empty file (each write adds its key),
// reading them all, and writing them all again (each write replaces its
// line), keys in a shuffled order. Medians of the rounds and the ratio of
// writes to reads are printed, and the ratio of the one section to the 100
// sections (a key lookup must not depend on the size of its section).
//
//     bench_settings [--rounds 7]
#include "core/IniFiles32.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct TKey
{
    QString Section, Ident, Value;
};

std::vector<TKey> MakeKeys(int Sections, int KeysEach)
{
    std::vector<TKey> Keys;
    for (int S = 0; S < Sections; ++S)
        for (int K = 0; K < KeysEach; ++K)
            Keys.push_back({QStringLiteral("Window.Panel%1").arg(S),
                            QStringLiteral("Column%1.Width").arg(K), QString::number(S * K)});
    // Settings are written and read in any order, not file order.
    std::shuffle(Keys.begin(), Keys.end(), *QRandomGenerator::global());
    return Keys;
}

double Seconds(const std::function<void()> &Work)
{
    const auto T0 = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

struct TTimes
{
    double Added, Read, Replaced;
};

TTimes Run(const char *Name, int Sections, int KeysEach, int Rounds)
{
    const std::vector<TKey> Keys = MakeKeys(Sections, KeysEach);
    std::vector<double> Added, Read, Replaced;
    qsizetype Found = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
        TIniFile32Common Ini;
        Added.push_back(Seconds([&] {
            for (const TKey &Key : Keys)
                Ini.StringWrite(Key.Section, Key.Ident, Key.Value);
        }));
        Read.push_back(Seconds([&] {
            for (const TKey &Key : Keys)
                Found += Ini.StringRead(Key.Section, Key.Ident).size();
        }));
        Replaced.push_back(Seconds([&] {
            for (const TKey &Key : Keys)
                Ini.StringWrite(Key.Section, Key.Ident, Key.Value);
        }));
    }
    const double A = Median(Added), R = Median(Read), W = Median(Replaced);
    std::printf("%-26s %8.1f ms %8.1f ms %8.1f ms %8.2f %8.2f\n", Name, A * 1e3, R * 1e3, W * 1e3,
                A / R, W / R);
    if (Found == 0)
        std::printf("(nothing read)\n");
    return {A, R, W};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const qsizetype At = Args.indexOf(QStringLiteral("--rounds"));
    const int Rounds = At > 0 && At + 1 < Args.size() ? Args.at(At + 1).toInt() : 7;
    double Load = 0;
    getloadavg(&Load, 1);
    std::printf("10,000 keys, %d rounds, load average %.1f\n", Rounds, Load);
    std::printf("%-26s %11s %11s %11s %8s %8s\n", "median", "add all", "read all", "write all",
                "add/read", "write/read");
    const TTimes Spread = Run("100 sections x 100 keys", 100, 100, Rounds);
    const TTimes One = Run("1 section x 10,000 keys", 1, 10000, Rounds);
    std::printf("one section against 100 sections (goal: each at most 2): adding %.2f, reading "
                "%.2f, writing again %.2f\n",
                One.Added / Spread.Added, One.Read / Spread.Read, One.Replaced / Spread.Replaced);
    return 0;
}
