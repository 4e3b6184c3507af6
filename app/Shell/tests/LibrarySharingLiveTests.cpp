// The library window over the running program, its sharing attached as the shell attaches it: a
// share made in the window's share sheet goes through the signed-in account's own sharing pass to
// the service double.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Library/tests/LiveLibraryWindowFixture.hpp"
#include "app/Sharing/ShareFlow.hpp"
#include "app/Sharing/ShareSheet.hpp"
#include "app/Sharing/tests/SharingViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::app::testing {
namespace {

const std::string liveSharingEmail = "ines@example.org";
const std::string liveSharingPassword = "correct horse battery";

class LibrarySharingLiveTest : public LiveLibraryWindowTest {
 protected:
  void adjust(AppEnvironment& env) override {
    env.account.service = fake;
    env.account.syncRunsOnItsOwn = false;  // only the library's own passes run
  }
  void attach() override { library->sharing().attachSharing(model->sync().librarySharing()); }

  AccountOutcome awaitOutcome(const std::function<void(AccountModel::Done)>& start) {
    std::optional<AccountOutcome> outcome;
    start([&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    return outcome.value_or(AccountOutcome::of(AccountOutcome::Case::refused));
  }
  void signUp() {
    auto& account = model->account();
    ASSERT_EQ(awaitOutcome([&](auto done) {
                account.startSignUp(liveSharingEmail, liveSharingPassword, liveSharingPassword, done);
              }),
              AccountOutcome::done());
    const auto code = fake->account().latestCode(liveSharingEmail);
    ASSERT_TRUE(code);
    ASSERT_EQ(awaitOutcome([&](auto done) { account.completeSignUp(*code, done); }), AccountOutcome::done());
    account.recoveryKey().confirmRecoveryKeyKept();
    pump();
  }
  QAction* shareCommand() const { return window->toolbarAction("library.toolbar.share"); }

  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
};

TEST_F(LibrarySharingLiveTest, SignedOutTheShareCommandWaitsAndSignedInItIsOffered) {
  library->openRecord().select(disk->records[0]);
  pump();
  EXPECT_EQ(library->sharing().shareAvailability(), ShareAvailability::signedOut);
  signUp();
  library->openRecord().select(disk->records[0]);
  pump();
  EXPECT_EQ(library->sharing().shareAvailability(), ShareAvailability::available);
  ASSERT_NE(shareCommand(), nullptr);
  EXPECT_TRUE(shareCommand()->isEnabled());

  model->account().endLocally();
  pump();
  EXPECT_EQ(library->sharing().shareAvailability(), ShareAvailability::signedOut) << "signed out again";
}

// A row's menu offers Share for a record that can be shared now; signed out, Share is disabled and
// a disabled line under it says why. Export is offered for every record.
TEST_F(LibrarySharingLiveTest, TheRowMenuSaysUnderShareWhyTheRecordCannotBeSharedNow) {
  const auto menuOf = [&](const base::UUID& record) {
    const auto& rows = library->records().rows();
    const auto row = std::ranges::find_if(rows, [&](const LibraryRow& r) { return r.id == record; });
    std::vector<std::pair<std::string, bool>> items;
    if (row == rows.end()) return items;
    for (const auto& item : RecordRowMenu::items(*row, {}, {}, partsOf(*window).list().rowActs))
      if (!item.divider) items.emplace_back(item.words.literal, item.enabled());
    return items;
  };
  using Items = std::vector<std::pair<std::string, bool>>;
  const auto shareLines = [](const Items& items) {
    Items lines;
    for (const auto& item : items)
      if (item.first.starts_with("menu.share") || item.first.starts_with("share.")) lines.push_back(item);
    return lines;
  };
  pump();
  const auto signedOut = menuOf(disk->records[0]);
  EXPECT_EQ(shareLines(signedOut), (Items{{"menu.share", false}, {"share.unavailable.signedOut", false}}));
  EXPECT_TRUE(std::ranges::count(signedOut, std::pair<std::string, bool>{"library.toolbar.export", true}));
  signUp();
  pump();
  EXPECT_EQ(shareLines(menuOf(disk->records[0])), (Items{{"menu.share", true}}));
}

TEST_F(LibrarySharingLiveTest, AShareMadeInTheSheetIsSentByTheAccountsPassToTheService) {
  signUp();
  library->sharing().decideSharing(true);  // the person's consent to sharing
  library->openRecord().select(disk->records[0]);
  pump();
  ASSERT_EQ(library->sharing().shareAvailability(), ShareAvailability::available);

  library->sharing().requestShare();
  auto* sheet = dynamic_cast<ShareSheet*>(partsOf(*window).shareFlow().sheets().shown());
  ASSERT_NE(sheet, nullptr);
  const auto grace = model->records().recordStore()->persons().findOrMakePerson(
      "Grace Hopper", marlowgate::Timestamp::inLocalZone(clock->now()));
  ASSERT_TRUE(grace);
  sheet->choose({grace->id, grace->name});
  partsOf(*sheet).chooseScope(ShareChoice::justThis);
  partsOf(*sheet).sendButton().click();

  // The link share is made on the pass's actor, then one pass sends it; both answer on the main thread.
  drainUntil([&] {
    QCoreApplication::processEvents();
    return library->sharing().sentLine.get().has_value();
  });
  const auto line = *library->sharing().sentLine.get();
  EXPECT_EQ(line.name, "Grace Hopper");
  drainUntil([&] {
    QCoreApplication::processEvents();
    const auto sent = model->records().recordStore()->shares().share(line.shareID);
    return sent && sent->state != ShareState::pending;
  });
  const auto row = model->records().recordStore()->shares().share(line.shareID);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, ShareState::sent) << row->lastCode.value_or("");
  EXPECT_EQ(row->recordID, disk->records[0]);
  EXPECT_TRUE(fake->shares().share(line.shareID)) << "the service holds the committed share";
  EXPECT_EQ(partsOf(*window).shareFlow().sheets().shown(), nullptr) << "the sheet ends once the share is made";
  // The pass answers on the main thread after it wrote the row, and the window redraws on the turn
  // after that: only then does the facts pane's fact say what the store says.
  auto factState = [&] {
    auto* state = window->findChild<QLabel*>("library.factsPane.share.state");
    return state ? state->text().toStdString() : std::string("no share fact");
  };
  drainUntil([&] {
    QCoreApplication::processEvents();
    return factState().starts_with("Link made ");
  });
  EXPECT_TRUE(factState().starts_with("Link made ")) << factState();
  // Its moment is written as the record's own dates are, in the catalogue's English: hours and
  // minutes on the twelve-hour clock, whatever the process's own locale.
  const auto moment = factState();
  EXPECT_TRUE(moment.ends_with(" AM") || moment.ends_with(" PM")) << moment;
  EXPECT_EQ(std::count(moment.begin(), moment.end(), ':'), 1) << "no seconds: " << moment;
  Helpers::writeScreenshot(window->grab().toImage(), "library-live-share-sent");
}

}  // namespace
}  // namespace tallowmere::app::testing
