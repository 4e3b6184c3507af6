/*
 * Follows a share from the command to the link in someone's hands. Requesting a share shows the
 * consent ask until consent is granted, then the share sheet; sending hands the request to the
 * pass, and its answer closes the sheet and opens the link menu. A refusal leaves the sheet up
 * with words instead. The tests watch four places: the sheet shown, the requests in the pass, the
 * model's sent line and the consent ledger.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <stdexcept>

#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Sharing/EveryMeetingAskSheet.hpp"
#include "app/Sharing/ShareAskSheet.hpp"
#include "app/Sharing/ShareSheet.hpp"
#include "app/Sharing/tests/SharingViewParts.hpp"
#include "app/Sharing/tests/SharingWindowFixture.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere::app::testing {
namespace {

class ShareFlowTest : public SharingWindowTest {
 protected:
  // Reads the newest ledger entry for the sharing purpose. An empty result means no decision was
  // recorded, which differs from declined.
  std::optional<marlowgate::ConsentState> sharingConsent() const {
    const auto latest = app->env.consentLedger->latest(purposeID(TallowmerePurpose::sharing));
    return latest ? std::optional(latest->state) : std::nullopt;
  }
  // Needs consent to be granted already, or the command shows the ask and this throws. It throws
  // because a function returning a reference cannot use ASSERT. Each call asks for a new sheet.
  ShareSheet& shareSheet() {
    model->sharing().requestShare();
    auto* sheet = shown<ShareSheet>();
    // A missing sheet fails this test alone, not the whole shard.
    if (!sheet) throw std::runtime_error("no share sheet was shown");
    return *sheet;
  }
  // Records the consent straight in the model, so that a test can begin at the share sheet.
  void agreeToSharing() { model->sharing().decideSharing(true); }
};

TEST_F(ShareFlowTest, TheAskComesFirstNotNowRecordsTheDeclineAndContinueLeadsToTheShareSheet) {
  const auto record = shareableRecord(1);
  openWindow(record);
  ASSERT_EQ(model->sharing().shareAvailability(), ShareAvailability::available);
  EXPECT_TRUE(window->toolbarAction("library.toolbar.share")->isEnabled());

  model->sharing().requestShare();
  auto* ask = shown<ShareAskSheet>();
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(ask->isVisible());
  EXPECT_EQ(ask->parentWidget(), window.get());
  partsOf(*ask).notNowButton().click();
  // Not Now is stored as a decision, but it closes the flow only for this time: the next command
  // asks again.
  EXPECT_EQ(sharingConsent(), marlowgate::ConsentState::declined);
  EXPECT_EQ(partsOf(*window).shareFlow().sheets().shown(), nullptr);

  model->sharing().requestShare();
  ask = shown<ShareAskSheet>();
  ASSERT_NE(ask, nullptr) << "declined, the next share asks again";
  partsOf(*ask).continueButton().click();
  EXPECT_EQ(sharingConsent(), marlowgate::ConsentState::granted);
  auto* sheet = shown<ShareSheet>();
  ASSERT_NE(sheet, nullptr) << "the share sheet follows the ask";
  EXPECT_EQ(sheet->accessibleName(), "Share “Meeting 1”");
  QApplication::processEvents();
  EXPECT_FALSE(ask && ask->isVisible()) << "one sheet at a time";

  // With the consent given, a second share command replaces the sheet with a fresh one.
  sheet->field().setText("Ana");
  model->sharing().requestShare();
  auto* second = shown<ShareSheet>();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, sheet);
  EXPECT_TRUE(second->field().text().isEmpty());
  writeScreenshot(windowWithSheet(), "library-share-sheet");
}

TEST_F(ShareFlowTest, ASentShareOpensTheLinkMenuAndCopyingPutsTheLinkOnTheClipboard) {
  const auto record = shareableRecord(1);
  const auto ines = addPerson("Ines Moreau");
  // The sheet lists Ines because she speaks in this record; nobody has to type her name.
  speaks(ines, record);
  agreeToSharing();
  openWindow(record);
  auto& sheet = shareSheet();
  EXPECT_EQ(sheet.listed(), QStringList{"Ines Moreau"});
  sheet.choose({ines, "Ines Moreau"});
  // Chosen on purpose, as the sheet otherwise asks for every meeting. It is why lastAsksOngoing is
  // false here and true in the email test.
  partsOf(sheet).chooseScope(ShareChoice::justThis);
  partsOf(sheet).sendButton().click();
  ASSERT_EQ(pass->waiting.size(), 1u);
  EXPECT_FALSE(pass->lastAsksOngoing);
  pass->answer();
  QApplication::processEvents();
  EXPECT_EQ(partsOf(*window).shareFlow().sheets().shown(), nullptr) << "the sheet ends once the share is made";
  ASSERT_TRUE(model->sharing().sentLine.get());
  EXPECT_EQ(model->sharing().sentLine.get()->name, "Ines Moreau");
  EXPECT_FALSE(model->sharing().sentLine.get()->offline) << "the pass sent it";

  auto* menu = partsOf(*window).shareFlow().menu().shown();
  ASSERT_NE(menu, nullptr);
  // Fatal, since the optional is dereferenced on the next line.
  ASSERT_TRUE(partsOf(*window).shareFlow().link());
  const auto link = *partsOf(*window).shareFlow().link();
  // One choice has three effects, all checked below: the link is on the clipboard, the pass is
  // told the route, and the sent line holds the same route.
  menu->findChild<QAction*>("share.menu.copyLink")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text().toStdString(), link);
  ASSERT_EQ(pass->sentVia.size(), 1u);
  EXPECT_EQ(pass->sentVia.front().second, ShareSentVia::copy);
  EXPECT_EQ(model->sharing().sentLine.get()->via, ShareSentVia::copy);
  EXPECT_TRUE(link.find("/s/") != std::string::npos);
}

TEST_F(ShareFlowTest, EmailHandsTheRecordsTitleAndTheLinkToTheMailProgram) {
  const auto record = shareableRecord(2);
  agreeToSharing();
  openWindow(record);
  auto& sheet = shareSheet();
  // A typed address instead of a listed person: the share can be made without anyone known to the
  // library.
  sheet.field().setText("ana@example.org");
  partsOf(sheet).sendButton().click();
  EXPECT_TRUE(pass->lastAsksOngoing) << "every meeting is asked for by default";
  pass->answer();
  partsOf(*window).shareFlow().menu().shown()->findChild<QAction*>("share.menu.email")->trigger();
  ASSERT_EQ(sender->mails.size(), 1u);
  EXPECT_EQ(sender->mails.front().subject, "Meeting 2");
  EXPECT_EQ(sender->mails.front().link, *partsOf(*window).shareFlow().link());
  EXPECT_EQ(pass->sentVia.back().second, ShareSentVia::mail);
}

TEST_F(ShareFlowTest, AFailedShareKeepsTheSheetWithWordsThatSayWhy) {
  struct Case {
    const char* name;
    bool typed;
    ShareRefusal refusal;
    QString words;
  };
  // The words depend on both columns. Unreadable together with a typed name gives the words about
  // oneself; change either one, to another refusal or to a listed person, and the general words
  // appear.
  const Case cases[] = {
      {"a typed name refused as unreadable is the person's own", true, ShareRefusal::unreadable,
       "You cannot share with yourself."},
      {"a typed name refused otherwise", true, ShareRefusal::tooLarge, "The record could not be shared."},
      {"a listed person refused as unreadable", false, ShareRefusal::unreadable, "The record could not be shared."},
  };
  const auto record = shareableRecord(3);
  const auto bo = addPerson("Bo Lind");
  speaks(bo, record);
  agreeToSharing();
  openWindow(record);
  for (const auto& c : cases) {
    // Set before sending, because the refusal comes at once: no answer() is needed in this test.
    pass->refuseLinks = c.refusal;
    // A fresh sheet for each case, so the words of the case before cannot pass for this one's.
    auto& sheet = shareSheet();
    if (c.typed)
      sheet.field().setText("Someone");
    else
      sheet.choose({bo, "Bo Lind"});
    partsOf(sheet).sendButton().click();
    EXPECT_EQ(shown<ShareSheet>(), &sheet) << c.name;
    EXPECT_TRUE(sheet.failureLine().isVisibleTo(&sheet)) << c.name;
    EXPECT_EQ(sheet.failureLine().text(), c.words) << c.name;
    EXPECT_EQ(partsOf(*window).shareFlow().menu().shown(), nullptr) << c.name;
  }
}

TEST_F(ShareFlowTest, ALateAnswerClosesOnlyItsOwnSheet) {
  const auto record = shareableRecord(4);
  agreeToSharing();
  openWindow(record);
  auto& first = shareSheet();
  first.field().setText("ana@example.org");
  partsOf(first).sendButton().click();
  // Requested while the first share is still unanswered, so the answer below belongs to a sheet
  // that has already been replaced.
  auto& newer = shareSheet();
  ASSERT_NE(&newer, &first);
  pass->answer();
  QApplication::processEvents();
  EXPECT_EQ(shown<ShareSheet>(), &newer) << "the newer sheet stays up";
  EXPECT_TRUE(newer.isVisible());
}

TEST_F(ShareFlowTest, AskingSomeoneWhoIsNoPartnerShowsNothingAndLeavesTheSheetUp) {
  const auto record = shareableRecord(5);
  agreeToSharing();
  openWindow(record);
  auto& sheet = shareSheet();
  // This person has no pinned account, so there is nobody to send the ask to, and the request must
  // leave the open sheet as it is.
  model->sharing().requestEveryMeetingAsk(addPerson("Not Pinned"));
  EXPECT_EQ(shown<ShareSheet>(), &sheet);

  const auto partner = addPerson("Ines Moreau");
  pin(partner, library::account(1));
  // The order counts: the person is pinned to an account, the library reads that in, and only then
  // can the request find a partner.
  publish();
  model->sharing().requestEveryMeetingAsk(partner);
  auto* ask = shown<EveryMeetingAskSheet>();
  ASSERT_NE(ask, nullptr);
  partsOf(*ask).askButton().click();
  // The pass receives the pinned account's id, not the id of the person.
  ASSERT_EQ(pass->asked, std::vector<base::UUID>{library::account(1)});
  pass->answer();
  QApplication::processEvents();
  EXPECT_EQ(partsOf(*window).shareFlow().sheets().shown(), nullptr) << "the ask went: the sheet ends";
}

}  // namespace
}  // namespace tallowmere::app::testing
