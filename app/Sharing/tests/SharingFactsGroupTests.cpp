/*
 * Presses the buttons of one person's sharing group and checks which changes it asks for, which
 * sheet opens and what each state of the agreement shows. The fixture makes up an agreement,
 * builds the group from it and notes what comes back: changes with the person they name, their
 * completions, and requests to ask for every meeting. A completion runs only when a test calls it,
 * with true for success or false for failure. The stop sheet is reached through the slot that the
 * fixture shares with the group.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <variant>
#include <vector>

#include "app/Sharing/EveryMeetingAnswer.hpp"
#include "app/Sharing/SharingFactsGroup.hpp"
#include "app/Sharing/SheetSlot.hpp"
#include "app/Sharing/StopSharingSheet.hpp"
#include "app/Sharing/tests/SharingViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

using Actor = SharingAgreement::Actor;

// One call of the group's change callback; personID is empty when the change names no person.
struct NotedChange {
  base::UUID agreementID;
  SharingChange change;
  std::optional<base::UUID> personID;
};

class SharingFactsGroupTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 500);
    window_->show();
  }
  // The group was handed both the slot and the window, so it goes before either of them.
  void TearDown() override {
    group_.reset();
    slot_.reset();
    window_.reset();
    WidgetTest::TearDown();
  }
  // The edit runs on the agreement before the group is built from it. Each call destroys the group
  // before it, so older references end, while the noted changes and answers stay.
  SharingFactsGroup& group(SharingState state, const std::function<void(SharingAgreement&)>& edit = {}) {
    SharingAgreement agreement;
    agreement.id = base::UUID::random();
    agreement.state = state;
    // Two sent and one received make the 3 records that the stop sheet's line depends on.
    agreement.sent = 2;
    agreement.received = 1;
    if (edit) edit(agreement);
    // Destroyed before the new one is built, so that two groups never use the slot at the same
    // time.
    group_.reset();
    group_ = std::make_unique<SharingFactsGroup>(
        SharingFactsGroup::Partner{.personID = person, .name = "Ines Moreau", .agreement = agreement}, english(),
        ShareDates{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("UTC")}, Appearance{},
        SharingFactsGroup::Acts{.change =
                                    [this](const base::UUID& id, const SharingChange& change,
                                           const std::optional<base::UUID>& who, SharingDone done) {
                                      changes.push_back({id, change, who});
                                      answers.push_back(std::move(done));
                                    },
                                .askEveryMeeting = [this](const base::UUID& id) { asked.push_back(id); },
                                .notNow = {},
                                .agree = {}},
        *slot_, window_.get());
    group_->show();
    return *group_;
  }

  const base::UUID person = base::UUID::random();
  std::vector<NotedChange> changes;
  std::vector<SharingDone> answers;
  std::vector<base::UUID> asked;
  std::unique_ptr<SheetSlot> slot_ = std::make_unique<SheetSlot>();

 private:
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<SharingFactsGroup> group_;
};

TEST_F(SharingFactsGroupTest, PauseChangesTheAgreementWithoutNamingThePersonAndAFailureStaysUntilTheNextPress) {
  auto& shown = group(SharingState::on);
  ASSERT_NE(shown.button("library.people.facts.sharing.pause"), nullptr);
  shown.button("library.people.facts.sharing.pause")->click();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SharingChange::Pause>(changes.front().change.change));
  EXPECT_EQ(changes.front().personID, std::nullopt);
  answers.front()(false);
  EXPECT_TRUE(shown.failureLine().isVisibleTo(&shown));
  EXPECT_TRUE(shown.button("library.people.facts.sharing.pause")->isEnabled()) << "no busy state";
  shown.button("library.people.facts.sharing.pause")->click();
  // The second press has had no answer yet, so it is the press that clears the failure.
  EXPECT_FALSE(shown.failureLine().isVisibleTo(&shown));
  shown.resize(360, shown.sizeHint().height());
  writeScreenshot(shown.grab().toImage(), "people-facts-sharing-on");
}

TEST_F(SharingFactsGroupTest, CancelAskStopsKeepingWhatWasSharedAndAskAgainGoesToTheAskSheet) {
  auto& asking = group(SharingState::asked, [](SharingAgreement& a) { a.askedBy = Actor::me; });
  asking.button("library.people.facts.sharing.cancelAsk")->click();
  ASSERT_EQ(changes.size(), 1u);
  // get_if gives null for any other kind of change, so the check that follows has to stop the test
  // before stop is read.
  const auto* stop = std::get_if<SharingChange::Stop>(&changes.front().change.change);
  ASSERT_NE(stop, nullptr);
  EXPECT_FALSE(stop->deleteShared);

  auto& stopped = group(SharingState::stopped);
  stopped.button("library.people.facts.sharing.askAgain")->click();
  // The request names the person, not the agreement.
  EXPECT_EQ(asked, std::vector<base::UUID>{person});
}

TEST_F(SharingFactsGroupTest, StopOpensTheStopSheetWhichStopsForThePersonAndClosesOnSuccess) {
  auto& shown = group(SharingState::on);
  shown.button("library.people.facts.sharing.stop")->click();
  // The group does not hand its sheet out, so the test takes it from the slot; the cast gives null
  // if another kind of sheet is there.
  auto* sheet = dynamic_cast<StopSharingSheet*>(slot_->shown());
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_NE(partsOf(*sheet).recordsLine(), nullptr) << "3 records went either way";
  partsOf(*sheet).confirmButton().click();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes.front().personID, person);
  // Success empties the slot, so sheet must not be used after this call.
  answers.front()(true);
  EXPECT_EQ(slot_->shown(), nullptr);
}

TEST_F(SharingFactsGroupTest, TheirVerifiedAskIsAnsweredWithNotNowOnlyWhileNotPutAway) {
  struct Case {
    bool putAway;
    bool offersNotNow;
  };
  // The ask is theirs and verified in both rounds; only whether it was put away differs, so that
  // alone decides about the button.
  for (const auto& c : {Case{false, true}, Case{true, false}}) {
    auto& shown = group(SharingState::asked, [&](SharingAgreement& a) {
      a.askedBy = Actor::them;
      a.askVerified = true;
      a.askPutAway = c.putAway;
    });
    ASSERT_NE(shown.answer(), nullptr);
    EXPECT_EQ(partsOf(*shown.answer()).notNowButton() != nullptr, c.offersNotNow) << c.putAway;
    EXPECT_EQ(shown.findChild<QWidget*>("library.people.facts.sharing.state"), nullptr);
    // The pattern is anchored at the start and covers every button named under this prefix: while
    // the answer is shown, none of the group's own may exist, not even hidden.
    EXPECT_TRUE(
        shown.findChildren<QPushButton*>(QRegularExpression("^library\\.people\\.facts\\.sharing\\.")).isEmpty());
    QStringList texts;
    for (const auto* label : shown.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Sent")) << c.putAway;
    // The fixture gives the agreement one received record, so the label is left out because of the
    // state and not because of a zero.
    EXPECT_FALSE(texts.contains("Received")) << "an ask has nothing received yet";
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
