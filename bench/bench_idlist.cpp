// Adding items to an identifier list (the dictionary keeps every add a hash
// look-up, so the time grows linearly with the count) and sorting them by
// report values (every value asked once, then a stable sort on the keys).
#include "data/Class_BasicIDPropList.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class TBenchItem : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TBenchItem)

public:
    QString Title;
    qint32 Duration = 0;

    TBenchItem() { Ini.Setup(QStringLiteral("Items"), QStringLiteral("ID"), false); }

    using TBasicIDProp::ReportValue;
    // Returns false for a name that nobody knows. The base class is asked first, so a name it
    // answers never reaches the two comparisons below. It gets an empty prefix because the prefix
    // has been dealt with here.
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override
    {
        if (!RemovePrefix(VarName, Prefix))
            return false;
        if (TBasicIDProp::ReportValue(VarName, Value, QString()))
            return true;
        if (SameName(VarName, QStringLiteral("Duration"))) {
            Value = Duration;
            return true;
        }
        if (SameName(VarName, QStringLiteral("Title"))) {
            Value = Title;
            return true;
        }
        return false;
    }
};

class TBenchList : public TBasicIDPropList<TBenchItem>
{
public:
    TBenchList() { Ini.Setup(QStringLiteral("Items"), QStringLiteral("ID"), false); }
};

std::vector<std::unique_ptr<TBenchItem>> MakeItems(int Count)
{
    // The fixed seed gives the same items on every call, so iterations and runs can be compared.
    QRandomGenerator Random(7);
    std::vector<std::unique_ptr<TBenchItem>> Items;
    Items.reserve(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I) {
        auto Item = std::make_unique<TBenchItem>();
        // The random part always fills eight hex digits and the index follows it, so identifiers
        // stay unique even if a random number repeats: 0xabcd at index 12 gives ID0000abcd12.
        Item->SetID(QStringLiteral("ID%1").arg(Random.generate(), 8, 16, QLatin1Char('0')) +
                    QString::number(I));
        // With 100,000 items about 100 share each title, so the sort often has to go on to its
        // second key.
        Item->Title = QStringLiteral("Title %1").arg(Random.bounded(1000));
        Item->Duration = static_cast<qint32>(Random.bounded(600000));
        Items.push_back(std::move(Item));
    }
    return Items;
}

// Times only the adds and the final count; making the items and destroying the list happen while
// the clock is paused.
void BM_AddToIDList(benchmark::State &State)
{
    const int Count = static_cast<int>(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        auto Items = MakeItems(Count);
        auto List = std::make_unique<TBenchList>();
        State.ResumeTiming();
        for (auto &Item : Items)
            List->Add(std::move(Item));
        benchmark::DoNotOptimize(List->Count());
        State.PauseTiming();
        // The list is freed by hand here, because at the end of the scope the clock would be
        // running again and would count the destruction of every item.
        List.reset();
        State.ResumeTiming();
    }
    State.SetComplexityN(Count);
    State.SetItemsProcessed(State.iterations() * Count);
}

// Each iteration sorts a freshly filled list, since sorting the same one again would measure input
// that is already in order.
void BM_SortByReportValue(benchmark::State &State)
{
    const int Count = static_cast<int>(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        auto List = std::make_unique<TBenchList>();
        for (auto &Item : MakeItems(Count))
            List->Add(std::move(Item));
        State.ResumeTiming();
        List->SortByReportValue(QStringLiteral("Title,!Duration"), QString());
        State.PauseTiming();
        List.reset();
        State.ResumeTiming();
    }
    // Gives the library the size of this run, from which it fits the growth curve named at the
    // registration over both sizes.
    State.SetComplexityN(Count);
    State.SetItemsProcessed(State.iterations() * Count);
}

} // namespace

BENCHMARK(BM_AddToIDList)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByReportValue)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
