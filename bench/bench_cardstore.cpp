// The card-record file of 20,000 persons, as the commands save it: a save over the file as the
// store last wrote it (the file read and compared under the file's lock, then written), a save
// over a file another copy of the program saved meanwhile (its records read and this copy's
// change put onto them), and the look a command takes at the file before it starts.
#include "model/CPersonDataList.h"
#include "platform/CWindowSaveSite.h"
#include "platform/Cp932.h"
#include "platform/ProgramFolder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPersons = 20000;

CWindowSaveSite& Site()
{
    static CWindowSaveSite site;
    return site;
}

// The user folder of a store of kPersons persons, saved.
class StoreFolder {
public:
    StoreFolder()
    {
        CProgramFolder::SetUserDir(m_dir.path());
        CPersonDataList store;
        for (int i = 0; i < kPersons; ++i) {
            auto r = std::make_unique<CPersonRecord>();
            r->names[0][0] = cp932::FromUtf8("山田") + std::to_string(i);
            r->names[0][1] = cp932::FromUtf8("ヤマダ");
            r->fields[1][0][0] = cp932::FromUtf8("株式会社テスト");
            r->fields[1][0][6] = cp932::FromUtf8("東京都港区芝") + std::to_string(i);
            r->fields[1][0][8] = "03-1234-" + std::to_string(1000 + i % 9000);
            r->fields[1][0][11] = "taro" + std::to_string(i) + "@example.jp";
            store.Add(std::move(r));
        }
        store.Save(Site());
    }
    ~StoreFolder() { CProgramFolder::SetUserDir(QString()); }

private:
    QTemporaryDir m_dir;
};

void ChangeAddress(CPersonDataList& store, int person, int n)
{
    store.GetRecord(person)->fields[1][0][7] = std::to_string(n);
}

void BM_SaveOverItsOwnFile(benchmark::State& state)
{
    StoreFolder folder;
    CPersonDataList store;
    store.Load(Site());
    int n = 0;
    for (auto _ : state) {
        ChangeAddress(store, 7, ++n);
        benchmark::DoNotOptimize(store.Save(Site()));
    }
    state.counters["persons"] = kPersons;
}
BENCHMARK(BM_SaveOverItsOwnFile)->Unit(benchmark::kMillisecond);

void BM_SaveOntoAnotherCopysSave(benchmark::State& state)
{
    StoreFolder folder;
    CPersonDataList mine, other;
    mine.Load(Site());
    other.Load(Site());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        other.ReadAgain(Site());
        ChangeAddress(other, 3, ++n);
        other.Save(Site());
        state.ResumeTiming();
        ChangeAddress(mine, 11, n);
        benchmark::DoNotOptimize(mine.Save(Site()));
    }
    state.counters["persons"] = kPersons;
}
BENCHMARK(BM_SaveOntoAnotherCopysSave)->Unit(benchmark::kMillisecond);

void BM_LookBeforeACommand(benchmark::State& state)
{
    StoreFolder folder;
    CPersonDataList store;
    store.Load(Site());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.ReadAgain(Site()));
    state.counters["persons"] = kPersons;
}
BENCHMARK(BM_LookBeforeACommand)->Unit(benchmark::kMicrosecond);

} // namespace
