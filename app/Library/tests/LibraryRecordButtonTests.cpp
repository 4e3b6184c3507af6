/*
 * Clicks the record button in the library window's toolbar and checks that its words, its clock
 * and the model's recording state move together. The fixture binds the window's recording actions
 * straight to the model, so a click runs from the button through the action to the model, and the
 * model's change notice brings the new state back to the button. The test drains the main queue
 * itself, so the button is read after settle().
 */
#include <QAction>
#include <QTest>

#include <stdexcept>

#include "app/Library/LibraryWindow.hpp"
#include "app/Panel/tests/PanelFixture.hpp"
#include "app/Record/RecordToolbarButton.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/RecordPlayerLink.hpp"

namespace appmodeltest {
namespace {

using tallowmere::Appearance;
using tallowmere::LibraryModel;
using tallowmere::LiveLibraryApp;
using tallowmere::RecordPlayerLink;
using tallowmere::app::LibraryActions;
using tallowmere::app::LibraryWindow;
using tallowmere::app::RecordToolbarButton;

// The library window over the real application model, its actions bound as the shell binds them.
class LibraryRecordButton : public WindowOverModelTest {
 protected:
  // Call it after launch() and acceptTerms(), as the test does. The closures capture the fixture,
  // so the window holding them must go before the fixture does.
  void open() {
    auto live = std::make_shared<LiveLibraryApp>(model, main, std::make_shared<RecordPlayerLink>(model->player()));
    LibraryActions actions;
    actions.recording.start = [this] { model->recording().startRecording(); };
    actions.recording.canStart = [this] { return model->recording().canStartRecording(); };
    // Counted before the model is told, so the test can see that the click came through this
    // action and not by another way.
    actions.recording.finish = [this] {
      ++finishes;
      model->recording().finishRecording();
    };
    actions.recording.activity = [this] { return model->state().recording; };
    window = std::make_unique<LibraryWindow>(LibraryModel::make(std::move(live)), std::move(actions), english(),
                                             Appearance{});
    window->follow(model->changeNotifier());
    window->present(false);
    settle();
  }
  // The window follows the model, so it goes before the base fixture takes the model down.
  void TearDown() override {
    window.reset();
    WindowOverModelTest::TearDown();
  }
  // The model's notices and the window's redraws after them (which wait a fifth of a second).
  void settle() {
    // The first drain delivers the notices that start the redraw's delay; 250 ms outlasts its 200,
    // and the second drain takes what came meanwhile.
    main.drain();
    QTest::qWait(250);
    main.drain();
    QCoreApplication::processEvents();
  }
  RecordToolbarButton& button() const {
    auto* found = window->findChild<RecordToolbarButton*>("library.toolbar.record");
    // A missing button fails this test alone, not the whole shard.
    if (!found) throw std::runtime_error("the library window has no record button");
    return *found;
  }

  std::unique_ptr<LibraryWindow> window;
  int finishes = 0;
};

TEST_F(LibraryRecordButton, PressingItStartsARecordingAndPressingAgainFinishesIt) {
  launch();
  acceptTerms();
  open();
  ASSERT_TRUE(button().isVisible());
  ASSERT_TRUE(button().isEnabled());
  EXPECT_EQ(button().words().toStdString(), "Start Recording");

  QTest::mouseClick(&button(), Qt::LeftButton);
  // Recording need not be under way when the click returns, so the two seconds are fed in once the
  // model says it is.
  drainUntil([&] { return model->isRecordingOrPaused(); });
  record(2.0);
  settle();
  EXPECT_EQ(button().words().toStdString(), "Finish Recording");
  EXPECT_EQ(button().clock().toStdString(), "00:00:02") << "the time recorded stands beside the words";
  EXPECT_TRUE(window->toolbarAction("library.toolbarItem.record")->isEnabled());

  QTest::mouseClick(&button(), Qt::LeftButton);
  // The count and the model are read after a drain alone; the words need the redraw, hence
  // settle() below.
  main.drain();
  EXPECT_EQ(finishes, 1) << "finishing goes through the window's action";
  EXPECT_FALSE(model->isRecordingOrPaused());
  settle();
  EXPECT_EQ(button().words().toStdString(), "Start Recording");
  EXPECT_EQ(button().clock().toStdString(), "");
}

}  // namespace
}  // namespace appmodeltest
