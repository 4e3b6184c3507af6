// What the signed-in account tab costs while sync reports its progress: each report sets the sync
// line's words, nothing else of the tab is made again. Measured per report, beside setting the
// same words on a bare label, the two taking turns in one run (the goal: at most one and a half times the label).

#include <benchmark/benchmark.h>

#include <QLabel>

#include "app/Settings/Account/SyncCard.hpp"
#include "app/Settings/tests/SettingsViewParts.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/SignedInAccountTab.hpp"

namespace {

accounttabbench::SignedInAccountTab& signedInTab() {
  static auto* tab = new accounttabbench::SignedInAccountTab("bench@example.org");
  return *tab;
}

// A sync report through the model, the tab hearing it and setting the line; beside the same words
// set on a bare label, what a report cannot cost less than, the two taking turns.
void AccountTabSyncReport(benchmark::State& state) {
  auto& fixture = signedInTab();
  if (!partsOf(*fixture.tab).syncCard()) return state.SkipWithError("the tab shows no sync card");
  QLabel label;
  label.show();
  std::int64_t done = 0;
  std::int64_t bare = 0;
  bench::runPaired(state, {[&] { fixture.report(++done); }}, {[&] { accounttabbench::setBareLabel(label, ++bare); }},
                   {.rounds = 9, .roundSeconds = 0.05, .goal = 1.5});
}
BENCHMARK(AccountTabSyncReport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
