/*
 * Lets a test work the library window's sharing and decide when, and with what result, each held
 * action finishes. SetUp puts a FakeSharesPass over the test's store in place as the sharing pass,
 * and openWindow builds the window and selects a record in it. Requests to the pass are queued as
 * closures; answer() takes the oldest and runs it. Mail goes to a WindowLinkSender that only
 * records it, so a test can read what would have been sent.
 */
#pragma once

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/tests/LibraryTestHelpers.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Sharing/ShareFlow.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Sharing/LinkSender.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Store/Shares/StoreShares.hpp"

// The library window over the real library model and a real record store, with a shares pass
// whose answers the test gives: every action waits in `waiting` until the test lets it answer.
namespace tallowmere::app::testing {

class FakeSharesPass final : public LibrarySharesPass {
 public:
  explicit FakeSharesPass(std::shared_ptr<RecordStore> store) : store_(std::move(store)) {}

  // The row goes into the store at once and only the answer is held, so the share can be seen
  // there before its link reaches the caller. A refusal has to be set in refuseLinks beforehand:
  // it is answered immediately and queues nothing. The failure given to answer() is not read by
  // this closure.
  void makeLinkShare(const base::UUID& recordID, const base::UUID& personID, bool images, bool asksOngoing,
                     const std::string& site, Answer<SharesResult<MadeLinkShare>> done) override {
    // Counted before the refusal check, so refused tries count as well.
    ++linkShares;
    lastAsksOngoing = asksOngoing;
    if (refuseLinks) return done(std::unexpected(SharesFailure{*refuseLinks}));
    ShareRow row;
    row.id = base::UUID::random();
    row.recordID = recordID;
    row.personID = personID;
    row.withImages = images;
    row.asksOngoing = asksOngoing;
    row.createdAt = marlowgate::Timestamp::inLocalZone(std::chrono::system_clock::now());
    const auto key = ShareKey::make();
    row.key = key.base64url();
    row.link = ShareLink::make(site, row.id, key);
    (void)store_->shares().putShare(row, row.createdAt);
    // The closure holds its own copy of the row, so a later pass() that marks the stored row as
    // sent does not change this answer.
    waiting.push_back([row, done = std::move(done)] { done(MadeLinkShare{row, *row.link}); });
  }
  bool offline() const override { return offlineNow; }
  // A pass sends what waits, unless the service is out of reach.
  void pass(std::function<void()> done) override {
    // Each row is a copy, so it has to be put back for the change to be kept. The sent time is
    // taken from createdAt rather than the clock.
    if (!offlineNow)
      for (auto row : store_->shares().allShares())
        if (row.state == ShareState::pending) {
          row.state = ShareState::sent;
          row.sentAt = row.createdAt;
          (void)store_->shares().putShare(row, row.createdAt);
        }
    // Called offline too: the pass ends either way, and the pending rows simply stay pending.
    done();
  }
  void nudge() override {}
  void setSentVia(ShareSentVia via, const base::UUID& shareID, std::function<void()> done) override {
    // Recorded and answered at once, so it never takes a place in waiting.
    sentVia.emplace_back(shareID, via);
    done();
  }
  // The id is not recorded here; a test sees only that one more action waits.
  void withdraw(const base::UUID&, Done done) override { held(std::move(done)); }
  void withdrawKeepingMine(const base::UUID&, Done done) override { held(std::move(done)); }
  void askEveryMeeting(const base::UUID& accountID, Done done) override {
    asked.push_back(accountID);
    held(std::move(done));
  }
  void agreeEveryMeeting(const base::UUID&, Done done) override { held(std::move(done)); }
  void putAwayAsk(const base::UUID&, Done done) override { held(std::move(done)); }
  void changeAgreement(const base::UUID& agreementID, const SharingChange& change, const std::optional<base::UUID>&,
                       Done done) override {
    // Recorded when asked for, before any answer, so a change that is later failed is in the list
    // too.
    changes.emplace_back(agreementID, change);
    held(std::move(done));
  }

  // Lets the oldest waiting action answer (with success, or with `failure`).
  void answer(std::optional<SharesFailure> failure = std::nullopt) {
    // Needs a waiting action. It leaves the queue before it runs, so an action started from its
    // callback joins the back and waits for an answer of its own.
    auto next = std::move(waiting.front());
    waiting.pop_front();
    // Must come before next(): a closure made by held() reads the last entry when it runs, not
    // when it was queued.
    failures.push_back(failure);
    next();
  }

  bool offlineNow = false;
  std::optional<ShareRefusal> refuseLinks;
  bool lastAsksOngoing = false;
  int linkShares = 0;
  std::deque<std::function<void()>> waiting;
  std::vector<std::pair<base::UUID, ShareSentVia>> sentVia;
  std::vector<base::UUID> asked;
  std::vector<std::pair<base::UUID, SharingChange>> changes;

 private:
  void held(Done done) {
    waiting.push_back([this, done = std::move(done)] {
      // A copy, because done may lead to another answer(), which adds to failures and could move
      // its entries.
      const auto failure = failures.back();
      if (failure) return done(std::unexpected(*failure));
      done({});
    });
  }
  std::shared_ptr<RecordStore> store_;
  std::vector<std::optional<SharesFailure>> failures;
};

class WindowLinkSender final : public LinkSender {
 public:
  void email(const Mail& mail) override { mails.push_back(mail); }
  std::vector<Mail> mails;
};

class SharingWindowTest : public library::LibrarySharingTest {
 protected:
  using Helpers = LibraryTestHelpers;

  void SetUp() override {
    // Widgets need an application object, so this comes first. The pass is made after the base
    // SetUp because it uses the base's store and sharing.
    qtApplication();
    library::LibrarySharingTest::SetUp();
    pass = std::make_shared<FakeSharesPass>(store);
    sharing->pass = pass;
  }
  void TearDown() override {
    // The window goes before the base is torn down, since it was built on the base's model.
    window.reset();
    library::LibrarySharingTest::TearDown();
  }

  static const L10n::Strings& english() { return Helpers::english(); }
  static void writeScreenshot(const QImage& image, const std::string& name) { Helpers::writeScreenshot(image, name); }

  // A record that can be shared ("Meeting n"): its transcript is complete.
  base::UUID shareableRecord(int n) {
    const auto record = addRecord(n);
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.recordingID = record;
    transcript.run.startedAt = library::moment(0);
    transcript.run.completedAt = library::moment(1);
    // EXPECT rather than ASSERT: ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(app->writeTranscript(transcript, folder(n)));
    return record;
  }
  // Add the records first, as publish() runs once at the start. The queued work is drained after
  // the selection and then Qt's events are processed, so the window has caught up on return. The
  // reference holds until the next openWindow or TearDown.
  LibraryWindow& openWindow(const base::UUID& record) {
    publish();
    window = std::make_unique<LibraryWindow>(model, LibraryActions{}, english(), Appearance{});
    window->setLinkSender(sender);
    window->present(false);
    model->openRecord().select(record);
    main.drain();
    QApplication::processEvents();
    return *window;
  }
  // The window as a person sees it, with the sheet shown over it.
  QImage windowWithSheet() const {
    QImage picture = window->grab().toImage();
    if (auto* sheet = partsOf(*window).shareFlow().sheets().shown()) {
      QPainter painter(&picture);
      // Both geometries are in screen coordinates, so the difference is the sheet's place inside
      // the window. A sheet that starts left of the window is centred instead: a 480 wide sheet on
      // a 900 wide picture is drawn at 210. A negative top becomes 0.
      const QPoint at = sheet->geometry().topLeft() - window->geometry().topLeft();
      painter.drawPixmap(at.x() < 0 ? (picture.width() - sheet->width()) / 2 : at.x(), std::max(at.y(), 0),
                         sheet->grab());
    }
    return picture;
  }
  template <typename Sheet>
  Sheet* shown() const {
    // Null when no sheet is up and also when the one shown is of another type, so check the result
    // before using it.
    return dynamic_cast<Sheet*>(partsOf(*window).shareFlow().sheets().shown());
  }

  std::shared_ptr<FakeSharesPass> pass;
  std::shared_ptr<WindowLinkSender> sender = std::make_shared<WindowLinkSender>();
  std::unique_ptr<LibraryWindow> window;

 private:
};

}  // namespace tallowmere::app::testing
