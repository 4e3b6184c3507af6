/*
 * Gives the sharing tests a model wired to a real record store, an app whose sharing state is
 * plain fields, and a shares pass that answers on command. A test adds rows through the helpers,
 * publishes the snapshot, and sets agreements or signs in as needed. What the model asks of the
 * pass is noted at once, but its callbacks wait in a queue until the test releases them, which
 * makes the order of steps visible. The store is shared by the fixture, the app and the pass, so
 * the three see the same rows.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/tests/MemoryStoreLog.hpp"

// The library's sharing over a real record store in the test's folder and a program whose
// sharing state (agreements, senders, the shares pass) the test sets.
namespace tallowmere::library {

// The ids are derived from the name, so the same number gives the same id wherever it is used and
// a test can write down an expected id without keeping it. The word in front keeps account 1,
// share 1 and agreement 1 apart.
inline base::UUID account(int n) { return base::UUID::nameBased(base::UUID{}, "account " + std::to_string(n)); }
inline base::UUID shareID(int n) { return base::UUID::nameBased(base::UUID{}, "share " + std::to_string(n)); }
inline base::UUID agreementID(int n) { return base::UUID::nameBased(base::UUID{}, "agreement " + std::to_string(n)); }
// Seconds after a fixed start, held in milliseconds: moment(10) is 1'790'000'010'000. Differences
// between moments are what the tests rely on.
inline marlowgate::Timestamp moment(std::int64_t seconds) { return {1'790'000'000'000 + seconds * 1000, 3600}; }

// The getters read the fields directly, so a test's assignment counts from the next call on, but
// observers hear only of changes made through handOver. A null pass means signed out, and a null
// store means there is none.
struct FixtureSharingApp final : LibrarySharingApp {
  std::shared_ptr<RecordStore> recordStore() const override { return store; }
  const std::vector<SharingAgreement>& sharingAgreements() const override { return agreements; }
  std::int64_t sharingAgreementsRevision() const override { return agreementsRevision; }
  const std::map<base::UUID, base::UUID>& receivedFrom() const override { return senders; }
  std::shared_ptr<LibrarySharesPass> sharesPass() const override { return pass; }
  base::Observation observeSharing(std::function<void()> changed) override {
    // Keys count up and are not reused, so ending an old observation cannot remove a newer
    // observer.
    const int key = ++observerKeys;
    observers[key] = std::move(changed);
    // Captures the app by plain pointer, so the app must still exist when the observation ends.
    return base::Observation([this, key] { observers.erase(key); });
  }

  // Hands agreements over as the shares pass does: every time a new revision, and observers told.
  void handOver(std::vector<SharingAgreement> list) {
    // The list and its revision are both in place before anyone is told, so an observer that reads
    // them from its callback gets the new ones.
    agreements = std::move(list);
    ++agreementsRevision;
    // Runs over a copy, because an observer may add or end observations while it is called, which
    // could invalidate the loop. One that is ended during the round is still called once from the
    // copy.
    auto now = observers;
    for (auto& [key, observer] : now) observer();
  }

  std::shared_ptr<RecordStore> store;
  std::vector<SharingAgreement> agreements;
  std::int64_t agreementsRevision = 0;
  std::map<base::UUID, base::UUID> senders;
  std::shared_ptr<LibrarySharesPass> pass;
  std::map<int, std::function<void()>> observers;
  int observerKeys = 0;
};

// A shares pass that notes what it was asked and answers when the test says (`answer`), in the
// order asked. A link share writes its pending row into the store, as the pass does.
struct FixtureSharesPass final : LibrarySharesPass {
  struct Asked {
    std::string what;
    base::UUID id;
    std::optional<base::UUID> other;  // the person of a link share, the account of a change
    // Lets a test compare the whole list of requests at once, and with it their order and number.
    bool operator==(const Asked&) const = default;
  };

  void makeLinkShare(const base::UUID& recordID, const base::UUID& personID, bool images, bool asksOngoing,
                     const std::string& site, Answer<SharesResult<MadeLinkShare>> done) override {
    asked.push_back({"makeLinkShare", recordID, personID});
    madeWith.push_back({images, asksOngoing});
    // The references are copied into the callback, since the caller's arguments may be gone by the
    // time the test answers.
    later([this, recordID, personID, site, done = std::move(done)] {
      // Called without an id, so a failure for this action has to be set in fails; failsFor has no
      // effect here. On failure no row is written.
      if (auto refused = outcome("makeLinkShare"); !refused) return done(std::unexpected(refused.error()));
      ShareRow row;
      // A random id, unlike the numbered ones of the helpers, so a test has to take it from the
      // answer or from the store.
      row.id = base::UUID::random();
      row.recordID = recordID;
      row.personID = personID;
      row.key = "k3y";
      row.link = site + "/s/" + row.id.text() + "#k3y";
      row.createdAt = {1'790'000'000'000, 3600};
      // Stored before the answer is given, so a callback that looks up the share finds it.
      store->shares().putShare(row, row.createdAt);
      done(MadeLinkShare{row, *row.link});
    });
  }
  bool offline() const override { return offlineNow; }
  void pass(std::function<void()> done) override {
    asked.push_back({"pass", {}, std::nullopt});
    later([this, done = std::move(done)] {
      // Runs before the caller hears that the pass is done, so a test can put in place here what a
      // pass would have brought.
      if (onPass) onPass();
      done();
    });
  }
  // Only counted: it has no callback and does not appear among the requests.
  void nudge() override { ++nudges; }
  void setSentVia(ShareSentVia via, const base::UUID& shareID, std::function<void()> done) override {
    asked.push_back({"setSentVia", shareID, std::nullopt});
    // Kept beside the requests and in the same order, so the second entry here belongs to the
    // second setSentVia request.
    vias.push_back(via);
    later(std::move(done));
  }
  void withdraw(const base::UUID& shareID, Done done) override { doing("withdraw", shareID, std::nullopt, done); }
  void withdrawKeepingMine(const base::UUID& shareID, Done done) override {
    doing("withdrawKeepingMine", shareID, std::nullopt, done);
  }
  void askEveryMeeting(const base::UUID& accountID, Done done) override {
    doing("askEveryMeeting", accountID, std::nullopt, done);
  }
  void agreeEveryMeeting(const base::UUID& agreementID, Done done) override {
    doing("agreeEveryMeeting", agreementID, std::nullopt, done);
  }
  void putAwayAsk(const base::UUID& agreementID, Done done) override {
    doing("putAwayAsk", agreementID, std::nullopt, done);
  }
  void changeAgreement(const base::UUID& agreementID, const SharingChange& change,
                       const std::optional<base::UUID>& otherAccountID, Done done) override {
    // Holds the change itself, since the noted request has room for the ids alone.
    changes.push_back(change);
    doing("changeAgreement", agreementID, otherAccountID, done);
  }

  // Gives the answers asked for so far, in order; what they ask for meanwhile waits.
  void answer() {
    // Taken out of the queue first, because a callback may ask for more and so add to the queue
    // during the loop. If the answer about share 1 leads to a request about share 2, that one
    // waits for the next call.
    auto now = std::move(waiting);
    // A moved-from vector is valid but not guaranteed to be empty, and a leftover callback would
    // be run twice.
    waiting.clear();
    for (auto& next : now) next();
  }
  // Gives answers until nothing is asked for any more.
  void answerAll() {
    while (!waiting.empty()) answer();
  }
  // What the pass answers an action; success unless the test set a failure for that action, or
  // for one share or account (by id) in `failsFor`.
  SharesDone outcome(const std::string& what, std::optional<base::UUID> id = std::nullopt) const {
    // A failure set for the id comes before one set for the action, so one share can fail in its
    // own way while the action fails differently for the rest.
    if (id && failsFor.contains(*id)) return std::unexpected(failsFor.at(*id));
    if (auto failure = fails.find(what); failure != fails.end()) return std::unexpected(failure->second);
    return {};
  }

  std::shared_ptr<RecordStore> store;
  std::vector<Asked> asked;
  std::vector<std::pair<bool, bool>> madeWith;  // images, asks every meeting
  std::vector<ShareSentVia> vias;
  std::vector<SharingChange> changes;
  std::map<std::string, SharesFailure> fails;
  std::map<base::UUID, SharesFailure> failsFor;
  // May stay empty; the pass then does nothing but answer.
  std::function<void()> onPass;
  bool offlineNow = false;
  int nudges = 0;
  // The callbacks hold the pass by plain pointer, so they must be run while it exists.
  std::vector<std::function<void()>> waiting;

 private:
  void later(std::function<void()> work) { waiting.push_back(std::move(work)); }
  // Notes the request immediately and works out the outcome only when the answer is given. A
  // failure set between the two therefore still applies, and one cleared in between does not.
  void doing(const std::string& what, const base::UUID& id, std::optional<base::UUID> other, const Done& done) {
    asked.push_back({what, id, other});
    later([this, what, id, done] { done(outcome(what, id)); });
  }
};

class LibrarySharingTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The model has to be made before the sharing can be attached to it at the end.
    make();
    auto opening =
        RecordStore::open(root / "record-store.sqlite", base::UUID::random(),
                          std::make_shared<testing::MemoryStoreLog>(), std::make_shared<base::ManualClock>());
    // Stops the setup here if the store did not open, since the next line would throw for any
    // other alternative.
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    store = std::get<RecordStore::Ready>(opening).store;
    // The app gets the store but not the pass, so a test starts signed out.
    sharing->store = store;
    pass->store = store;
    model->sharing().attachSharing(sharing);
  }
  void TearDown() override {
    model.reset();
    store.reset();
    LibraryTest::TearDown();
  }

  std::filesystem::path folder(int n) const { return root / "Recordings" / std::to_string(n); }

  // Writes the row and creates the folder it points to, but does not publish, so the model's
  // snapshot lacks the record until then. The number also sets the start time, so record 2 starts
  // one second after record 1.
  base::UUID addRecord(int n, RecordRow::State state = RecordRow::State::named) {
    std::filesystem::create_directories(folder(n));
    RecordRow row;
    row.id = id(n);
    row.createdAt = moment(0);
    row.updatedAt = moment(0);
    row.deviceID = store->deviceID();
    row.folderPath = folder(n).string();
    row.title = "Meeting " + std::to_string(n);
    row.startedAt = moment(n);
    row.state = state;
    row.detailsUpdatedAt = moment(0);
    // A non-fatal check, because the fatal kind can be used only in functions that return nothing,
    // and this one returns the id.
    EXPECT_EQ(store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      // Passing the error on makes the write end with something other than done, which the check
      // around it reports.
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return true;
    }),
              RecordStore::Outcome::done);
    return row.id;
  }
  // Adding a name twice gives the same person both times, which tests use to reach someone again.
  // If the store fails, the check reports it and an empty id is returned instead of dereferencing
  // nothing.
  base::UUID addPerson(const std::string& name) {
    auto person = store->persons().findOrMakePerson(name, moment(0));
    EXPECT_TRUE(person);
    return person ? person->id : base::UUID{};
  }
  // The person of this computer's user.
  base::UUID addUser(const std::string& name) {
    PersonRow user;
    user.id = base::UUID::random();
    user.createdAt = moment(0);
    user.updatedAt = moment(0);
    user.deviceID = store->deviceID();
    user.name = name;
    user.nameKey = Attendees::key(name);
    user.isUser = true;
    EXPECT_EQ(store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertPerson(db, user); !done) return std::unexpected(done.error());
      return true;
    }),
              RecordStore::Outcome::done);
    return user.id;
  }
  // Ties a person to an account, which is how agreements and senders find their partner. A failed
  // check leaves this helper only; the test itself goes on.
  void pin(const base::UUID& personID, const base::UUID& accountID, std::optional<SharingState> state = std::nullopt,
           std::optional<base::UUID> agreement = std::nullopt) {
    ASSERT_EQ(store->shares().setSharing(PersonSharing{accountID, "pinned-key", moment(1), state, agreement}, personID,
                                         moment(1)),
              RecordStore::Outcome::done);
  }
  // A speaker link gets a fresh random id on each call, so linking a person twice stands for two
  // voices; an attendee link carries none.
  void link(const base::UUID& personID, const base::UUID& recordID, RecordPersonLink::Role role) {
    ASSERT_EQ(
        store->persons().link(
            personID, recordID, role, std::nullopt,
            role == RecordPersonLink::Role::speaker ? std::optional(base::UUID::random()) : std::nullopt, moment(2)),
        RecordStore::Outcome::done);
  }
  void speaks(const base::UUID& personID, const base::UUID& recordID) {
    link(personID, recordID, RecordPersonLink::Role::speaker);
  }
  // The times follow from the creation time: with the default 10, a share is sent at 11 and, if
  // claimed, opened at 12. Withdrawn and deleted shares also get a sent time, as only pending ones
  // go without. The row is returned so that a test can alter it and put it again.
  ShareRow putShare(int n, const base::UUID& recordID, std::optional<base::UUID> personID, ShareKind kind,
                    ShareState state, std::int64_t created = 10) {
    ShareRow row;
    row.id = shareID(n);
    row.recordID = recordID;
    row.personID = personID;
    row.kind = kind;
    row.state = state;
    row.createdAt = moment(created);
    if (state != ShareState::pending) row.sentAt = moment(created + 1);
    if (state == ShareState::claimed) row.claimedAt = moment(created + 2);
    EXPECT_EQ(store->shares().putShare(row, moment(created)), RecordStore::Outcome::done);
    return row;
  }
  // Sets both places that know of a sender: the store's received columns and the app's map. Pass
  // an empty optional as the name for a sender the store cannot name. The share id is the same for
  // each received record.
  void receive(const base::UUID& recordID, const base::UUID& from, ReceivedHow how,
               std::optional<std::string> name = "Sender's own name") {
    ASSERT_EQ(store->shares().setReceived({shareID(900), from, moment(5), how, std::nullopt}, recordID, name),
              RecordStore::Outcome::done);
    sharing->senders[recordID] = from;
  }
  // Publishes the store's snapshot as the application model does after a write.
  void publish() { app->publish(store->snapshot()); }

  // Only builds the value and stores nothing; it reaches the model when the test hands it over.
  // Flags that are not set here keep their defaults.
  static SharingAgreement agreement(int n, const base::UUID& with, SharingState state,
                                    std::optional<SharingAgreement::Actor> askedBy = std::nullopt) {
    SharingAgreement made;
    made.id = agreementID(n);
    made.accountID = with;
    made.state = state;
    made.askedBy = askedBy;
    return made;
  }

  // Signs in: the pass runs from now on.
  void signIn() { sharing->pass = pass; }
  // What the test's own callbacks were given, in order.
  std::function<void(SharesDone)> noted() {
    // The callback holds the fixture by plain pointer and must not outlive the test.
    return [this](SharesDone outcome) { outcomes.push_back(std::move(outcome)); };
  }

  std::shared_ptr<FixtureSharingApp> sharing = std::make_shared<FixtureSharingApp>();
  // Exists before signing in, so a test can set failures on it first and check afterwards that it
  // was asked nothing.
  std::shared_ptr<FixtureSharesPass> pass = std::make_shared<FixtureSharesPass>();
  std::vector<SharesDone> outcomes;
  std::shared_ptr<RecordStore> store;
};

}  // namespace tallowmere::library
