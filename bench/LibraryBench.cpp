// The records list of a library of 10,000 records, 3,000 people and 30,000 links: its rows and day
// groups built from a first snapshot, and built again after a snapshot in which one record changed.
#include <benchmark/benchmark.h>

#include "bench/LibraryBenchSupport.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"

namespace {

using namespace tallowmere;
using librarybench::benchApp;

void rowsAndDays(LibraryModel& model, benchmark::State& state) {
  const auto& rows = model.records().rows();
  const auto& groups = model.records().dayGroups();
  benchmark::DoNotOptimize(rows.data());
  benchmark::DoNotOptimize(groups.data());
  state.counters["groups"] = static_cast<double>(groups.size());
}

void BM_LibraryRowsFirstBuild(benchmark::State& state) {
  base::ManualMainQueue main;
  auto app = benchApp(main);
  for (auto _ : state) {
    state.PauseTiming();
    auto model = LibraryModel::make(app);
    state.ResumeTiming();
    rowsAndDays(*model, state);
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LibraryRowsFirstBuild)->Unit(benchmark::kMillisecond);

void BM_LibraryRowsAfterOneRecordChanged(benchmark::State& state) {
  base::ManualMainQueue main;
  auto app = benchApp(main);
  auto model = LibraryModel::make(app);
  (void)model->records().dayGroups();
  int turn = 0;
  for (auto _ : state) {
    // One record renamed, as a store write publishes it: a new snapshot version.
    app->snapshot.records[5000].title = "Renamed " + std::to_string(++turn);
    ++app->version;
    rowsAndDays(*model, state);
  }
}
BENCHMARK(BM_LibraryRowsAfterOneRecordChanged)->Unit(benchmark::kMillisecond);

}  // namespace
