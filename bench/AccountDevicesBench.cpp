// What the signed-in account tab costs per sync report while it lists twenty devices: a report
// sets the sync line's words and nothing else; the devices card, whose list has not changed, is
// left as it is. Measured per report, beside setting the same words on a bare label in the same
// run (the goal: at most one and a half times the label).

#include <benchmark/benchmark.h>

#include <QLabel>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/Settings/Account/DevicesCard.hpp"
#include "app/Settings/tests/OtherDevicesOnTheDouble.hpp"
#include "app/Settings/tests/SettingsViewParts.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/SignedInAccountTab.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/ServiceRules/RulesState.hpp"

namespace {

constexpr int devicesBenchDevices = 20;

// The account's other nineteen devices, each signed in with a session of its own on the double.
void addOtherDevicesForBench(accounttabbench::SignedInAccountTab& fixture, const base::UUID& accountID) {
  // Nothing else talks to the service while the tab is measured.
  fixture.model->approvalWatcher().stop();
  const auto now = std::chrono::system_clock::now();
  std::vector<otherdevices::OtherDevice> others;
  for (int index = 1; index < devicesBenchDevices; ++index)
    others.push_back({index % 3 == 0 ? "web" : "linux", "Computer " + std::to_string(index),
                      now + std::chrono::seconds(index), std::nullopt});
  fixture.service->seed([&](tallowmere::RulesTables& tables, tallowmere::RulesDataTables&) {
    otherdevices::addOtherDevices(tables, accountID, others);
  });
  std::optional<bool> loaded;
  fixture.model->account().approval().loadDevices([&](const auto& devices) { loaded = devices.has_value(); });
  while (!loaded) fixture.main.drain();
}

accounttabbench::SignedInAccountTab& devicesTab() {
  static auto* tab = new accounttabbench::SignedInAccountTab("devices-bench@example.org", addOtherDevicesForBench);
  return *tab;
}

void AccountDevicesTabSyncReport(benchmark::State& state) {
  auto& fixture = devicesTab();
  const auto& devices = fixture.model->account().approval().devices();
  if (!devices || devices->size() != devicesBenchDevices) {
    state.SkipWithError("the account does not list twenty devices");
    return;
  }
  if (!partsOf(*fixture.tab).devicesCard() || !partsOf(*fixture.tab).devicesCard()->isVisible()) {
    state.SkipWithError("the tab shows no devices card");
    return;
  }
  QLabel label;
  label.show();
  std::int64_t done = 0;
  std::int64_t bare = 0;
  bench::runPaired(state, {[&] { fixture.report(++done); }}, {[&] { accounttabbench::setBareLabel(label, ++bare); }},
                   {.rounds = 9, .roundSeconds = 0.05, .goal = 1.5});
}
BENCHMARK(AccountDevicesTabSyncReport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
