#pragma once

#include <QCoreApplication>
#include <memory>
#include <optional>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/tests/LibraryTestHelpers.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/People/tests/RecordingsWithPeople.hpp"

// The library window over the running program: the application model on a temporary data folder
// with two records on disk (core/People/tests/RecordingsWithPeople.hpp), its library model, and
// the window following the model's changes as the shell makes them.
namespace tallowmere::app::testing {

class LiveLibraryWindowTest : public appmodeltest::AppModelTest {
 protected:
  using Helpers = LibraryTestHelpers;

  void SetUp() override {
    AppModelTest::SetUp();
    qtApplication();
    auto env = environment();
    adjust(env);
    events = env.events;
    events->removeAll();  // the queue file outlives a launch; each test looks at this launch's events
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    disk.emplace(*model);
    model->lifecycle().appDidLaunch(false);
    main.drain();
    library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));
    attach();
    window = std::make_unique<LibraryWindow>(library, LibraryActions{}, Helpers::english(), Appearance{});
    window->follow(model->changeNotifier());
    window->resize(1200, 700);
    window->present(false);
    pump();
  }
  void TearDown() override {
    window.reset();
    library.reset();
    AppModelTest::TearDown();
  }

  // What the test changes of the program's environment before the model is made.
  virtual void adjust(AppEnvironment&) {}
  // What the test attaches to the library model before the window is made.
  virtual void attach() {}
  // Waits for the test's own background acts before the notices are run.
  virtual void settleActs() {}

  // Runs the acts' file work, the store's writes, the models' notices and the window's redraws.
  void pump() {
    settleActs();
    model->records().waitForStore();
    for (int turn = 0; turn < 4; ++turn) {
      main.drain();
      QCoreApplication::processEvents();
    }
    window->refresh();
  }

  std::optional<tallowmere::testing::RecordingsWithPeople> disk;
  std::shared_ptr<LibraryModel> library;
  std::unique_ptr<LibraryWindow> window;

 private:
};

}  // namespace tallowmere::app::testing
