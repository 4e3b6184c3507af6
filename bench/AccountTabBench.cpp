// What the signed-in account tab costs while sync reports its progress: each report sets the sync
// line's words, nothing else of the tab is made again. Measured per report, beside setting the
// same words on a bare label in the same run (the goal: at most one and a half times the label).

#include <benchmark/benchmark.h>

#include <QLabel>
#include <filesystem>
#include <optional>

#include "app/Settings/Account/AccountTab.hpp"
#include "app/Settings/Account/SyncCard.hpp"
#include "base/MainQueue.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/App/AccountTabWords.hpp"
#include "core/App/AppModel.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/Settings/MemoryStore.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

// One signed-in application model for the whole run, with its account tab shown.
struct SignedInTab {
  fs::path root = fs::temp_directory_path() / ("account-tab-bench-" + base::UUID::random().text());
  base::ManualMainQueue main;
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  std::shared_ptr<AppModel> model;
  std::unique_ptr<AccountSheets> sheets;
  std::unique_ptr<app::settings::AccountTab> tab;

  SignedInTab() {
    qtbench::qtApplication();
    auto settings = std::make_shared<MemoryStore>();
    settings->setBoolean(true, "syncOn");
    auto env = AppEnvironment::make(root, settings, std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{"1", "1", "b", false},
                                    false, [] { return std::chrono::system_clock::now(); });
    env.service = service;
    model = AppModel::make(env, main);
    await([&](auto done) { model->account().startSignUp("bench@example.org", "a long enough password", "a long enough password", done); });
    await([&](auto done) { model->account().completeSignUp(*service->latestCode("bench@example.org"), done); });
    model->account().confirmRecoveryKeyKept();
    main.drain();
    sheets = std::make_unique<AccountSheets>(main);
    tab = std::make_unique<app::settings::AccountTab>(app::settings::Look{qtbench::english(), Appearance{}}, model,
                                                      *sheets, [] {});
    tab->show();
    QCoreApplication::processEvents();
    main.drain();
  }
  ~SignedInTab() {
    tab.reset();
    model.reset();
    main.drain();
    fs::remove_all(root);
  }

  void await(const std::function<void(AccountModel::Done)>& start) {
    std::optional<AccountOutcome> outcome;
    start([&](AccountOutcome o) { outcome = o; });
    while (!outcome) main.drain();
  }
};

SignedInTab& signedInTab() {
  static auto* tab = new SignedInTab();
  return *tab;
}

// A sync report through the model: the tab hears it and sets the line.
void AccountTabSyncReport(benchmark::State& state) {
  auto& fixture = signedInTab();
  std::int64_t done = 0;
  for (auto _ : state) {
    fixture.model->account().scriptSyncStatus(SyncStatus{SyncStatus::Syncing{++done % 1000, 1000}});
    fixture.main.drain();
  }
  if (!fixture.tab->syncCard()) state.SkipWithError("the tab shows no sync card");
}
BENCHMARK(AccountTabSyncReport)->Iterations(1000);

// The same words set on a bare label: what a report cannot cost less than.
void BareLabelSameWords(benchmark::State& state) {
  qtbench::qtApplication();
  QLabel label;
  label.show();
  std::int64_t done = 0;
  for (auto _ : state) {
    label.setText(QString::fromStdString(AccountTabWords::syncState(SyncStatus{SyncStatus::Syncing{++done % 1000, 1000}},
                                                                    std::chrono::system_clock::now(), qtbench::english())));
  }
}
BENCHMARK(BareLabelSameWords)->Iterations(1000);

}  // namespace
