// The approval windows of a signed-in computer over the real application model, whose approval
// watcher long-polls the service double through its HTTPS front with the program's own client.
// The requesting device is played on the double directly: it asks with the e-mailed code, proves
// the code a window shows, or withdraws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <optional>

#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "app/Shell/ApprovalWindow.hpp"
#include "app/Shell/ApprovalWindows.hpp"
#include "core/Account/ApprovalRequester.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace {

using namespace accountviewstest;
using Phase = tallowmere::ApprovalWatcher::Shown::Phase;
using tallowmere::app::ApprovalWindow;
using tallowmere::app::ApprovalWindows;

// A device asking to join the account, as the double sees it.
struct ApprovalWindowsAsker {
  // The requester whose public values went out with the request must also prove the code later; a
  // fresh one would have other values and not match the request.
  tallowmere::ApprovalRequester requester;
  // The id finds the request in the watcher and among the windows; the token goes with the asker's
  // own calls to the double.
  tallowmere::ApprovalTicket ticket;
};

// Another computer of the person's: an application model of its own on a data folder of its own,
// talking to the same service through the same front, on the test's main queue.
struct ApprovalWindowsNewComputer {
  std::shared_ptr<FolderTrash> trash;
  std::shared_ptr<AppModel> model;

  ApprovalWindowsNewComputer(const fs::path& root, const std::shared_ptr<base::ManualClock>& clock,
                             const std::shared_ptr<tallowmere::ServiceClient>& service, base::ManualMainQueue& main)
      : trash(std::make_shared<FolderTrash>(root / "Trash")) {
    fs::create_directories(root);
    // Both stores begin empty, so the account key this computer holds at the end can only have
    // come through the approval.
    auto env = AppEnvironment::make(root / "data", std::make_shared<tallowmere::MemoryStore>(),
                                    std::make_shared<tallowmere::MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [clock] { return clock->now(); });
    env.recording.capture = std::make_shared<FakeEngine>();
    env.clock = std::make_shared<SystemClock>(clock);
    env.files.trash = trash;
    env.account.service = service;
    model = AppModel::make(env, main,
                           {std::make_shared<tallowmere::NoTranscriptionQueue>(),
                            std::make_shared<tallowmere::NoEventsSender>(), nullptr, nullptr});
    // Whatever making the model put on the main queue is run before the test goes on.
    main.drain();
    model->account().approval().approvalPollInterval = std::chrono::milliseconds(20);
  }
  tallowmere::AccountModel& account() { return model->account(); }
};

// The signed-in computer: its account is signed up before each test, its watcher runs at a test's
// pace, and `keeper` makes the windows. Tests change a request through `fake` and then wait with
// `settleUntil`, since a window follows only after the watcher's next answer from the service has
// brought the change.
class ApprovalWindowsTest : public AccountViewsTest {
 protected:
  void SetUp() override {
    AccountViewsTest::SetUp();
    openAccountTab();
    signedUpThroughModel();
    // The pace is set between stop and start, so the new run of the watcher has it from its
    // beginning.
    watcher().stop();
    watcher().pollInterval = std::chrono::milliseconds(20);
    watcher().longPollSeconds = 1;
    watcher().start();
    ASSERT_TRUE(watcher().isRunning());
    // A fixed screen area of 1600 by 1000 stands in for the real one, so that the tests can work
    // out where a window must be.
    keeper = std::make_unique<ApprovalWindows>(model, look(), [] { return QRect(0, 0, 1600, 1000); });
  }
  void TearDown() override {
    // The windows go first, while the model whose watcher they use still stands.
    keeper.reset();
    AccountViewsTest::TearDown();
  }

  tallowmere::ApprovalWatcher& watcher() { return model->approvalWatcher(); }

  // Goes through the whole request on the double: an approval is started for the address, then the
  // e-mailed code is handed back with the device and the requester's public values. ASSERT cannot
  // be used in a function that returns a value, so a step that fails is reported and replaced by
  // an empty value, and the caller still gets an asker.
  std::unique_ptr<ApprovalWindowsAsker> ask(const char* kind, std::optional<std::string> name) {
    auto asker = std::make_unique<ApprovalWindowsAsker>();
    auto challenge = fake->approvals().approvalStart(roadEmail);
    EXPECT_TRUE(challenge.has_value());
    tallowmere::ServiceDevice device{base::UUID::random(), kind, std::nullopt, std::nullopt, std::move(name)};
    auto ticket = fake->approvals().requestApproval(challenge.value_or(base::UUID{}),
                                                    fake->account().latestCode(roadEmail).value_or(""), device,
                                                    asker->requester.srpA(), asker->requester.publicKey());
    EXPECT_TRUE(ticket.has_value());
    asker->ticket = ticket.value_or(tallowmere::ApprovalTicket{});
    return asker;
  }
  // The asker types the code its window shows, as a person would.
  void typeShownCode(ApprovalWindowsAsker& asker) {
    // Call this only once the request's window is up: before that `shownCode` is empty, and the
    // request may still lack the offer from which the proof is made.
    const auto code = shownCode(asker.ticket.id);
    auto status = fake->approvals().approval(asker.ticket.id, asker.ticket.token);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(status->offer.has_value());
    auto proof = asker.requester.prove(code, asker.ticket.id, *status->offer);
    ASSERT_TRUE(proof.has_value());
    ASSERT_TRUE(fake->approvals().proveApproval(asker.ticket.token, asker.ticket.id, *proof));
  }
  std::string shownCode(const base::UUID& id) {
    for (const auto& shown : watcher().shown())
      if (shown.id == id) return shown.code;
    return {};
  }
  // None while the watcher does not list the request, so waiting for a phase also covers the time
  // before the request appears.
  std::optional<Phase> phaseOf(const base::UUID& id) {
    for (const auto& shown : watcher().shown())
      if (shown.id == id) return shown.phase;
    return std::nullopt;
  }
  // Null both before the keeper has made the window and after it has let it go, so tests can wait
  // on either.
  ApprovalWindow* windowOf(const base::UUID& id) {
    for (auto* window : keeper->windows())
      if (window->id() == id) return window;
    return nullptr;
  }
  // A missing window or label gives a text that names the label, such as "none:
  // approval.window.title", so that a failed comparison tells what was not found.
  QString textOf(ApprovalWindow* window, const char* name) {
    auto* label = window ? window->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString("none: %1").arg(name);
  }
  // Settling after the click lets the work it set off run, so the caller can check the result at
  // once. A failed ASSERT leaves only this helper; the test itself goes on behind it.
  void press(ApprovalWindow* window, const char* name) {
    ASSERT_NE(window, nullptr);
    auto* button = window->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
    settle();
  }
  void screenshotOf(ApprovalWindow* window, const std::string& name) {
    ASSERT_NE(window, nullptr);
    // Changes of text and layout still pending are carried out before the picture is taken.
    settle();
    writeScreenshot(window->grab().toImage(), name);
  }

  std::unique_ptr<ApprovalWindows> keeper;
};

TEST_F(ApprovalWindowsTest, ARequestShowsItsCodeWithoutTakingTheFocusAndJoinsWithIt) {
  auto phone = ask("iphone", "Pixel 8");
  ASSERT_TRUE(settleUntil([&] { return windowOf(phone->ticket.id) != nullptr; }));
  auto* window = windowOf(phone->ticket.id);
  EXPECT_TRUE(window->isVisible());
  // This attribute and the flag below belong together: the code appears above the person's work
  // while the keyboard stays where it was.
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint) << "only Done closes it";
  EXPECT_EQ(window->width(), ApprovalWindow::windowWidth);
  // QRect's centre rounds down: rows 0 to 999 have it at 499, so the window is expected around
  // (1200, 499).
  EXPECT_EQ(window->frameGeometry().center(), QPoint(1200, QRect(0, 0, 1600, 1000).center().y()))
      << "in the middle of the right half, beside a code sheet in the very middle";
  // The middle of the screen is at x 799. A window centred at 1200 keeps clear of it as long as it
  // is less than about 800 wide.
  EXPECT_FALSE(window->frameGeometry().contains(QRect(0, 0, 1600, 1000).center()))
      << "the very middle, where the other computer's code sheet opens, stays free";

  const auto code = shownCode(phone->ticket.id);
  // The code is checked by itself first, because the expected texts of the label below are built
  // from it and would prove little if it were malformed.
  ASSERT_TRUE(tallowmere::DeviceApproval::isWellFormed(code));
  auto* codeLabel = window->findChild<QLabel*>("approval.window.code");
  ASSERT_NE(codeLabel, nullptr);
  EXPECT_EQ(codeLabel->text().toStdString(), tallowmere::DeviceApproval::grouped(code)) << "three, a gap, three";
  EXPECT_EQ(codeLabel->accessibleName().toStdString(), "Code: " + tallowmere::DeviceApproval::spoken(code))
      << "read digit by digit";
  EXPECT_EQ(textOf(window, "approval.window.deviceName"), "Pixel 8");
  EXPECT_TRUE(textOf(window, "approval.window.asked").startsWith("A phone asked on "))
      << textOf(window, "approval.window.asked").toStdString();
  screenshotOf(window, "approval-window-waiting");

  typeShownCode(*phone);
  ASSERT_TRUE(settleUntil([&] { return phaseOf(phone->ticket.id) == Phase::approved; }));
  // The phase is the watcher's; this gives the window its turn to follow before its title is read.
  settle();
  window = windowOf(phone->ticket.id);
  EXPECT_EQ(textOf(window, "approval.window.title"), "The phone joined your account.");
  screenshotOf(window, "approval-window-joined");
  press(window, "approval.window.done");
  EXPECT_EQ(windowOf(phone->ticket.id), nullptr) << "Done closes it";
  EXPECT_TRUE(keeper->windows().empty());
}

// A window that appeared elsewhere and then moved to its place could be missed by the person (and
// was, by a reader of the screen on a busy computer): it is in its place from the moment it shows.
TEST_F(ApprovalWindowsTest, TheWindowShowsInTheMiddleFromItsFirstMoment) {
  // Notes where the approval window stands at its first Show event. A filter on the application
  // sees an event before the window itself handles it, so a window moved to its place only in its
  // show handler, or later, would be caught with the wrong centre. Returning false lets the event
  // go on to the window.
  struct FirstShown : QObject {
    std::optional<QPoint> centre;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (auto* window = dynamic_cast<ApprovalWindow*>(watched); window && event->type() == QEvent::Show && !centre)
        centre = window->frameGeometry().center();
      return false;
    }
  } first;
  qApp->installEventFilter(&first);
  auto laptop = ask("mac", "Work laptop");
  // The answer is kept instead of asserted here, so that the filter comes off before any ASSERT
  // can end the test.
  const bool shown = settleUntil([&] { return windowOf(laptop->ticket.id) != nullptr; });
  qApp->removeEventFilter(&first);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(first.centre.has_value());
  EXPECT_EQ(*first.centre, ApprovalWindows::besideTheMiddle(QRect(0, 0, 1600, 1000)));
  // The same place again after the wait: the window was neither shown elsewhere first nor moved
  // since.
  EXPECT_EQ(windowOf(laptop->ticket.id)->frameGeometry().center(),
            ApprovalWindows::besideTheMiddle(QRect(0, 0, 1600, 1000)));
}

// The whole exchange between two application models: the new computer asks through the service,
// the signed-in one's window shows the code, the person types it on the new computer, which then
// holds the account's key and is open; the window says the computer joined.
TEST_F(ApprovalWindowsTest, AnotherComputersRequestShowsAWindowWhoseCodeLetsItIn) {
  // It shares the clock, the service client and the main queue with the signed-in computer, so
  // each `settleUntil` moves both models on.
  ApprovalWindowsNewComputer newComputer(root / "new-computer", clock, service, main);
  std::optional<Outcome> asked;
  newComputer.account().approval().startApproval(roadEmail, [&](Outcome outcome) { asked = outcome; });
  ASSERT_TRUE(settleUntil([&] { return asked.has_value(); }));
  ASSERT_EQ(asked, Outcome::done());
  // Without this the next wait would end at once on the outcome of the first step.
  asked.reset();
  newComputer.account().approval().requestApproval(lastCode(), [&](Outcome outcome) { asked = outcome; });
  ASSERT_TRUE(settleUntil([&] { return asked.has_value(); }));
  ASSERT_EQ(asked, Outcome::done());

  ASSERT_TRUE(settleUntil([&] { return keeper->windows().size() == 1; })) << "the signed-in computer shows a window";
  auto* window = keeper->windows().front();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(textOf(window, "approval.window.deviceName"), "computer") << "no model given: named by its kind";
  // The person reads the code off the window (three digits, a gap, three) and types it on the new computer.
  ASSERT_TRUE(settleUntil([&] {
    return newComputer.account().approval().approvalStep() == tallowmere::ApprovalStep::code(0);
  })) << "the new computer waits for the code";
  std::string shown;
  // Only digits are kept, as the gap is not part of the code: "123 456" is typed as "123456".
  // Going byte by byte is fine even if the gap is not ASCII, since no byte of a longer UTF-8
  // character equals a digit.
  for (const char c : textOf(window, "approval.window.code").toStdString())
    if (c >= '0' && c <= '9') shown += c;
  ASSERT_EQ(shown.size(), 6u) << shown;
  newComputer.account().approval().typeApprovalCode(shown);

  ASSERT_TRUE(settleUntil([&] { return newComputer.account().state().isOpen(); })) << "let in";
  // Both keys must be there before the next line dereferences them.
  ASSERT_TRUE(newComputer.account().accountKey() && account().accountKey());
  EXPECT_EQ(*newComputer.account().accountKey(), *account().accountKey()) << "with the account's own key";
  // The new computer can be open before the window here has heard of it, hence a wait of its own
  // for the title.
  ASSERT_TRUE(settleUntil([&] {
    return textOf(window, "approval.window.title") == "The computer joined your account.";
  })) << textOf(window, "approval.window.title").toStdString();
  press(window, "approval.window.done");
  EXPECT_TRUE(keeper->windows().empty());
  // The second model is let go while the service and the queue it works with still stand; the
  // drain then runs what it left on the queue.
  newComputer.model.reset();
  main.drain();
}

// A refusal is a result the person gets to read, not a way of closing the window: the window
// changes its title and detail and stays until Done.
TEST_F(ApprovalWindowsTest, NotMeRefusesWithTheAccountsAddressAndDoneClosesTheWindow) {
  auto browser = ask("web", std::nullopt);
  ASSERT_TRUE(settleUntil([&] { return windowOf(browser->ticket.id) != nullptr; }));
  auto* window = windowOf(browser->ticket.id);
  EXPECT_EQ(textOf(window, "approval.window.deviceName"), "web browser") << "no model: named by its kind";
  press(window, "approval.window.notMe");
  ASSERT_TRUE(settleUntil([&] { return phaseOf(browser->ticket.id) == Phase::refused; }));
  settle();
  window = windowOf(browser->ticket.id);
  ASSERT_NE(window, nullptr) << "the window stays until Done";
  EXPECT_EQ(textOf(window, "approval.window.title"), "The web browser was refused.");
  EXPECT_EQ(textOf(window, "approval.window.detail").toStdString(), "It was not added to " + roadEmail + ".");
  screenshotOf(window, "approval-window-refused");
  press(window, "approval.window.done");
  EXPECT_EQ(windowOf(browser->ticket.id), nullptr);
}

TEST_F(ApprovalWindowsTest, TwoRequestsGetTwoWindowsAndAWithdrawnOneClosesWithoutAPress) {
  auto first = ask("linux", "ThinkPad");
  auto second = ask("mac", std::nullopt);
  ASSERT_TRUE(settleUntil([&] { return keeper->windows().size() == 2; }));
  EXPECT_NE(shownCode(first->ticket.id), shownCode(second->ticket.id)) << "each its own code";
  EXPECT_EQ(textOf(windowOf(second->ticket.id), "approval.window.deviceName"), "computer");
  // Both are centred on the same point; a second window is not shifted aside.
  for (auto* window : keeper->windows())
    EXPECT_EQ(window->frameGeometry().center(), ApprovalWindows::besideTheMiddle(QRect(0, 0, 1600, 1000)));
  // The pointer is kept to tell, after the other window has closed, that this one is the same
  // object and was not made anew from the watcher's changed list.
  auto* kept = windowOf(first->ticket.id);

  // The asker ends the request with its own token, and nothing is pressed on this computer; the
  // window has to learn of it through the watcher.
  ASSERT_TRUE(
      fake->approvals().endApproval(second->ticket.token, second->ticket.id, tallowmere::ApprovalEndReason::cancelled));
  ASSERT_TRUE(settleUntil([&] { return windowOf(second->ticket.id) == nullptr; })) << "withdrawn: closed by itself";
  ASSERT_EQ(keeper->windows().size(), 1u);
  EXPECT_EQ(keeper->windows()[0], kept) << "the request that stays keeps its window";
}

TEST_F(ApprovalWindowsTest, SleepStopsTheWatcherAndWakeStartsItAgain) {
  keeper->systemWillSleep();
  EXPECT_FALSE(watcher().isRunning());
  keeper->systemDidWake();
  EXPECT_TRUE(watcher().isRunning());
  // A running watcher is not proof enough: only a request made after the wake shows that it
  // reaches the service again.
  auto phone = ask("iphone", "Pixel 8");
  ASSERT_TRUE(settleUntil([&] { return windowOf(phone->ticket.id) != nullptr; })) << "listening again after the wake";
}

// A window made while no account is signed in names no address.
TEST_F(ApprovalWindowsTest, TheRefusedDetailOfAWindowWithoutAnAccountNamesNoAddress) {
  auto phone = ask("iphone", std::nullopt);
  ASSERT_TRUE(settleUntil([&] { return !watcher().shown().empty(); }));
  // This window is made by the test and is not among the keeper's, so the test itself calls
  // `refresh` once the phase has changed.
  ApprovalWindow window(watcher(), phone->ticket.id, std::string{}, look());
  auto* notMe = window.findChild<QPushButton*>("approval.window.notMe");
  ASSERT_NE(notMe, nullptr);
  notMe->click();
  ASSERT_TRUE(settleUntil([&] { return phaseOf(phone->ticket.id) == Phase::refused; }));
  window.refresh();
  settle();
  auto* detail = window.findChild<QLabel*>("approval.window.detail");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->text(), "It was not added to .");
}

class ApprovalWindowsDarkTest : public ApprovalWindowsTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, since that is where the keeper is given `look()`.
    appearance = tallowmere::Appearance{.dark = true};
    ApprovalWindowsTest::SetUp();
  }
};

// Nothing is checked about the colours; the picture is there for a person to look at.
TEST_F(ApprovalWindowsDarkTest, TheWaitingWindowInTheDarkAppearance) {
  auto phone = ask("iphone", "Pixel 8");
  ASSERT_TRUE(settleUntil([&] { return windowOf(phone->ticket.id) != nullptr; }));
  screenshotOf(windowOf(phone->ticket.id), "approval-window-waiting-dark");
}

}  // namespace
