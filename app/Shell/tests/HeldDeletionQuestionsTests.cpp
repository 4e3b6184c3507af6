// The question about deletions from the service held back on this computer, over the real
// application model and record store: what it shows, which answer keeps the records and which
// moves them to the Trash, when it waits, and how the next question follows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Panel/tests/PanelFixture.hpp"
#include "app/Shell/HeldDeletionQuestions.hpp"
#include "app/Shell/Questions.hpp"
#include "app/Shell/tests/ShellParts.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace appmodeltest {
namespace {

using tallowmere::HeldDeletion;
using tallowmere::RecordStore;
using tallowmere::app::HeldDeletionQuestions;

// A trash that takes nothing: the records cannot be moved there.
class HeldDeletionRefusingTrash final : public tallowmere::Trash {
 public:
  // Each item is refused with EACCES and stays where it is, so a test can see what becomes of an
  // answer that the disk does not allow.
  base::files::FileResult<void> trash(const fs::path& item) override {
    return std::unexpected(base::files::FileError{EACCES, "trash", item.string()});
  }
};

// Runs the real way from a deletion held in the store, through the model's question, to a message
// box that the test answers from a timer. `launchWithRecords` comes first, as `hold` and
// `makeQuestions` need its model and records; after that the test gives an occasion to ask and
// waits for the answer to be carried out.
class HeldDeletionQuestionsTest : public WindowOverModelTest {
 protected:
  void SetUp() override {
    WindowOverModelTest::SetUp();
    // The library window's stand-in: the program is the active application while it has the keyboard.
    front_ = std::make_unique<QWidget>();
    front_->resize(400, 300);
    front_->show();
    front_->activateWindow();
    // Activation arrives as an event of its own, so the test waits for it instead of taking it for
    // granted.
    ASSERT_TRUE(QTest::qWaitForWindowActive(front_.get()));
  }
  void TearDown() override {
    // The questions go first: their hooks capture this fixture, and they work on the model that
    // the base class provides.
    questions.reset();
    front_.reset();
    WindowOverModelTest::TearDown();
  }

  // Launched with the records the service deleted on another device written in the recordings
  // folder, each listed by the store.
  void launchWithRecords(const std::vector<std::string>& titles, std::shared_ptr<tallowmere::Trash> into = nullptr) {
    auto env = environment();
    // Has to be in the environment before the model is made from it further down.
    if (into) env.files.trash = std::move(into);
    events = env.events;
    // Events from before the launch are dropped, so that `answersRecorded` starts from an empty
    // queue.
    events->removeAll();
    for (std::size_t n = 0; n < titles.size(); ++n) {
      tallowmere::RecordingDetails details;
      details.id = base::UUID::random();
      details.title = titles[n];
      details.state = tallowmere::RecordingDetails::State::finished;
      details.startedAt = *marlowgate::Timestamp::fromText("2026-03-0" + std::to_string(n + 1) + "T09:00:00.000+01:00");
      details.length = tallowmere::Seconds(600);
      // Only titles found in `receivedFrom` are written as received, the others as the person's
      // own. A test therefore fills the map before it launches.
      if (auto from = receivedFrom.find(titles[n]); from != receivedFrom.end())
        details.received = tallowmere::RecordingReceived{.from = from->second,
                                                         .sharedAt = details.startedAt,
                                                         .how = tallowmere::RecordingReceived::How::link,
                                                         .shareID = base::UUID::random(),
                                                         .fromAccountID = base::UUID::random()};
      const auto folder = env.recordingsFolder() / titles[n];
      fs::create_directories(folder);
      ASSERT_TRUE(tallowmere::DetailsStore::write(details, folder, env.identifiers.userID));
      // Filled side by side, so that one index means the same record in `titles`, `records` and
      // `folders`; it is also the index `hold` takes.
      records.push_back(details.id);
      folders.push_back(folder);
    }
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    ASSERT_TRUE(model->consent().acceptTerms()) << "the person agreed on an earlier start";
    model->lifecycle().appDidLaunch(false);
    // The records are on disk before the launch, but the store lists them only as the queue is
    // worked off. Waiting for all of them gives `hold` rows to work on.
    drainUntil([&] {
      for (const auto& id : records)
        if (!store().record(id)) return false;
      return true;
    });
  }
  RecordStore& store() { return *model->records().recordStore(); }
  void hold(std::size_t record, HeldDeletion::Reason reason) {
    ASSERT_TRUE(store().sync().holdDeletion(records.at(record), 3, reason, std::nullopt, marlowgate::Timestamp{}));
  }

  // The questions over the model, each put as the real alert; `answer` answers the alert on
  // screen (the next one each time), after its picture was kept if `picture` names one.
  void makeQuestions(std::function<void(QMessageBox&)> answer, std::string picture = {}) {
    questions = std::make_unique<HeldDeletionQuestions>(
        model, english(),
        HeldDeletionQuestions::Hooks{
            // Qt's offscreen windows keep the program active whatever they do: the test says it.
            .isActive = [this] { return active; },
            .ask =
                [this, answer = std::move(answer), picture](const tallowmere::L10n::TitleAndBody& question) {
                  // Noted before the alert goes up, so inside the timer below `asked.size()`
                  // already counts the question on screen: 1 means the first.
                  asked.push_back(question);
                  // Set before the alert blocks in an event loop of its own. With no delay it
                  // fires inside that loop, when the alert is up, and answers it; without it the
                  // alert would wait for a person for ever.
                  QTimer::singleShot(0, [this, answer, picture] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box) {
                      ADD_FAILURE() << "no question on screen";
                      return;
                    }
                    EXPECT_EQ(box->textFormat(), Qt::PlainText) << "titles show as they are";
                    // Title and body are joined by a bar, so one expected string covers both.
                    shownTexts.push_back((box->text() + "|" + box->informativeText()).toStdString());
                    // Only the first question is pictured, or the next one would overwrite it
                    // under the same name.
                    if (!picture.empty() && asked.size() == 1) writeScreenshot(box->grab().toImage(), picture);
                    // Runs before the answer, while the alert is still open and `askHeldDeletion`
                    // has not returned.
                    if (whileAsked) whileAsked();
                    answer(*box);
                  });
                  // Returns only once the alert has been answered, and its result is what the
                  // questions act on.
                  return tallowmere::app::Questions::askHeldDeletion(
                      [](std::string_view key) { return english().words(key); }, question.title, question.body);
                }});
  }
  // Until the answers given have been carried out.
  void untilAnswered() {
    // This can return at once when no question has been put yet. A test whose question comes later
    // first waits for `asked` to fill.
    drainUntil([&] { return !partsOf(*questions).isAsking(); });
  }
  // The answers the model counted: "keep" or "trash", and how many records each handled.
  std::vector<std::string> answersRecorded() const {
    std::vector<std::string> answers;
    for (const auto& queued : events->queued()) {
      if (queued.name != "deletion_question_answered") continue;
      // A property of another type than expected shows as "?", so the comparison fails with a
      // readable text such as "keep ?".
      const auto* answer = queued.properties.at("answer").string();
      const auto* count = queued.properties.at("records").integer();
      answers.push_back((answer ? *answer : "?") + " " + (count ? std::to_string(*count) : "?"));
    }
    return answers;
  }

  std::map<std::string, std::string> receivedFrom;  // by title: the records received, and the sender's name
  std::vector<base::UUID> records;
  std::vector<fs::path> folders;
  std::unique_ptr<HeldDeletionQuestions> questions;
  std::vector<tallowmere::L10n::TitleAndBody> asked;
  std::vector<std::string> shownTexts;
  std::function<void()> whileAsked;
  // The `isActive` hook reads this at each call, so a test can change it midway.
  bool active = true;
  std::unique_ptr<QWidget> front_;
};

QAbstractButton* heldDeletionButton(QMessageBox& box, const char* name) {
  auto* button = box.findChild<QAbstractButton*>(name);
  EXPECT_NE(button, nullptr) << name;
  return button;
}

// One way of answering the alert, and whether it moves the record to the Trash.
struct HeldDeletionAnswerCase {
  // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  std::function<void(QMessageBox&)> answer;
  bool moved;
  // GoogleTest would otherwise print the bytes of the struct, as it has no readable form for a
  // std::function.
  friend void PrintTo(const HeldDeletionAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class HeldDeletionAnswering : public HeldDeletionQuestionsTest,
                              public ::testing::WithParamInterface<HeldDeletionAnswerCase> {};

// The outcome is looked up in each place that must agree: the record's row, its folder, the
// store's counts, the counted event and the model's list of open questions.
TEST_P(HeldDeletionAnswering, OnlyMoveToTrashCarriesTheDeletionOutEveryOtherAnswerKeepsTheRecord) {
  const auto& c = GetParam();
  launchWithRecords({"Quarterly planning"});
  hold(0, HeldDeletion::Reason::sharedUnproved);
  // The one case that moves the record keeps the picture, so the others do not write the same file
  // again.
  makeQuestions(c.answer, c.moved ? "held-deletion-question" : "");
  questions->askIfNeeded();
  untilAnswered();

  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(shownTexts.at(0),
            "Delete “Quarterly planning” here too?|It was deleted on another device.\n\n"
            "The records stay on this computer.");
  const auto record = store().record(records[0]);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->deletedAt.has_value(), c.moved) << "the record row";
  EXPECT_EQ(fs::exists(folders[0]), !c.moved) << "the record's folder";
  // The first count is of deletions still held, the second of records kept in spite of one: a kept
  // record gives {0, 1}, a moved one {0, 0}.
  EXPECT_EQ(store().sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{0, c.moved ? 0 : 1}));
  EXPECT_EQ(answersRecorded(), std::vector<std::string>{c.moved ? "trash 1" : "keep 1"});
  EXPECT_TRUE(model->sync().heldDeletionQuestions().empty()) << "answered: not asked again";
}

// Return and Escape go to the alert itself as keys, so it is the alert's own choice of default and
// escape button that is tried. Neither may delete anything.
INSTANTIATE_TEST_SUITE_P(
    HeldDeletionQuestions, HeldDeletionAnswering,
    ::testing::Values(
        HeldDeletionAnswerCase{"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        HeldDeletionAnswerCase{"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        HeldDeletionAnswerCase{
            "Keep", [](QMessageBox& box) { heldDeletionButton(box, "alert.deletion.keep")->click(); }, false},
        HeldDeletionAnswerCase{
            "MoveToTrash", [](QMessageBox& box) { heldDeletionButton(box, "alert.deletion.trash")->click(); }, true}),
    [](const ::testing::TestParamInfo<HeldDeletionAnswerCase>& info) { return std::string(info.param.name); });

// Whose deletion the question names: a received record's came from the one who shared it, never
// from another device of this account; only the person's own records were deleted "on another device".
struct HeldDeletionWhoCase {
  const char* name;
  std::vector<std::string> titles;
  std::map<std::string, std::string> receivedFrom;
  // Title and body joined by a bar, without the closing sentence about the records staying, which
  // the test adds.
  std::string shown;
  friend void PrintTo(const HeldDeletionWhoCase& c, std::ostream* out) { *out << c.name; }
};

class HeldDeletionWho : public HeldDeletionQuestionsTest, public ::testing::WithParamInterface<HeldDeletionWhoCase> {};

TEST_P(HeldDeletionWho, TheQuestionSaysWhoDeletedTheRecord) {
  const auto& c = GetParam();
  receivedFrom = c.receivedFrom;
  launchWithRecords(c.titles);
  // One reason for all the records, so that they come together in a single question even when
  // there are two.
  for (std::size_t n = 0; n < c.titles.size(); ++n) hold(n, HeldDeletion::Reason::sharedUnproved);
  makeQuestions([](QMessageBox& box) { heldDeletionButton(box, "alert.deletion.keep")->click(); },
                std::string("held-deletion-") + c.name);
  questions->askIfNeeded();
  untilAnswered();
  ASSERT_EQ(shownTexts.size(), 1u);
  EXPECT_EQ(shownTexts.at(0), c.shown + "\n\nThe records stay on this computer.");
}

// Several records share one sentence. With Planning from Ada and Review from Bob, those who shared
// them deleted them; with Review the person's own, that would be untrue of one record, and the
// question speaks of another device for both.
INSTANTIATE_TEST_SUITE_P(
    HeldDeletionQuestions, HeldDeletionWho,
    ::testing::Values(
        HeldDeletionWhoCase{
            "OwnRecord", {"Planning"}, {}, "Delete “Planning” here too?|It was deleted on another device."},
        HeldDeletionWhoCase{
            "ReceivedRecord", {"Planning"}, {{"Planning", "Ada"}}, "Delete “Planning” here too?|Ada deleted it."},
        HeldDeletionWhoCase{"ReceivedFromNoName",
                            {"Planning"},
                            {{"Planning", ""}},
                            "Delete “Planning” here too?|The person who shared it with you deleted it."},
        HeldDeletionWhoCase{"SeveralReceived",
                            {"Planning", "Review"},
                            {{"Planning", "Ada"}, {"Review", "Bob"}},
                            "Delete 2 shared records here too?|The people who shared them with you deleted them."},
        HeldDeletionWhoCase{"SeveralOneOwn",
                            {"Planning", "Review"},
                            {{"Planning", "Ada"}},
                            "Delete 2 shared records here too?|They were deleted on another device."}),
    [](const ::testing::TestParamInfo<HeldDeletionWhoCase>& info) { return std::string(info.param.name); });

// Two reasons make two questions: the unproved deletion is asked about by itself, the two held as
// many are asked about together. `askIfNeeded` is called once, so the second question can come
// only from the first having been answered.
TEST_F(HeldDeletionQuestionsTest, TheNextQuestionFollowsTheAnswerWithoutAnotherOccasion) {
  launchWithRecords({"Design review", "Standup 1", "Standup 2"});
  hold(0, HeldDeletion::Reason::sharedUnproved);
  hold(1, HeldDeletion::Reason::many);
  hold(2, HeldDeletion::Reason::many);
  makeQuestions([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
  questions->askIfNeeded();
  // Both conditions are needed: `isAsking` alone could already be false between the two questions.
  drainUntil([&] { return asked.size() == 2 && !partsOf(*questions).isAsking(); });

  EXPECT_EQ(asked.at(0).title, "Delete “Design review” here too?");
  EXPECT_EQ(asked.at(1).title, "2 records were held back");
  EXPECT_EQ(asked.at(1).body, "Many records were deleted elsewhere at once, so Tallowmere held them back.");
  // One record kept by the first answer and two by the second make three.
  EXPECT_EQ(store().sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{0, 3}));
  EXPECT_EQ(answersRecorded(), (std::vector<std::string>{"keep 1", "keep 2"}));
}

// Something that keeps the program from asking now, and what ends it.
struct HeldDeletionBusyCase {
  const char* name;
  // Sets the hindrance up and returns the function that lifts it. That function may refer to the
  // fixture's `active`, so it has to run while the fixture stands.
  std::function<std::function<void()>(QWidget& front, bool& active)> busy;
  friend void PrintTo(const HeldDeletionBusyCase& c, std::ostream* out) { *out << c.name; }
};

class HeldDeletionWaiting : public HeldDeletionQuestionsTest,
                            public ::testing::WithParamInterface<HeldDeletionBusyCase> {};

TEST_P(HeldDeletionWaiting, NothingIsAskedWhileTheProgramIsBusyWithSomethingElseAndAskedOnceItIsNot) {
  launchWithRecords({"Budget"});
  hold(0, HeldDeletion::Reason::sharedUnproved);
  makeQuestions([](QMessageBox& box) { heldDeletionButton(box, "alert.deletion.keep")->click(); });
  const auto free = GetParam().busy(*front_, active);
  questions->askIfNeeded();
  EXPECT_TRUE(asked.empty());
  // Being held up must not leave the questions marked as asking, or the later occasion would be
  // turned away as well.
  EXPECT_FALSE(partsOf(*questions).isAsking());

  free();
  // A new occasion is given by hand; the test does not count on the end of the hindrance to bring
  // the question.
  questions->askIfNeeded();
  untilAnswered();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(store().sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{0, 1}));
}

INSTANTIATE_TEST_SUITE_P(HeldDeletionQuestions, HeldDeletionWaiting,
                         ::testing::Values(HeldDeletionBusyCase{"ASheetIsOpenOnAWindow",
                                                                [](QWidget& front, bool&) -> std::function<void()> {
                                                                  // A window of its own, yet a child of the front one:
                                                                  // window modality then blocks its parent only, as a
                                                                  // sheet does.
                                                                  auto* sheet = new QWidget(&front, Qt::Window);
                                                                  sheet->setWindowModality(Qt::WindowModal);
                                                                  sheet->show();
                                                                  return [sheet] { delete sheet; };
                                                                }},
                                           HeldDeletionBusyCase{"AnotherModalWindowIsUp",
                                                                [](QWidget&, bool&) -> std::function<void()> {
                                                                  // Without a parent nothing else would delete it, so
                                                                  // the returned function does.
                                                                  auto* modal = new QWidget(nullptr, Qt::Window);
                                                                  modal->setWindowModality(Qt::ApplicationModal);
                                                                  modal->show();
                                                                  return [modal] { delete modal; };
                                                                }},
                                           HeldDeletionBusyCase{"AnotherProgramIsActive",
                                                                [](QWidget&, bool& active) -> std::function<void()> {
                                                                  // No window is touched here; only what the
                                                                  // `isActive` hook answers changes.
                                                                  active = false;
                                                                  return [&active] { active = true; };
                                                                }}),
                         [](const ::testing::TestParamInfo<HeldDeletionBusyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(HeldDeletionQuestionsTest, AChangeOfTheSyncStatusAsksButASecondOccasionWhileAskingPutsNoSecondAlert) {
  launchWithRecords({"Retrospective"});
  hold(0, HeldDeletion::Reason::sharedUnproved);
  // Called from the timer inside the alert's event loop, so this second `askIfNeeded` runs while
  // the first question is still waiting for its answer. A second alert would show as a second
  // entry in `asked`.
  whileAsked = [this] {
    // The program becoming active again while the alert is up.
    questions->askIfNeeded();
    EXPECT_EQ(asked.size(), 1u) << "one question on screen at a time";
  };
  makeQuestions([](QMessageBox& box) { heldDeletionButton(box, "alert.deletion.keep")->click(); });
  // The deletion is already held at this point. Draining shows that a held row alone brings no
  // question; it takes an occasion.
  main.drain();
  EXPECT_TRUE(asked.empty()) << "nothing changed yet";

  model->account().sync().scriptSyncStatus({tallowmere::SyncStatus::Waiting{}});
  // Waits for the question before waiting for its end: until the change has come through the
  // queue, `isAsking` is false and `untilAnswered` could return too early.
  drainUntil([&] { return !asked.empty(); });
  untilAnswered();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(store().sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{0, 1}));
}

// A pass that holds twelve deletions writes their rows one by one while it reports its progress:
// the question waits for the pass to end and then covers all twelve, asked once.
TEST_F(HeldDeletionQuestionsTest, OneQuestionCoversWhatOnePassHeldAskedOnceThePassHasEnded) {
  std::vector<std::string> titles;
  for (int n = 1; n <= 12; ++n) titles.push_back("Standup " + std::to_string(n));
  launchWithRecords(titles);
  makeQuestions([](QMessageBox& box) { heldDeletionButton(box, "alert.deletion.keep")->click(); });
  main.drain();
  // Each round adds one held row and then reports progress as a pass would, from Syncing{1, 12} to
  // Syncing{12, 12}. Draining in between gives a question that comes too early the chance to show
  // itself.
  for (std::size_t n = 0; n < titles.size(); ++n) {
    hold(n, HeldDeletion::Reason::many);
    model->account().sync().scriptSyncStatus(
        {tallowmere::SyncStatus::Syncing{static_cast<std::int64_t>(n + 1), static_cast<std::int64_t>(titles.size())}});
    main.drain();
    EXPECT_TRUE(asked.empty()) << "asked while the pass was at row " << n + 1;
  }
  // The last status is still Syncing{12, 12}: although all the rows are written, the pass has not
  // ended, and an occasion from outside must wait as well.
  active = false;
  questions->askIfNeeded();  // the program becoming active during the pass asks nothing either
  active = true;
  questions->askIfNeeded();
  EXPECT_TRUE(asked.empty());

  // The end of the pass is itself the occasion; `askIfNeeded` is not called again.
  model->account().sync().scriptSyncStatus({tallowmere::SyncStatus::UpToDate{std::chrono::system_clock::now()}});
  drainUntil([&] { return !asked.empty(); });
  untilAnswered();
  // Drained once more, so that a second question, had one followed, would be in `asked` before it
  // is counted.
  main.drain();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.at(0).title, "12 records were held back");
  EXPECT_EQ(answersRecorded(), std::vector<std::string>{"keep 12"});
  EXPECT_EQ(store().sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{0, 12}));
}

// After an answer that was carried out, the next question follows by itself. Here the deletion is
// still held, so the same rule would put the same question again and again, with no way out for
// the person while the trash refuses.
TEST_F(HeldDeletionQuestionsTest, AnAnswerThatCouldNotBeCarriedOutDoesNotBringTheSameQuestionStraightBack) {
  launchWithRecords({"Interview"}, std::make_shared<HeldDeletionRefusingTrash>());
  hold(0, HeldDeletion::Reason::sharedUnproved);
  makeQuestions([](QMessageBox& box) { heldDeletionButton(box, "alert.deletion.trash")->click(); });
  questions->askIfNeeded();
  untilAnswered();
  main.drain();
  EXPECT_EQ(asked.size(), 1u);
  // One still held and none kept: the failed move is not counted as an answer to keep the record.
  EXPECT_EQ(store().sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{1, 0})) << "still held";
  EXPECT_TRUE(fs::exists(folders[0]));

  questions->askIfNeeded();  // the next occasion asks again
  untilAnswered();
  // Two in all: the failure silences the question only until the next occasion.
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
}  // namespace appmodeltest
