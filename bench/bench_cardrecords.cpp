// Card-record import and export at address-book size: 10,000 CSV lines read, split and filled
// into records through a field assignment (with quoted fields and default kind labels), the
// export of the same store, and a three-key sort of it.
#include "carddata/CardRecordTransfer.h"
#include "carddata/PersonRecordSearch.h"
#include "platform/Cp932.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;

std::string MakeCsv()
{
    std::string csv;
    for (int i = 0; i < kLines; ++i) {
        csv += cp932::FromUtf8("山田" + std::to_string(i % 97) + "太郎,ヤマダ タロウ,") + "\"" +
            cp932::FromUtf8("東京都港区芝") + std::to_string(i) + ",\"\"ビル\"\"\"," + "03-1234-" +
            std::to_string(1000 + i % 9000) + ",taro" + std::to_string(i) + "@example.jp," +
            cp932::FromUtf8("株式会社テスト") + "\r\n";
    }
    return csv;
}

FieldAssignment Assignment()
{
    FieldAssignment a;
    a.fill(-1);
    a[0] = 0;  // 名前
    a[1] = 1;  // フリガナ
    a[19] = 2; // 住所1(会社)
    a[21] = 3; // TEL(会社)
    a[24] = 4; // e-メール(会社)
    a[13] = 5; // 会社名1
    return a;
}

// As the editor imports: every record filled with what it could not keep noted.
CPersonDataList Import(const std::string& csv)
{
    CsvSource source;
    ParseCsvBytes(csv, source);
    CPersonDataList list;
    const FieldAssignment a = Assignment();
    std::vector<RecordLoss> losses;
    for (std::size_t i = 0; i < source.records.size(); ++i) {
        auto r = std::make_unique<CPersonRecord>();
        RecordLoss loss;
        FillRecordFromSource(*r, source, i, a, &loss);
        if (!loss.Empty())
            losses.push_back(std::move(loss));
        list.Add(std::move(r));
    }
    benchmark::DoNotOptimize(losses.size());
    return list;
}

void ImportCsv(benchmark::State& state, const std::string& csv)
{
    for (auto _ : state) {
        CPersonDataList list = Import(csv);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.counters["lines"] = kLines;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(csv.size()));
}

void BM_ImportCsv(benchmark::State& state)
{
    ImportCsv(state, MakeCsv());
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

// The same file in UTF-8: its records are converted, and its imported columns once more to
// know which characters they lose.
void BM_ImportUtf8Csv(benchmark::State& state)
{
    ImportCsv(state, cp932::ToUtf8(MakeCsv()));
}
BENCHMARK(BM_ImportUtf8Csv)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state)
{
    const CPersonDataList list = Import(MakeCsv());
    std::string out;
    for (auto _ : state) {
        BuildExportText(list, out);
        benchmark::DoNotOptimize(out.size());
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_SortThreeKeys(benchmark::State& state)
{
    const CPersonDataList base = Import(MakeCsv());
    PersonSortKeys keys;
    keys.key[0] = 1;  // 名前
    keys.key[1] = 30; // TEL(会社), labels stripped
    keys.key[2] = 33; // e-メール(会社)
    keys.descending[1] = 1;
    keys.caseSensitive = false;
    for (auto _ : state) {
        state.PauseTiming();
        CPersonDataList list(base);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SortPersonRecords(list, keys));
    }
}
BENCHMARK(BM_SortThreeKeys)->Unit(benchmark::kMillisecond);

} // namespace
