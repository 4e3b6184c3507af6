// Typing into the library window's search field on a library of 10,000 records whose transcripts
// (about 500 lines each, as a 30-minute call has: five million lines) are in the record store's
// full-text index, as a person waits for each key: the store's search of every matching record
// on its queue, as the program asks it (the main thread waits for it, as in the program),
// the model's rows and day groups, the records list told what changed, and the list painted in a
// window that was shown and exposed. Two texts: the title words of "Weekly planning 1234", which
// no transcript holds until "plan" (a transcript word) is typed, and "budget review", words many
// transcript lines hold. The first key after opening is measured apart: a store just opened on
// the file (a new connection, its cache empty), a new model and window shown, then one key.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractEventDispatcher>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "bench/LibraryBenchSupport.hpp"
#include "bench/QtBenchSupport.hpp"
#include "bench/RunFolder.hpp"
#include "bench/ScaleRecords.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/SearchIndex.hpp"

namespace {

using namespace tallowmere;

constexpr int windowSearchLinesPerRecord = 498;

class WindowSearchQuietLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

const std::filesystem::path& windowSearchFile() {
  static const auto file = bench::runFolder("tallowmere-window-search-bench") / "record-store.sqlite";
  return file;
}

std::shared_ptr<RecordStore> openWindowSearchStore() {
  auto opening = RecordStore::open(windowSearchFile(), librarybench::numbered(9, 1),
                                   std::make_shared<WindowSearchQuietLog>(), std::make_shared<base::SystemClock>());
  return std::get<RecordStore::Ready>(opening).store;
}

// The bench library's records in a store of their own, each with its transcript lines indexed.
std::shared_ptr<RecordStore> windowSearchStore() {
  static const std::shared_ptr<RecordStore> store = [] {
    const auto device = librarybench::numbered(9, 1);
    auto opened = openWindowSearchStore();
    const auto rows = librarybench::library().records;
    opened->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      std::size_t seed = 0;
      for (auto row : rows) {
        row.createdAt = row.updatedAt = row.detailsUpdatedAt = row.startedAt;
        row.deviceID = device;
        if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
        std::vector<RecordStoreIndex::Turn> turns;
        for (int n = 0; n < windowSearchLinesPerRecord; ++n)
          turns.push_back({n * 45.0, "voice:" + std::to_string(n % 3), bench::scaleSentence(seed++)});
        if (auto done = RecordStoreIndex::replace(db, row.id, turns, row.updatedAt); !done)
          return std::unexpected(done.error());
      }
      return false;
    });
    return opened;
  }();
  return store;
}

// The model over the bench app, day headings on and its first work done, as the window opens it.
std::shared_ptr<LibraryModel> windowSearchModel(base::ManualMainQueue& main, std::shared_ptr<LibraryApp> app) {
  auto model = LibraryModel::make(std::move(app));
  model->records().setShowsDayHeadings(true);
  main.drain();
  return model;
}

// Shows the window; a run whose window is never exposed measures nothing and says so.
void showWindowSearchWindow(benchmark::State& state, app::LibraryWindow& window) {
  window.present(false);
  if (!qtbench::exposed(window)) state.SkipWithError("the window was never exposed");
}

const char* const windowSearchTexts[] = {"planning 1234", "budget review"};

void BM_LibraryWindowSearchKeyWithTheStoresSearch(benchmark::State& state) {
  qtbench::qtApplication();
  base::ManualMainQueue main;
  auto app = librarybench::benchApp(main);
  auto store = windowSearchStore();
  std::size_t transcriptHits = 0;
  app->search = [store, &transcriptHits](const std::string& text) {
    auto hits = store->index().recordsSaying(text);
    transcriptHits += hits.size();
    return hits;
  };
  auto model = windowSearchModel(main, app);
  app::LibraryWindow window(model, {}, qtbench::english(), {});
  showWindowSearchWindow(state, window);
  auto& list = partsOf(window).list();
  const QString text = QString::fromUtf8(windowSearchTexts[state.range(0)]);
  qsizetype typed = 0;
  std::int64_t keys = 0;
  double slowestKeyMs = 0;  // a person waits for each key, not for the mean
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    typed = typed % text.size() + 1;
    partsOf(window).searchField().setText(text.left(typed));
    main.drain();
    window.refresh();
    list.viewport()->repaint();
    ++keys;
    slowestKeyMs = std::max(
        slowestKeyMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  state.SetLabel(windowSearchTexts[state.range(0)]);
  state.counters["slowestKeyMs"] = slowestKeyMs;
  state.counters["transcriptHitsPerKey"] = keys ? double(transcriptHits) / double(keys) : 0;
  state.counters["items"] = list.model()->rowCount();
}
BENCHMARK(BM_LibraryWindowSearchKeyWithTheStoresSearch)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key whose answer lists every record after an answer of one record or of none, and the
// reverse: "the", which every transcript says, "planning 1234", the title of one record, and
// "zqxj", which nothing says (as "th" in the program, between the "t" every title holds and "the").
// The key is timed until the window has done all it does for it on its own thread: the list told,
// laid out whole (its layout runs in batches between events) and painted, the events it posted
// meanwhile handled. The answer before it is typed and settled the same way, untimed.
void settleWindowSearchKey(base::ManualMainQueue& main, app::LibraryWindow& window, const QString& text) {
  auto& list = partsOf(window).list();
  partsOf(window).searchField().setText(text);
  window.refresh();  // the search asked of the store
  main.drain();      // and answered
  window.refresh();
  list.viewport()->repaint();
  auto* events = QAbstractEventDispatcher::instance();
  for (int turn = 0; turn < 10000 && events->processEvents(QEventLoop::AllEvents); ++turn) {
  }
}

// Whether the list placed its last item: a layout still under way has not.
bool laidOutWhole(QListView& list) {
  const int count = list.model()->rowCount();
  return count == 0 || list.visualRect(list.model()->index(count - 1, 0)).isValid();
}

struct EveryRecordKey {
  const char* before;
  const char* key;
  const char* label;
};
const EveryRecordKey everyRecordKeys[] = {
    {"planning 1234", "the", "one record, then every record"},
    {"the", "planning 1234", "every record, then one"},
    {"zqxj", "the", "no record, then every record"},
    {"the", "zqxj", "every record, then none"},
};

void BM_LibraryWindowSearchAnswerOfEveryRecord(benchmark::State& state) {
  qtbench::qtApplication();
  base::ManualMainQueue main;
  auto app = librarybench::benchApp(main);
  auto store = windowSearchStore();
  app->search = [store](const std::string& text) { return store->index().recordsSaying(text); };
  auto model = windowSearchModel(main, app);
  app::LibraryWindow window(model, {}, qtbench::english(), {});
  showWindowSearchWindow(state, window);
  auto& list = partsOf(window).list();
  const auto& keys = everyRecordKeys[state.range(0)];
  const QString before = QString::fromUtf8(keys.before), key = QString::fromUtf8(keys.key);
  std::int64_t items = 0, itemsBefore = 0;
  bool whole = true;
  for (auto _ : state) {
    settleWindowSearchKey(main, window, before);
    itemsBefore = list.model()->rowCount();
    const auto started = std::chrono::steady_clock::now();
    settleWindowSearchKey(main, window, key);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    items = list.model()->rowCount();
    whole = whole && laidOutWhole(list);
  }
  if (!whole) state.SkipWithError("the list was not laid out whole");
  state.SetLabel(keys.label);
  state.counters["itemsBefore"] = static_cast<double>(itemsBefore);
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_LibraryWindowSearchAnswerOfEveryRecord)
    ->DenseRange(0, static_cast<int>(std::size(everyRecordKeys)) - 1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The first key typed after the library opens: the store opened afresh on the same file, the model
// and window made and shown as at a launch (their idle work done), the freed memory handed back,
// then the first letter of the text typed and the list painted. Each run opens everything anew.
void BM_LibraryWindowFirstKeyAfterOpening(benchmark::State& state) {
  qtbench::qtApplication();
  windowSearchStore();  // the file is written once
  const QString text = QString::fromUtf8(windowSearchTexts[state.range(0)]);
  std::int64_t items = 0;
  for (auto _ : state) {
    base::ManualMainQueue main;
    auto app = librarybench::benchApp(main);
    auto store = openWindowSearchStore();
    app->search = [store](const std::string& typed) { return store->index().recordsSaying(typed); };
    auto model = windowSearchModel(main, app);
    {
      app::LibraryWindow window(model, {}, qtbench::english(), {});
      showWindowSearchWindow(state, window);
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      malloc_trim(0);
      auto& list = partsOf(window).list();
      const auto started = std::chrono::steady_clock::now();
      partsOf(window).searchField().setText(text.left(1));
      main.drain();
      window.refresh();
      list.viewport()->repaint();
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      items = list.model()->rowCount();
    }
    model.reset();
    store.reset();
  }
  state.SetLabel(std::string(windowSearchTexts[state.range(0)]).substr(0, 1));
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_LibraryWindowFirstKeyAfterOpening)
    ->DenseRange(0, 1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
