#pragma once

// What the account tab's benchmarks share: one signed-in application model over the in-memory
// service double, its account tab shown, and a bare label to set the same words on.
#include <QCoreApplication>
#include <QLabel>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/Settings/Account/AccountTab.hpp"
#include "base/MainQueue.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/App/AccountTabWords.hpp"
#include "core/App/AppModel.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/MemoryStore.hpp"

namespace accounttabbench {

// Signs a new account up, then lets `beforeTab` add to it (with the account's id) before the tab
// is made and shown.
struct SignedInAccountTab {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("account-tab-bench-" + base::UUID::random().text());
  base::ManualMainQueue main;
  std::shared_ptr<tallowmere::FakeService> service =
      std::make_shared<tallowmere::FakeService>([] { return std::chrono::system_clock::now(); });
  std::shared_ptr<tallowmere::AppModel> model;
  std::unique_ptr<tallowmere::AccountSheets> sheets;
  std::unique_ptr<tallowmere::app::settings::AccountTab> tab;

  explicit SignedInAccountTab(const std::string& email,
                              const std::function<void(SignedInAccountTab&, const base::UUID&)>& beforeTab = {}) {
    using namespace tallowmere;
    qtbench::qtApplication();
    auto settings = std::make_shared<MemoryStore>();
    settings->setBoolean(true, "syncOn");
    auto env = AppEnvironment::make(
        root, settings, std::make_shared<MemorySecretStore>(), std::make_shared<FixedMachine>(FixedMachine::Facts{}),
        AppInfo{"1", "1", "b", false}, false, [] { return std::chrono::system_clock::now(); });
    env.account.service = service;
    model = AppModel::make(env, main);
    const std::string password = "a long enough password";
    await([&](auto done) { model->account().startSignUp(email, password, password, done); });
    await([&](auto done) { model->account().completeSignUp(*service->account().latestCode(email), done); });
    model->account().recoveryKey().confirmRecoveryKeyKept();
    main.drain();
    if (beforeTab) beforeTab(*this, model->account().session()->accountID);
    sheets = std::make_unique<AccountSheets>(main);
    tab = std::make_unique<app::settings::AccountTab>(
        app::settings::Look{qtbench::english(), Appearance{}}, model, *sheets, [] {}, main);
    tab->show();
    settle();
  }
  ~SignedInAccountTab() {
    tab.reset();
    model.reset();
    main.drain();
    std::filesystem::remove_all(root);
  }

  void await(const std::function<void(tallowmere::AccountModel::Done)>& start) {
    std::optional<tallowmere::AccountOutcome> outcome;
    start([&](tallowmere::AccountOutcome o) { outcome = o; });
    while (!outcome) main.drain();
  }

  // Runs what the sign-up and the tab's coming into view left on their way (the recovery-key
  // facts, the devices list, the first look at the service) until none has come for a tenth of a
  // second: left in flight, they landed in the first reports measured, one of them 15 ms long.
  void settle() {
    using Clock = std::chrono::steady_clock;
    auto quietSince = Clock::now();
    const auto giveUp = quietSince + std::chrono::seconds(10);
    while (Clock::now() - quietSince < std::chrono::milliseconds(100) && Clock::now() < giveUp) {
      QCoreApplication::processEvents();
      if (main.drain() > 0)
        quietSince = Clock::now();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // One sync report through the model: the tab hears it and sets the line.
  void report(std::int64_t done) {
    model->account().sync().scriptSyncStatus(
        tallowmere::SyncStatus{tallowmere::SyncStatus::Syncing{done % 1000, 1000}});
    main.drain();
  }
};

// The words of the same report set on a bare label: what a report cannot cost less than.
inline void setBareLabel(QLabel& label, std::int64_t done) {
  label.setText(QString::fromStdString(
      tallowmere::AccountTabWords::syncState(tallowmere::SyncStatus{tallowmere::SyncStatus::Syncing{done % 1000, 1000}},
                                             std::chrono::system_clock::now(), qtbench::english())));
}

}  // namespace accounttabbench
