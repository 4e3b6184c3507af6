// Device approval from end to end: two application models on two data folders, one service double
// behind its loopback front, the program's own HTTPS client. The new computer asks, the signed-in
// one's watcher shows a code, the person types it on the new computer, which then holds the
// account key and a session. Also the scripted approving device, wrong codes, not me, cancelling,
// lapsing, a lost proof, and the account's devices.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "testsupport/Eventually.hpp"

namespace appmodeltest {
namespace {

const std::string approvalEmail = "ada@example.org";
const std::string approvalPassword = "correct horse battery";

// Pauses of a tenth of the real ones' length at most, so the roads run in moments.
void approvalRoadsPause(std::chrono::nanoseconds duration, std::stop_token stop) {
  // The mutex and the condition belong to this call alone, so nobody can notify them: the wait
  // ends by the stop token or by its time.
  std::mutex lock;
  std::condition_variable_any wake;
  std::unique_lock held(lock);
  // A pause of five seconds lasts 20 ms here, one of 5 ms keeps its length. The predicate that is
  // always false sends a spurious wake-up back to waiting.
  wake.wait_for(held, stop, std::min<std::chrono::nanoseconds>(duration, std::chrono::milliseconds(20)),
                [] { return false; });
}

// One computer: its own data folder, settings, secrets and main queue, on the shared clock.
struct Computer {
  fs::path root;
  base::ManualMainQueue main;
  std::shared_ptr<MemoryStore> settingsStore = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  std::shared_ptr<CountingFolderAccess> access = std::make_shared<CountingFolderAccess>();
  std::shared_ptr<FolderTrash> trash;
  std::shared_ptr<AppModel> model;

  Computer(const fs::path& folder, const std::shared_ptr<base::ManualClock>& clock,
           const std::shared_ptr<ServiceClient>& client)
      : root(folder), trash(std::make_shared<FolderTrash>(folder / "Trash")) {
    fs::create_directories(root);
    auto env = AppEnvironment::make(root / "data", settingsStore, secrets,
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [clock] { return clock->now(); });
    env.recording.capture = engine;
    // Wraps the same manual clock that the function handed to `make` reads, so one `advance` moves
    // both computers and the service together.
    env.clock = std::make_shared<SystemClock>(clock);
    env.files.folders = access;
    env.files.trash = trash;
    env.account.service = client;
    model = AppModel::make(
        env, main, {std::make_shared<NoTranscriptionQueue>(), std::make_shared<NoEventsSender>(), nullptr, nullptr});
    // Runs what making the model left on the queue before the watcher is stopped and set up anew.
    main.drain();
    // The watcher takes its pace when it starts: restart it with the short pauses.
    model->approvalWatcher().stop();
    account().approval().approvalPause = approvalRoadsPause;
    model->approvalWatcher().longPollSeconds = 1;
    model->approvalWatcher().start();
  }
  ~Computer() {
    // The model goes while its queue and folder still exist; the drain then runs what it left
    // behind, and the folder is removed last.
    model.reset();
    main.drain();
    (void)tallowmere::testsupport::removeOnceQuiet(root);
  }
  AccountModel& account() { return model->account(); }
  ApprovalWatcher& watcher() { return model->approvalWatcher(); }
  std::optional<ApprovalStep> step() { return account().approval().approvalStep(); }
};

class DeviceApprovalRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service tells time by the test's clock, so a request can be made to lapse without
    // waiting.
    service = std::make_shared<FakeService>([this] { return clock->now(); });
    front = std::make_unique<platform::DoubleFront>(service);
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = front->certificateFile();
    // The optional is dereferenced unchecked: the front's address has to be one that `configured`
    // accepts.
    client = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front->address()), "1.4", "140",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
    // A random name keeps test runs on one machine out of each other's folders.
    folder = fs::temp_directory_path() / ("approval-roads-" + ::base::UUID::random().text());
  }
  void TearDown() override {
    // Each computer's environment holds the client too. Were they to go later, the reset of
    // `client` below would give up one owner and leave the connections open.
    newComputer.reset();
    signedIn.reset();
    // The client before the front, whose stop would wait out the keep-alive time (five seconds)
    // of each connection the client still kept open.
    client.reset();
    front.reset();
    std::error_code ignored;
    // The overload with an error code is used so that a file that cannot be removed does not throw
    // out of the teardown.
    fs::remove_all(folder, ignored);
  }

  std::unique_ptr<Computer> computer(const char* name) {
    // Both computers share clock and client and differ in their folder, settings and secrets, so
    // whatever the new one learns of the account has to come through the service.
    return std::make_unique<Computer>(folder / name, clock, client);
  }
  // Drains both computers' main queues until `done` holds.
  void until(const std::function<bool()>& done) {
    // A failed ASSERT leaves just this helper and the test goes on, so callers still have to check
    // what they read afterwards.
    ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
      for (auto* one : {signedIn.get(), newComputer.get()})
        if (one) one->main.drain();
      return done();
    })) << "the two computers never got there";
  }
  AccountOutcome run(const std::function<void(AccountModel::Done)>& start) {
    std::optional<AccountOutcome> got;
    start([&](AccountOutcome outcome) { got = outcome; });
    until([&] { return got.has_value(); });
    // When the wait failed there is no outcome to read; the fallback differs from `done()`, so the
    // caller's comparison fails too instead of reading an empty optional.
    return got.value_or(AccountOutcome::of(AccountOutcome::Case::unreachable));
  }
  // The first computer, signed up with its records open.
  void signUpFirst() {
    signedIn = computer("first");
    // Signing up takes two calls: the first makes the service send a code, the second hands that
    // code back. Each waits for its outcome before the next begins.
    ASSERT_EQ(run([&](auto done) {
                signedIn->account().startSignUp(approvalEmail, approvalPassword, approvalPassword, done);
              }),
              AccountOutcome::done());
    ASSERT_EQ(run([&](auto done) {
                // The code is read straight from the double in place of a mailbox; a missing one
                // goes in as an empty text.
                signedIn->account().completeSignUp(service->account().latestCode(approvalEmail).value_or(""), done);
              }),
              AccountOutcome::done());
    signedIn->account().recoveryKey().confirmRecoveryKeyKept();
    // Requests are shown by the watcher, so a test must not ask before it runs.
    until([&] { return signedIn->watcher().isRunning(); });
  }
  // The new computer asks with the e-mailed code.
  void ask() {
    // A computer made by an earlier `ask` is kept, which lets one test ask several times from the
    // same one.
    if (!newComputer) newComputer = computer("new");
    ASSERT_EQ(
        run([&](auto done) { newComputer->account().approval().startApproval("  " + approvalEmail + "\t", done); }),
        AccountOutcome::done());
    // The address was given with spaces before it and a tab after it; it must be kept without
    // them.
    EXPECT_EQ(newComputer->account().codeEmail(), approvalEmail);
    ASSERT_EQ(run([&](auto done) {
                newComputer->account().approval().requestApproval(
                    service->account().latestCode(approvalEmail).value_or(""), done);
              }),
              AccountOutcome::done());
  }
  // `step()` is empty while no approval is under way, and an empty optional equals no step, so
  // this is then false.
  bool stepIs(ApprovalStep step) { return newComputer->step() == step; }

  // Declared before the service, whose clock function reads it, so it is destroyed after it.
  std::shared_ptr<::base::ManualClock> clock = std::make_shared<::base::ManualClock>();
  std::shared_ptr<FakeService> service;
  std::unique_ptr<platform::DoubleFront> front;
  std::shared_ptr<HttpsServiceClient> client;
  fs::path folder;
  std::unique_ptr<Computer> signedIn;
  std::unique_ptr<Computer> newComputer;
};

TEST_F(DeviceApprovalRoads, TheNewComputerApprovedByTheCodeOnTheSignedInOneHoldsTheAccountKey) {
  signUpFirst();
  ask();
  // The request travels through the service and the watcher picks it up in its own time, so its
  // arrival has to be waited for.
  until([&] { return signedIn->watcher().shown().size() == 1; });
  const auto shown = signedIn->watcher().shown()[0];
  EXPECT_EQ(shown.deviceKind, "linux");
  EXPECT_EQ(shown.phase, ApprovalWatcher::Shown::Phase::waiting);
  ASSERT_TRUE(DeviceApproval::isWellFormed(shown.code));
  // The number counts wrong codes so far. Reaching this step means the new computer is ready for a
  // code, which is why it comes before typing.
  until([&] { return stepIs(ApprovalStep::code(0)); });

  newComputer->account().approval().typeApprovalCode(shown.code);
  until([&] { return stepIs(ApprovalStep::approved()); });
  // Each computer learns of the approval by its own call, in no fixed order, so each gets its own
  // wait.
  until([&] { return signedIn->watcher().shown()[0].phase == ApprovalWatcher::Shown::Phase::approved; });

  ASSERT_TRUE(newComputer->account().accountKey());
  ASSERT_TRUE(newComputer->account().accountKey() && signedIn->account().accountKey());
  // Both sides must hold the very same key: this shows that the key itself crossed over, not
  // merely that a session was opened.
  EXPECT_EQ(*newComputer->account().accountKey(), *signedIn->account().accountKey());
  EXPECT_TRUE(newComputer->account().state().isOpen());
  EXPECT_EQ(newComputer->account().codeEmail(), std::nullopt);
  EXPECT_EQ(newComputer->model->environment().settings.account().approvalsReceived(), 1);
  EXPECT_EQ(signedIn->model->environment().settings.account().approvalsGiven(), 1);

  // The list on the first computer names who approved the new one; signing it out ends its session.
  std::optional<std::optional<std::vector<AccountDevice>>> listed;
  // `listed` has two layers: the outer one fills when the callback runs, the inner one holds the
  // list if there was one. Waiting on the outer layer ends the wait even when loading fails.
  signedIn->account().approval().loadDevices([&](auto devices) { listed = devices; });
  until([&] { return listed.has_value(); });
  ASSERT_TRUE(*listed);
  ASSERT_EQ((*listed)->size(), 2u);
  const auto first = signedIn->account().session()->deviceID;
  const auto joined = newComputer->account().session()->deviceID;
  // Looked up by id, so the test does not depend on the order of the list.
  auto entry = std::ranges::find(**listed, joined, &AccountDevice::id);
  ASSERT_NE(entry, (*listed)->end());
  EXPECT_EQ(entry->approvedBy, first);
  EXPECT_EQ(run([&](auto done) { signedIn->account().approval().signOutDevice(joined, done); }),
            AccountOutcome::done());
  ASSERT_TRUE(signedIn->account().approval().devices());
  // No second load is asked for: signing a device out must itself bring the kept list up to date.
  EXPECT_EQ(signedIn->account().approval().devices()->size(), 1u);
  // The service is asked as well, since a shorter list on the computer would not prove that the
  // session ended.
  EXPECT_EQ(service->account().liveSessions(approvalEmail), 1);

  signedIn->watcher().dismiss(shown.id);
  // Checked without a wait, as dismissing has to take effect at once.
  EXPECT_TRUE(signedIn->watcher().shown().empty());
  newComputer->account().approval().clearApprovalStep();
  EXPECT_EQ(newComputer->step(), std::nullopt);
}

TEST_F(DeviceApprovalRoads, AWrongCodeIsCountedAndTheSameCodeStillServes) {
  signUpFirst();
  ask();
  until([&] { return signedIn->watcher().shown().size() == 1; });
  const auto code = signedIn->watcher().shown()[0].code;
  // The shown code is not known beforehand and could be "123456" itself; then "654321" is typed,
  // so the try is wrong in either case.
  const std::string wrong = code == "123456" ? "654321" : "123456";
  until([&] { return stepIs(ApprovalStep::code(0)); });
  newComputer->account().approval().typeApprovalCode(wrong);
  // Waiting for the count to reach 1 makes sure the wrong code has been judged before the right
  // one is typed.
  until([&] { return stepIs(ApprovalStep::code(1)); });
  EXPECT_EQ(signedIn->watcher().shown()[0].code, code) << "a renewed offer keeps the code shown";
  newComputer->account().approval().typeApprovalCode(code);
  until([&] { return stepIs(ApprovalStep::approved()); });
  ASSERT_TRUE(newComputer->account().accountKey() && signedIn->account().accountKey());
  EXPECT_EQ(*newComputer->account().accountKey(), *signedIn->account().accountKey());
}

TEST_F(DeviceApprovalRoads, NotMeOnTheSignedInComputerEndsTheRequestAsRefused) {
  signUpFirst();
  ask();
  until([&] { return signedIn->watcher().shown().size() == 1; });
  signedIn->watcher().notMe(signedIn->watcher().shown()[0].id);
  until([&] { return stepIs(ApprovalStep::ended(ApprovalEnding::refused)); });
  // The new computer can hear of the refusal before the signed-in one has its own answer back.
  until([&] {
    const auto shown = signedIn->watcher().shown();
    // The loop waits for any phase but waiting, and the exact phase is checked after it, so a
    // wrong ending shows up as a mismatch and not as a timeout.
    return !shown.empty() && shown[0].phase != ApprovalWatcher::Shown::Phase::waiting;
  });
  EXPECT_EQ(signedIn->watcher().shown()[0].phase, ApprovalWatcher::Shown::Phase::refused);
  EXPECT_EQ(service->approvals().noticesSent().size(), 1u);
  // A refused computer must be left without a session, though it had given a valid e-mailed code.
  EXPECT_FALSE(newComputer->account().session());
}

class ScriptedApprovalRoads : public DeviceApprovalRoads {
 protected:
  void SetUp() override {
    // Comes first because it makes the service that the lines below fill.
    DeviceApprovalRoads::SetUp();
    // The account exists only on the double; the script plays its signed-in computer.
    auto challenge = service->account().signUpStart(approvalEmail);
    SignUpRequest request;
    // If the start failed, a default id goes in and the ASSERT on completing reports it, without
    // an empty result being read here.
    request.challengeID = challenge.value_or(::base::UUID{});
    request.code = service->account().latestCode(approvalEmail).value_or("");
    request.accountID = ::base::UUID::random();
    request.signInSecret = ::base::bytesOf("secret");
    request.kdf = KDFParameters::standard();
    request.device = ServiceDevice{::base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt};
    ASSERT_TRUE(service->account().signUpComplete(request));
    service->setScriptedApprover(script);
  }
  AccountKey key = AccountKey::make();
  // Declared after `key`, which its initializer reads. The script approves with this key and
  // expects the code 864200.
  std::shared_ptr<ScriptedApprover> script = std::make_shared<ScriptedApprover>(key, "864200");
};

TEST_F(ScriptedApprovalRoads, TheScriptedComputerApprovesTheRightCode) {
  ask();
  until([&] { return stepIs(ApprovalStep::code(0)); });
  newComputer->account().approval().typeApprovalCode("12345");
  // Six characters, but the first is a space: the length alone must not be enough.
  newComputer->account().approval().typeApprovalCode(" 86420");
  // Checked right after typing, without draining a queue: a malformed code must not change the
  // step or count as a try.
  EXPECT_EQ(newComputer->step(), ApprovalStep::code(0)) << "not six ASCII digits: nothing happens";
  newComputer->account().approval().typeApprovalCode("864200");
  until([&] { return stepIs(ApprovalStep::approved()); });
  ASSERT_TRUE(newComputer->account().accountKey());
  EXPECT_EQ(*newComputer->account().accountKey(), key);
}

TEST_F(ScriptedApprovalRoads, ThreeWrongCodesEndIt) {
  ask();
  for (std::int64_t wrong = 0; wrong < 3; ++wrong) {
    // The turns wait for counts 0, 1 and 2 before typing, so each wrong code answers an offer of
    // its own and exactly three are judged.
    until([&] { return stepIs(ApprovalStep::code(wrong)); });
    newComputer->account().approval().typeApprovalCode("000011");
  }
  until([&] { return stepIs(ApprovalStep::ended(ApprovalEnding::wrongCodes)); });
  EXPECT_EQ(ApprovalStep::triesLeft(1), 2);
  // Of three tries one wrong leaves 2; five wrong give 0 and not a negative number.
  EXPECT_EQ(ApprovalStep::triesLeft(5), 0);
}

TEST_F(ScriptedApprovalRoads, ARefusingScriptCancellingAndLapsingEndTheRequest) {
  // One computer goes through three endings in a row, which also shows that a new request can
  // follow an ended or a cancelled one.
  script->setRefuses(true);
  ask();
  until([&] { return stepIs(ApprovalStep::ended(ApprovalEnding::refused)); });

  script->setRefuses(false);
  // Without a script nobody answers, so the request stays at waiting long enough to be cancelled
  // and, further down, to lapse.
  service->setScriptedApprover(nullptr);
  ask();
  until([&] { return stepIs(ApprovalStep::waiting()); });
  bool cancelled = false;
  newComputer->account().approval().cancelApproval([&] { cancelled = true; });
  until([&] { return cancelled; });
  // Cancelling leaves no step at all, unlike a refusal or a lapse, which leave an ended one to be
  // shown.
  EXPECT_EQ(newComputer->step(), std::nullopt);
  EXPECT_EQ(newComputer->account().codeEmail(), std::nullopt);
  const auto log = service->requests();
  ASSERT_FALSE(log.empty());
  // Read after the cancel callback has run; the service must have been told, and the withdrawal
  // must be the last request it logged.
  EXPECT_EQ(log.back().method, "DELETE");
  EXPECT_EQ(::base::textOf(log.back().body), R"({"reason":"cancelled"})");

  ask();
  until([&] { return stepIs(ApprovalStep::waiting()); });
  // Moved by exactly the lifetime and no further, so the request must count as lapsed at the very
  // moment its time is up.
  clock->advance(std::chrono::seconds(FakeService::approvalSeconds));
  until([&] { return stepIs(ApprovalStep::ended(ApprovalEnding::expired)); });
}

// A proof whose post never reached the service is sent again while the same offer stands; the
// person does not wait for the request to lapse.
TEST_F(ScriptedApprovalRoads, AProofLostOnTheWayIsPostedAgain) {
  ask();
  until([&] { return stepIs(ApprovalStep::code(0)); });
  // Set once the code step is reached, so that the posts made by `ask` cannot use up the single
  // failure meant for the proof.
  service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.failsNextRequest = DoubleFault{{"POST", "/v1/approvals/"}, 503, "service.unavailable", std::nullopt};
  });
  newComputer->account().approval().typeApprovalCode("864200");
  until([&] { return stepIs(ApprovalStep::approved()); });
  int proofs = 0;
  // The failed post is in the service's log too, so one lost and one delivered proof make two.
  for (const auto& request : service->requests())
    if (request.path.ends_with("/prove")) ++proofs;
  EXPECT_EQ(proofs, 2) << "the lost one and the one that arrived";
  ASSERT_TRUE(newComputer->account().accountKey());
  EXPECT_EQ(*newComputer->account().accountKey(), key);
}

}  // namespace
}  // namespace appmodeltest
