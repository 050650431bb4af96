// The postal-code dictionary over the shipped index of the whole master: opening it (read,
// unpack, check), 10,000 code searches and 1,000 address searches (with block numbers to cut
// and kanji numerals to rewrite), as the address search of the card-record editor runs them.
#include "carddata/CPostalDictionary.h"
#include "platform/Cp932.h"
#include "quorvi_paths.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

// Times the postal dictionary against the index in the data directory fixed at compile time. One
// benchmark opens a new dictionary in each pass. The two search benchmarks open theirs before the
// clock starts, take their keys from it through Sample, and then run the same keys through the
// dictionary's one block in each pass. An index that cannot be opened skips the benchmark.
const QString kData = QStringLiteral(QUORVI_DATA_DIR);

void BM_OpenIndex(benchmark::State& state)
{
    for (auto _ : state) {
        // Constructed inside the loop so that no pass finds the index already open; its
        // destruction is timed too.
        CPostalDictionary dict;
        if (!dict.Open(kData)) {
            state.SkipWithError("no index");
            return;
        }
        benchmark::DoNotOptimize(dict.IsOpen());
    }
    state.counters["index_bytes"] =
        double(QFileInfo(kData + QStringLiteral("/ZIPCODE.IDX")).size());
}
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMillisecond);

// Samples spread over the whole index.
struct Samples {
    std::vector<std::string> codes, addresses;
};

// Sample i of n is town i * TownCount / n: with 120,000 towns and n = 10,000, every 12th. A count
// of 0 never reaches the division, and with fewer towns than samples some repeat. Towns that
// GetTown refuses are left out.
Samples Sample(const CPostalIndex& index, std::size_t codes, std::size_t addresses)
{
    Samples s;
    const std::string block = cp932::FromUtf8("三丁目５番２号");
    std::string code, address;
    for (std::size_t i = 0; i < codes; ++i)
        if (index.GetTown(i * index.TownCount() / codes, code, address))
            s.codes.push_back(code);
    for (std::size_t i = 0; i < addresses; ++i)
        if (index.GetTown(i * index.TownCount() / addresses, code, address))
            s.addresses.push_back(address + block);
    return s;
}

void BM_CodeSearches10000(benchmark::State& state)
{
    CPostalDictionary dict;
    if (!dict.Open(kData)) {
        state.SkipWithError("no index");
        return;
    }
    const Samples s = Sample(dict.Index(), 10000, 0);
    PostalDictBlock& block = dict.Block();
    std::size_t found = 0;
    for (auto _ : state) {
        // Restarted in each pass, so the counter shows the towns of one pass however many are run.
        found = 0;
        for (const auto& code : s.codes) {
            block.SetAddressKey(std::string());
            block.SetCodeKey(code);
            dict.Search(block);
            found += block.towns.size();
        }
    }
    state.counters["towns_found"] = double(found);
}
BENCHMARK(BM_CodeSearches10000)->Unit(benchmark::kMillisecond);

void BM_AddressSearches1000(benchmark::State& state)
{
    CPostalDictionary dict;
    if (!dict.Open(kData)) {
        state.SkipWithError("no index");
        return;
    }
    const Samples s = Sample(dict.Index(), 0, 1000);
    PostalDictBlock& block = dict.Block();
    std::size_t unique = 0;
    for (auto _ : state) {
        unique = 0;
        for (const auto& address : s.addresses) {
            // New for each address, so an earlier match cannot be counted again.
            std::string matched;
            SearchAddressText(dict, block, address, &matched);
            unique += !matched.empty();
        }
    }
    state.counters["unique"] = double(unique);
}
BENCHMARK(BM_AddressSearches1000)->Unit(benchmark::kMillisecond);

} // namespace
