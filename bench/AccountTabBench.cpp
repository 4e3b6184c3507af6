// What the signed-in account tab costs while sync reports its progress: each report sets the sync
// line's words, nothing else of the tab is made again. Measured per report, beside setting the
// same words on a bare label in the same run (the goal: at most one and a half times the label).

#include <benchmark/benchmark.h>

#include <QLabel>

#include "app/Settings/Account/SyncCard.hpp"
#include "bench/SignedInAccountTab.hpp"

namespace {

accounttabbench::SignedInAccountTab& signedInTab() {
  static auto* tab = new accounttabbench::SignedInAccountTab("bench@example.org");
  return *tab;
}

// A sync report through the model: the tab hears it and sets the line.
void AccountTabSyncReport(benchmark::State& state) {
  auto& fixture = signedInTab();
  std::int64_t done = 0;
  for (auto _ : state) fixture.report(++done);
  if (!fixture.tab->syncCard()) state.SkipWithError("the tab shows no sync card");
}
BENCHMARK(AccountTabSyncReport)->Iterations(1000);

// The same words set on a bare label: what a report cannot cost less than.
void BareLabelSameWords(benchmark::State& state) {
  qtbench::qtApplication();
  QLabel label;
  label.show();
  std::int64_t done = 0;
  for (auto _ : state) accounttabbench::setBareLabel(label, ++done);
}
BENCHMARK(BareLabelSameWords)->Iterations(1000);

}  // namespace
