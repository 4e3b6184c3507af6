// Searching the records list as a person types, in a library of 10,000 records, 3,000 people and
// 30,000 links: each key typed sets the search text and reads the rows and day groups again.
// - a key typed: the records' words are already folded for this snapshot;
// - the first key after a store write: the records' words are folded afresh;
// - a key typed in the library window's search field: the model's rows, the records list told
//   what changed, and the list's first screen painted again (offscreen), as a person waits for it.
// The full-text index answers from a fixed list of 200 hits here (its own cost is measured in
// StoreSearchBench.cpp). All of it runs on the calling thread, so CPU and wall time tell the same.
#include <benchmark/benchmark.h>

#include <QLineEdit>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "bench/LibraryBenchSupport.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"

namespace {

using namespace tallowmere;
using librarybench::benchApp;

std::shared_ptr<librarybench::BenchLibraryApp> searchingApp(base::ManualMainQueue& main) {
  auto app = benchApp(main);
  std::vector<base::UUID> hits;
  for (int n = 0; n < 200; ++n) hits.push_back(app->snapshot.records[std::size_t(n * 37)].id);
  app->search = [hits](const std::string&) { return hits; };
  return app;
}

// The rows read as the key is typed, then again once the store's answer has come through the main queue.
void typeAndRead(LibraryModel& model, base::ManualMainQueue& main, const std::string& text, benchmark::State& state) {
  model.records().searchText.set(text);
  (void)model.records().rows();
  main.drain();
  const auto& rows = model.records().rows();
  const auto& groups = model.records().dayGroups();
  benchmark::DoNotOptimize(groups.data());
  state.counters["rows"] = static_cast<double>(rows.size());
}

// Typing "planning 1234" a key at a time and clearing it again, from the whole list down to a
// few records and back.
void BM_LibrarySearchKeyTyped(benchmark::State& state) {
  base::ManualMainQueue main;
  auto app = searchingApp(main);
  auto model = LibraryModel::make(app);
  (void)model->records().dayGroups();
  const std::string text = "planning 1234";
  typeAndRead(*model, main, "p", state);  // the words folded once for this snapshot
  std::size_t typed = 1;
  for (auto _ : state) {
    typed = typed % text.size() + 1;
    typeAndRead(*model, main, text.substr(0, typed), state);
  }
}
BENCHMARK(BM_LibrarySearchKeyTyped)->Unit(benchmark::kMillisecond);

void BM_LibrarySearchFirstKeyAfterAStoreWrite(benchmark::State& state) {
  base::ManualMainQueue main;
  auto app = searchingApp(main);
  auto model = LibraryModel::make(app);
  (void)model->records().dayGroups();
  int turn = 0;
  for (auto _ : state) {
    app->snapshot.records[5000].title = "Renamed " + std::to_string(++turn);
    ++app->version;
    typeAndRead(*model, main, turn % 2 ? "plan" : "plann", state);
  }
}
BENCHMARK(BM_LibrarySearchFirstKeyAfterAStoreWrite)->Unit(benchmark::kMillisecond);

// The same keys typed into the window's search field, grouped by day.
void BM_LibrarySearchKeyTypedInTheWindow(benchmark::State& state) {
  qtbench::qtApplication();
  base::ManualMainQueue main;
  auto model = LibraryModel::make(searchingApp(main));
  model->records().setShowsDayHeadings(true);
  main.drain();
  app::LibraryWindow window(model, {}, qtbench::english(), {});
  window.present(false);
  if (!qtbench::exposed(window)) state.SkipWithError("the window was never exposed");
  auto& list = partsOf(window).list();
  const QString text = QStringLiteral("planning 1234");
  qsizetype typed = 0;
  for (auto _ : state) {
    typed = typed % text.size() + 1;
    partsOf(window).searchField().setText(text.left(typed));
    main.drain();
    window.refresh();
    main.drain();  // the store's answer
    window.refresh();
    list.viewport()->repaint();
    state.counters["items"] = list.model()->rowCount();
  }
}
BENCHMARK(BM_LibrarySearchKeyTypedInTheWindow)->Unit(benchmark::kMillisecond);

}  // namespace
