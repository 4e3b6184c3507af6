#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Panel/tests/PanelFixture.hpp"
#include "core/Updates/UpdateDriving.hpp"
#include "core/Updates/UpdatesModel.hpp"

namespace appmodeltest {

// A driver that takes every command and does nothing with it, so the model's own state shows
// (an install asked for stays "downloading").
class IdleDriver final : public tallowmere::UpdateDriving {
 public:
  void setAutomatic(bool) override {}
  void channelChanged() override {}
  void installNow() override { ++installs; }
  void checkNow() override { ++checks; }
  int installs = 0;
  int checks = 0;
};

// The application model with a real updates model, as the shell composes them.
class UpdatesWindowTest : public WindowOverModelTest {
 protected:
  void launchWithUpdates() {
    auto env = environment();
    events = env.events;
    updates = std::make_shared<tallowmere::UpdatesModel>(env, main);
    model = tallowmere::AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr, updates});
  }
  void attachDriver() {
    updates->driverReports().setDriver(driver);
    updates->driverReports().setStarted(true);
  }
  long eventCount(const std::string& name) const {
    long count = 0;
    for (const auto& queued : events->queued()) count += queued.name == name;
    return count;
  }

  std::shared_ptr<tallowmere::UpdatesModel> updates;
  std::shared_ptr<IdleDriver> driver = std::make_shared<IdleDriver>();
};

}  // namespace appmodeltest
