// Opening the library window on a library of 10,000 records, offscreen: from making the window to
// the first paint of the records list (its rows read, the list laid out and its first screen drawn),
// grouped by day and as one flat list. Then scrolling one page down the list, a notch of the
// wheel with the pointer resting over the list (a new row under it each time), and a click on a
// row, each with its repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QScrollBar>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/RecordRowPill.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "bench/LibraryBenchSupport.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Localization/Strings.hpp"

namespace {

using namespace tallowmere;

using qtbench::english;
using qtbench::qtApplication;

void BM_LibraryWindowFirstPaint(benchmark::State& state) {
  qtApplication();
  base::ManualMainQueue main;
  auto app = librarybench::benchApp(main);
  for (auto _ : state) {
    state.PauseTiming();
    auto model = LibraryModel::make(app);
    model->records().setShowsDayHeadings(state.range(0) == 1);
    main.drain();
    state.ResumeTiming();
    app::LibraryWindow window(model, {}, english(), {});
    window.present(false);
    // The first screen of the list, drawn.
    const QImage painted = partsOf(window).list().viewport()->grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
    state.PauseTiming();
    state.counters["items"] = partsOf(window).list().model()->rowCount();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LibraryWindowFirstPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The window shown on the library, grouped by day.
struct ShownWindow {
  ShownWindow() {
    model->records().setShowsDayHeadings(true);
    main.drain();
    window.present(false);
    exposedAtStart = qtbench::exposed(window);
  }
  bool qt = (qtApplication(), true);  // before the first widget
  base::ManualMainQueue main;
  std::shared_ptr<LibraryModel> model = LibraryModel::make(librarybench::benchApp(main));
  app::LibraryWindow window{model, {}, english(), {}};
  // A list repainted in a window never exposed paints nothing.
  bool exposedAtStart = false;
};

void BM_LibraryListScrollOnePage(benchmark::State& state) {
  ShownWindow shown;
  if (!shown.exposedAtStart) state.SkipWithError("the window was never exposed");
  auto& list = partsOf(shown.window).list();
  while (list.model()->rowCount() > 0 && list.verticalScrollBar()->maximum() == 0) QApplication::processEvents();
  int at = 0;
  for (auto _ : state) {
    auto* bar = list.verticalScrollBar();
    at = at + bar->pageStep() > bar->maximum() ? 0 : at + bar->pageStep();
    bar->setValue(at);
    list.viewport()->repaint();
  }
}
BENCHMARK(BM_LibraryListScrollOnePage)->Unit(benchmark::kMicrosecond);

// One notch of the wheel (three lines) down the list, then back up at its end, the pointer resting
// over the list's middle: the row under it changes at every notch, and its pill with it.
void BM_LibraryListScrollUnderThePointer(benchmark::State& state) {
  ShownWindow shown;
  if (!shown.exposedAtStart) state.SkipWithError("the window was never exposed");
  auto& list = partsOf(shown.window).list();
  while (list.model()->rowCount() > 0 && list.verticalScrollBar()->maximum() == 0) QApplication::processEvents();
  const QPoint middle = list.viewport()->rect().center();
  QCursor::setPos(list.viewport()->mapToGlobal(middle));
  // The batched layout places the rows on the event loop.
  for (int turn = 0; turn < 1000 && !list.indexAt(middle).isValid(); ++turn) QApplication::processEvents();
  auto* bar = list.verticalScrollBar();
  const int notch = 3 * bar->singleStep();
  int direction = 1;
  std::int64_t pills = 0;
  for (auto _ : state) {
    if (bar->value() + direction * notch > bar->maximum() || bar->value() + direction * notch < 0)
      direction = -direction;
    bar->setValue(bar->value() + direction * notch);
    list.viewport()->repaint();
    pills += list.pill().isVisible() ? 1 : 0;
  }
  // The share of the notches that left a record (not a day's heading) under the pointer, its pill shown.
  state.counters["pillShown"] = benchmark::Counter(static_cast<double>(pills), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LibraryListScrollUnderThePointer)->Unit(benchmark::kMicrosecond);

// A click on a row: the selection reaches the model, whose notice redraws the window.
void BM_LibrarySelectOneRow(benchmark::State& state) {
  ShownWindow shown;
  if (!shown.exposedAtStart) state.SkipWithError("the window was never exposed");
  auto& list = partsOf(shown.window).list();
  int row = 1;
  for (auto _ : state) {
    row = row == 1 ? 2 : 1;
    list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    shown.main.drain();
    QApplication::processEvents();
    list.viewport()->repaint();
  }
}
BENCHMARK(BM_LibrarySelectOneRow)->Unit(benchmark::kMillisecond);

}  // namespace
