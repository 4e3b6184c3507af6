// The service double answers the same through its loopback front, over the program's own HTTPS
// client and libcurl, as it does in process; and what it logs of each request is the client's own
// body, byte for byte the canonical form of what the body says.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "base/Clock.hpp"
#include "base/EnumText.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ReportsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/tests/FrontFixture.hpp"

namespace tallowmere::testing {
namespace {

using platform::CurlServiceTransport;
using platform::DoubleFront;

// Passes straight on to frontLine, so an outcome is worded here as in the other front tests: "ok"
// and the described value, or the status, code and any wait, as in "429 events.slow after 30".
template <typename T, typename Describe>
std::string conformanceLine(const std::expected<T, ServiceError>& result, Describe describe) {
  return frontLine(result, describe);
}

std::string conformanceDone(const ServiceDone& result) { return frontDone(result); }

// One double on a clock of the test's, reached in process or through its front.
struct Reached {
  // Declared before the service, whose time function reads it: members are destroyed in reverse
  // order, so the clock outlives the service.
  base::ManualClock clock;
  // The function holds this object's address, so a Reached must stay where it was made.
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([this] { return clock.now(); });
  // Both this and the client below stay null when the service is reached in process.
  std::unique_ptr<DoubleFront> front;
  std::unique_ptr<HttpsServiceClient> https;

  // The front has to be up first, since the client is built from its address and its certificate
  // file.
  explicit Reached(bool throughFront) {
    if (!throughFront) return;
    front = std::make_unique<DoubleFront>(service);
    CurlServiceTransport::Settings settings;
    // The client checks the front's certificate like any other server's, so it must be told to
    // accept the authority in this file or no connection would be made.
    settings.certificateAuthorities = front->certificateFile();
    https = std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(front->address()), "1.0", "1",
                                                 std::make_shared<CurlServiceTransport>(settings));
  }
  // The cast gives both branches one type; the two classes are different and the conditional would
  // not compile without it. The service member stays open to the test either way, for codes and
  // knobs.
  ServiceClient& client() { return https ? static_cast<ServiceClient&>(*https) : *service; }
};

// The first ID is the device ID, which comes back in every session line; a fixed value keeps those
// lines equal between the runs.
const ServiceDevice conformanceLaptop{*base::UUID::fromText("11111111-2222-4333-8444-555555555555"), "linux",
                                      *base::UUID::fromText("21111111-2222-4333-8444-555555555555"), std::nullopt,
                                      "Framework 13"};

// Builds a copy from its name alone, so the same name gives an equal copy at any time. The "keys"
// step relies on this to compare what the service returns with a freshly built "password copy".
// The bytes are plain text, as nothing here opens them.
KeyCopy conformanceCopy(const std::string& name) {
  return KeyCopy{base::bytesOf(name), base::bytesOf("nonce " + name), KDFParameters::standard(),
                 base::bytesOf("salt " + name)};
}

// Derives everything from the secret: "second secret" gets the salt "salt of second secret" and
// the copy "copy under second secret". Later steps prove or sign in with the secret's bare bytes.
NewPassword conformancePassword(const std::string& secret) {
  return NewPassword{base::bytesOf(secret), base::bytesOf("salt of " + secret), KDFParameters::standard(),
                     conformanceCopy("copy under " + secret)};
}

// Every account road the double serves, in one run; each step's outcome as a line of text with the
// facts that do not depend on random tokens.
std::vector<std::string> conformanceRun(Reached& reached) {
  // The steps under test go through the client; the service is used directly only for what no
  // client call offers, the latest code and the knobs.
  ServiceClient& client = reached.client();
  FakeService& service = *reached.service;
  const std::string email = "ada@example.com";
  std::vector<std::string> lines;
  auto note = [&](const std::string& step, std::string line) { lines.push_back(step + ": " + std::move(line)); };
  // Looks the code up when called, so it must come after the start that sends it. With no code it
  // gives an empty string.
  auto code = [&] { return service.account().latestCode(email).value_or(""); };
  // Leaves both tokens out because they are random; expiry and device must match between the runs.
  auto sessionText = [&](const ServiceSession& session) {
    return "expires " + Wire::momentText(session.accessExpiresAt) + " device " + Wire::idText(session.deviceID);
  };

  // Started with capitals, while the code is looked up under the lower-case address: both must
  // lead to the same sign-up.
  auto challenge = client.account().signUpStart("Ada@Example.com");
  note("sign-up start", conformanceLine(challenge, [](auto&) { return std::string(); }));
  // The run's only resend, so the test of logged bodies also depends on it to meet that route.
  note("resend of an unknown challenge",
       conformanceLine(client.account().signUpResend(*base::UUID::fromText("00000000-0000-4000-8000-000000000000")),
                       [](auto&) { return std::string(); }));
  SignUpRequest request;
  // A failed start leaves a blank challenge, and the completion below then records a refusal
  // instead of crashing the run.
  request.challengeID = challenge.value_or(base::UUID{});
  request.code = code();
  request.accountID = *base::UUID::fromText("a0000000-0000-4000-8000-00000000000a");
  request.passwordSalt = base::bytesOf("sixteen byte salt");
  request.kdf = KDFParameters::standard();
  request.signInSecret = base::bytesOf("first secret");
  request.passwordCopy = conformanceCopy("password copy");
  request.recoveryCopy = conformanceCopy("recovery copy");
  request.recoverySecret = base::bytesOf("recovery secret");
  request.publicKey = base::bytesOf("public key");
  request.privateKeyCopy = SealedBytes{base::bytesOf("private"), base::bytesOf("nonce")};
  request.device = conformanceLaptop;
  auto session = client.account().signUpComplete(request);
  note("sign-up complete", conformanceLine(session, sessionText));
  // The address is taken by now, which the pinned line fixes as 409 account.email_taken.
  note("sign-up again", conformanceLine(client.account().signUpStart(email), [](auto&) { return std::string(); }));

  // Writes the salt in full. For an address with no account this means the decoy salt must come
  // out the same in both runs, so it cannot be drawn at random on each call.
  auto params = [](const SignInParameters& p) { return Wire::base64url(p.salt) + " " + p.kdf.algorithm; };
  note("parameters", conformanceLine(client.account().signInParameters("ADA@example.com"), params));
  note("decoy parameters", conformanceLine(client.account().signInParameters("nobody@example.com"), params));
  note("wrong secret", conformanceLine(client.account().signIn(email, base::bytesOf("wrong"), conformanceLaptop),
                                       [](auto&) { return std::string(); }));
  auto signedIn = client.account().signIn("Ada@example.com", base::bytesOf("first secret"), conformanceLaptop);
  note("sign-in", conformanceLine(signedIn, [&](const SignedIn& in) {
         return in.email + " " + Wire::idText(in.accountID) + " stale " + std::to_string(in.passwordCopyStale) + " " +
                sessionText(in.session);
       }));
  const std::string token = signedIn ? signedIn->session.accessToken : "";
  // Moves time on so that the refresh happens at another moment than the sign-in. Both runs make
  // the same move, which keeps all later moments equal.
  reached.clock.advance(std::chrono::seconds(100));
  auto renewed = client.account().refresh(signedIn ? signedIn->session.refreshToken : "");
  note("refresh", conformanceLine(renewed, sessionText));
  // The same refresh token a second time is refused with 401, while the access token from the
  // first renewal goes on working in the steps below.
  note("refresh again",
       conformanceLine(client.account().refresh(signedIn ? signedIn->session.refreshToken : ""), sessionText));
  const std::string access = renewed ? renewed->accessToken : "";

  // The copy and the public key are compared here and written as one digit, so a change to either
  // on its way through the front turns "same 1" into "same 0".
  note("keys", conformanceLine(client.account().keys(access), [](const ServiceKeys& keys) {
         std::string kinds;
         for (auto kind : keys.kinds()) kinds += std::string(base::toText(kind)) + ",";
         return kinds + " " + Wire::momentText(*keys.recoveryKeyMadeAt) + " same " +
                std::to_string(keys.passwordCopy == conformanceCopy("password copy") &&
                               keys.publicKey == base::bytesOf("public key"));
       }));
  note("old token", conformanceLine(client.account().keys(token), [](auto&) { return std::string(); }));
  const SealedBytes keyCopy{base::bytesOf("recovery key sealed"), base::bytesOf("n")};
  note("store recovery-key copy", conformanceDone(client.account().storeRecoveryKeyCopy(access, keyCopy)));
  // A stored copy is not overwritten: the second call gets 409 keys.copy_exists. A new one comes
  // in only with a new recovery key, as in the next step.
  note("store it again", conformanceDone(client.account().storeRecoveryKeyCopy(access, keyCopy)));
  // From here on "second recovery" is the secret that opens a recovery, and the step below uses
  // it.
  note("replace recovery key",
       conformanceLine(client.account().replaceRecoveryKey(
                           access, NewRecoveryKey{base::bytesOf("second recovery"),
                                                  conformanceCopy("second recovery copy"), keyCopy}),
                       [](const ServiceMoment& at) { return Wire::momentText(at); }));
  note("prove wrong", conformanceDone(client.account().proveCurrentPassword(access, base::bytesOf("wrong"))));
  note("prove", conformanceDone(client.account().proveCurrentPassword(access, base::bytesOf("first secret"))));
  // The empty argument is the recovery token and the last one the current secret: this change is
  // proved by the old password, not by a recovery.
  note("replace password",
       conformanceDone(client.account().replacePassword(access, conformancePassword("second secret"), std::nullopt,
                                                        base::bytesOf("first secret"))));
  // Opens with the secret set two changes ago, so it also shows that the password change left the
  // recovery key alone. The token is random and only its length is noted.
  auto opened = client.account().recoveryOpen(email, base::bytesOf("second recovery"));
  note("recovery open", conformanceLine(opened, [](const RecoveryOpened& o) {
         return Wire::base64url(o.recoveryCopy.ciphertext) + " " + std::to_string(o.recoveryToken.size());
       }));
  // Spends the recovery token to set a third password and open a session. That session is kept to
  // the end, where it deletes the account.
  auto recovered = client.account().recoveryComplete(opened ? opened->recoveryToken : "",
                                                     conformancePassword("third secret"), conformanceLaptop);
  note("recovery complete", conformanceLine(recovered, sessionText));
  const std::string afterRecovery = recovered ? recovered->accessToken : "";

  // Fixed only now, so the sign-up above ran on a code the service made up. From here "135790" is
  // right and "000000" is wrong.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "135790"; });
  auto reset = client.account().passwordResetStart(email);
  note("reset start", conformanceLine(reset, [](auto&) { return std::string(); }));
  // The wrong code must leave the challenge usable, since the next step completes the same reset
  // with the right one.
  note("reset wrong code", conformanceDone(client.account().passwordResetComplete(
                               reset.value_or(base::UUID{}), "000000", base::bytesOf("fourth secret"),
                               base::bytesOf("reset salt"), KDFParameters::standard())));
  note("reset", conformanceDone(client.account().passwordResetComplete(
                    reset.value_or(base::UUID{}), "135790", base::bytesOf("fourth secret"), base::bytesOf("reset salt"),
                    KDFParameters::standard())));
  // The reset sent a new sign-in secret but no copy of the account key, so the copy on the service
  // is still under the older password. Signing in works, yet this session is held back from what
  // needs the key.
  auto locked = client.account().signIn(email, base::bytesOf("fourth secret"), conformanceLaptop);
  note("locked sign-in",
       conformanceLine(locked, [](const SignedIn& in) { return "stale " + std::to_string(in.passwordCopyStale); }));
  const std::string lockedToken = locked ? locked->session.accessToken : "";
  // Notes whether a copy was given and whether it is marked stale, not its content, as a locked
  // session may get none.
  note("withheld keys", conformanceLine(client.account().keys(lockedToken), [](const ServiceKeys& keys) {
         return "copy " + std::to_string(keys.passwordCopy.has_value()) + " stale " +
                std::to_string(keys.passwordCopyStale);
       }));
  // The secret is the right one, and the answer is still 403 keys.records_locked: the lock left by
  // the reset decides, not the password.
  note("locked proof",
       conformanceDone(client.account().proveCurrentPassword(lockedToken, base::bytesOf("fourth secret"))));
  // Asks with the session the recovery opened before the reset, to set beside the answers the
  // locked session gets.
  note("open session's recovery-key copy",
       conformanceDone(client.account().storeRecoveryKeyCopy(afterRecovery, keyCopy)));

  // Sent by the locked session. The next step reads the setting back, so that the stored value is
  // compared and not just the answer to the change.
  note("usage off", conformanceLine(client.intake().setUsageReporting(lockedToken, false),
                                    [](bool on) { return std::to_string(on); }));
  note("usage",
       conformanceLine(client.intake().usageReporting(lockedToken), [](bool on) { return std::to_string(on); }));
  const auto eventID = *base::UUID::fromText("E0000000-0000-4000-8000-00000000000E");
  const auto offID = *base::UUID::fromText("F0000000-0000-4000-8000-00000000000F");
  // The second event is the notice that reporting was turned off, sent after the setting went off,
  // so the count of accepted events shows how the service treats each kind then.
  EventBatch batch{reached.clock.now(),
                   {marlowgate::JSONObject{{"eventID", eventID.text()}, {"name", "app_launched"}},
                    marlowgate::JSONObject{{"eventID", offID.text()}, {"name", "usage_reporting_turned_off"}}}};
  // An answer that says nothing about usage is written as 1, the same as one that says on.
  note("events", conformanceLine(client.intake().sendEvents(lockedToken, batch), [](const EventsAnswer& answer) {
         return std::to_string(answer.accepted.size()) + " accepted, usage " +
                std::to_string(answer.usageReporting.value_or(true));
       }));
  // Scripts a refusal that the next batch meets: status 429, the code events.slow and a wait of
  // 30, pinned as "429 events.slow after 30". That batch goes without a session.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.eventsScript = EventsRefuse{429, "events.slow", 30}; });
  note("events refused",
       conformanceLine(client.intake().sendEvents(std::nullopt, batch), [](auto&) { return std::string(); }));
  CrashReport report;
  report.reportID = *base::UUID::fromText("C0000000-0000-4000-8000-00000000000C");
  // Only a filler value. The install ID keeps it when the report ID changes below.
  report.installID = report.reportID;
  report.appVersion = "1.0";
  report.build = 1;
  report.channel = "release";
  report.osVersion = "Debian 12";
  report.platform = "linux";
  // Here a missing usage setting is written as "none", so it can be told from both on and off.
  auto diagnostics = [](const DiagnosticsAnswer& answer) {
    return "stored " + std::to_string(answer.stored) + " usage " +
           (answer.usageReporting ? std::to_string(*answer.usageReporting) : "none");
  };
  note("diagnostics", conformanceLine(client.intake().postDiagnostics(report, std::nullopt), diagnostics));
  // Sends the very same report ID again, to compare how a repeat is answered.
  note("diagnostics again", conformanceLine(client.intake().postDiagnostics(report, std::nullopt), diagnostics));
  report.terminationReason = "at /home/ada";
  // A new ID, so that the 400 pinned for this report comes from the path in its termination reason
  // and not from its being a repeat.
  report.reportID = *base::UUID::fromText("D0000000-0000-4000-8000-00000000000D");
  note("diagnostics with a path", conformanceLine(client.intake().postDiagnostics(report, std::nullopt), diagnostics));

  // The answer is one of three kinds. The envelope is tried first, then "not modified"; what is
  // left is "not published".
  auto configuration = [](const ConfigurationAnswer& answer) {
    if (const auto* envelope = std::get_if<ConfigurationEnvelope>(&answer)) return base::textOf(envelope->body);
    return std::string(std::holds_alternative<ConfigurationNotModified>(answer) ? "not modified" : "not published");
  };
  note("no configuration", conformanceLine(client.configuration(std::nullopt), configuration));
  service.changeKnobs([](DoubleKnobs& knobs) {
    knobs.servedConfiguration = ServedConfiguration{base::bytesOf("{\"signed\":true}"), "v7"};
  });
  // The service now serves "v7". A client that holds "v6" gets the body; one that holds "v7" is
  // told "not modified".
  note("configuration", conformanceLine(client.configuration("v6"), configuration));
  note("configuration held", conformanceLine(client.configuration("v7"), configuration));

  // Five failures in a row, their answers dropped, set up the next step: there even the right
  // secret is refused, with 429 and a wait of 2. The clock stands still meanwhile, so the wait is
  // the same in both runs.
  for (int failure = 0; failure < 5; ++failure)
    (void)client.account().signIn(email, base::bytesOf("wrong"), conformanceLaptop);
  note("waiting", conformanceLine(client.account().signIn(email, base::bytesOf("fourth secret"), conformanceLaptop),
                                  [](auto&) { return std::string(); }));
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  note("outage", conformanceLine(client.account().signInParameters(email), params));
  // Must be switched back before the last steps, which need the service to answer.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = false; });
  // Ends the locked session only; the one from the recovery is still needed for the deletion.
  note("sign out", conformanceDone(client.account().signOut(lockedToken)));
  // Takes the secret the reset set, though this session was opened under the third password. It
  // comes last because the account's sessions end with it, as the 401 after it shows.
  note("delete", conformanceDone(client.account().deleteAccount(
                     afterRecovery, base::bytesOf("fourth secret"),
                     {{*base::UUID::fromText("b0000000-0000-4000-8000-00000000000b"), base::Bytes(32, 9)}},
                     std::string("2026-01-01T00:00:00.000Z"))));
  note("after deletion", conformanceLine(client.account().keys(afterRecovery), [](auto&) { return std::string(); }));
  return lines;
}

// Each run gets its own clock and service, so nothing carries over from one to the other.
TEST(DoubleConformance, TheFrontAnswersAsTheDoubleDoesInProcess) {
  Reached inProcess(false);
  Reached throughFront(true);
  const auto expected = conformanceRun(inProcess);
  const auto served = conformanceRun(throughFront);
  // Has to end the test on a mismatch, as the loop indexes both lists by the length of the first.
  ASSERT_EQ(served.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(served[i], expected[i]);
  // A few lines pinned, so that both runs agreeing on a fault would still show.
  const std::set<std::string> pinned(expected.begin(), expected.end());
  // Each text must match a whole line, step name included. Looking in the in-process lines is
  // enough, because the served ones were just compared with them.
  for (const auto* line : {"sign-up again: 409 account.email_taken", "refresh again: 401 account.session_expired",
                           "store it again: 409 keys.copy_exists", "locked proof: 403 keys.records_locked",
                           "events refused: 429 events.slow after 30", "waiting: 429 account.sign_in_refused after 2",
                           "outage: unreachable", "after deletion: 401 account.session_expired",
                           "configuration held: ok not modified", "diagnostics with a path: 400 diagnostics.invalid"})
    EXPECT_TRUE(pinned.contains(line)) << line;

  // The same requests reached the double, in the same order.
  const auto inProcessLog = inProcess.service->requests();
  const auto servedLog = throughFront.service->requests();
  ASSERT_EQ(servedLog.size(), inProcessLog.size());
  // Only method and path are compared, since bodies carry tokens that differ between runs; the
  // next test deals with the bodies.
  for (std::size_t i = 0; i < servedLog.size(); ++i) {
    EXPECT_EQ(servedLog[i].method, inProcessLog[i].method) << i;
    EXPECT_EQ(servedLog[i].path, inProcessLog[i].path) << i;
  }
}

// Each body the front logged, read back and written again by the client's own writers, gives the
// very bytes the client sent: nothing is lost or added on the way in, and the log is canonical.
TEST(DoubleConformance, EveryLoggedBodyIsTheClientsCanonicalBody) {
  Reached throughFront(true);
  (void)conformanceRun(throughFront);
  using Canonical = std::function<std::optional<marlowgate::JSONObject>(base::ByteView)>;
  // Chains a service reader and a client writer. They are captured by value because the function
  // is kept in the table after this call returns. An unreadable body gives nullopt.
  auto via = [](auto read, auto write) -> Canonical {
    return [=](base::ByteView body) -> std::optional<marlowgate::JSONObject> {
      auto value = read(body);
      if (!value) return std::nullopt;
      return write(*value);
    };
  };
  // Keyed by whole path, as none of these paths holds an ID. Where a writer takes separate values,
  // a lambda spreads out what was read. If the diagnostics writer fails it yields an empty object,
  // which then differs from the logged bytes and fails the comparison.
  const std::map<std::string, Canonical> canonical{
      {"/v1/sign-up/start", via(RulesWire::emailOf, Wire::email)},
      {"/v1/sign-up/resend", via(RulesWire::challengeOf, Wire::challenge)},
      {"/v1/sign-up/complete", via(RulesWire::signUpCompleteOf, Wire::signUpComplete)},
      {"/v1/sign-in/params", via(RulesWire::emailOf, Wire::email)},
      {"/v1/sessions",
       via(RulesWire::signInOf, [](const auto& in) { return Wire::signIn(in.email, in.signInSecret, in.device); })},
      {"/v1/sessions/refresh", via(RulesWire::refreshOf, Wire::refresh)},
      {"/v1/keys/recovery-key-copy", via(RulesWire::keysRecoveryKeyCopyOf, Wire::keysRecoveryKeyCopy)},
      {"/v1/keys/recovery", via(RulesWire::keysRecoveryOf, Wire::keysRecovery)},
      {"/v1/account/password-proof", via(RulesWire::passwordProofOf, Wire::passwordProof)},
      {"/v1/keys/password",
       via(RulesWire::keysPasswordOf,
           [](const auto& in) { return Wire::keysPassword(in.password, in.recoveryToken, in.currentSignInSecret); })},
      {"/v1/recovery/open",
       via(RulesWire::recoveryOpenOf, [](const auto& in) { return Wire::recoveryOpen(in.email, in.recoverySecret); })},
      {"/v1/recovery/complete",
       via(RulesWire::recoveryCompleteOf,
           [](const auto& in) { return Wire::recoveryComplete(in.recoveryToken, in.password, in.device); })},
      {"/v1/password-reset/start", via(RulesWire::emailOf, Wire::email)},
      {"/v1/password-reset/complete", via(RulesWire::resetCompleteOf,
                                          [](const auto& in) {
                                            return Wire::resetComplete(in.challengeID, in.code, in.signInSecret,
                                                                       in.salt, in.kdf);
                                          })},
      {"/v1/account/settings", via(RulesWire::accountSettingsOf, Wire::accountSettings)},
      {"/v1/events", via(RulesWire::eventsOf, Wire::eventsBody)},
      {"/v1/diagnostics",
       via(RulesWire::diagnosticsOf,
           [](const CrashReport& report) { return Wire::diagnosticsBody(report).value_or(marlowgate::JSONObject{}); })},
      {"/v1/account/delete",
       via(RulesWire::accountDeleteOf,
           [](const auto& in) { return Wire::accountDelete(in.currentSignInSecret, in.accountSeals, in.sealedAt); })},
  };
  std::set<std::string> seen;
  for (const auto& request : throughFront.service->requests()) {
    // An empty body is right only for a GET or DELETE, so a POST whose body got lost on the way
    // fails here instead of being skipped.
    if (request.body.empty()) {
      EXPECT_TRUE(request.method == "GET" || request.method == "DELETE") << request.path;
      continue;
    }
    auto route = canonical.find(request.path);
    // A body on a path with no entry fails the test, so a step added to the run with a new route
    // needs a reader and writer in the table.
    ASSERT_NE(route, canonical.end()) << request.path;
    auto again = route->second(request.body);
    ASSERT_TRUE(again) << request.path;
    // Compares bytes, not values, so a change in member order or spacing fails as well.
    EXPECT_EQ(base::textOf(*Wire::encode(*again)), base::textOf(request.body)) << request.path;
    seen.insert(request.path);
  }
  // Each entry must have been met, so dropping a step that is the only one to use its route fails
  // here.
  EXPECT_EQ(seen.size(), canonical.size());
}

// A sign-up whose copies of the account key do not read is refused before any account is made: a
// copy is never kept without the salt its password is stretched with, which no computer could
// open again.
TEST(DoubleConformance, ASignUpWhoseKeyCopyDoesNotReadIsRefusedAndMakesNoAccount) {
  // Names the one member to spoil by its place in the sign-up body: "password" and "salt" stand
  // for keyCopies, then password, then salt.
  struct Case {
    const char* name;
    const char* copy;    // in "keyCopies"
    const char* member;  // of that copy
  };
  for (const auto& c : std::vector<Case>{{"a password copy's salt that is not base64url", "password", "salt"},
                                         {"a recovery copy's salt that is not base64url", "recovery", "salt"},
                                         {"a password copy's nonce that is not base64url", "password", "nonce"}}) {
    // A new service for each case, so the same address can sign up every time and no earlier case
    // can have left an account behind.
    Reached reached(true);
    const std::string email = "ada@example.com";
    SignUpRequest request;
    // The challenge and code are taken from the service directly; only the completion, the step
    // under test, goes through the front.
    request.challengeID = reached.service->account().signUpStart(email).value_or(base::UUID{});
    request.code = reached.service->account().latestCode(email).value_or("");
    request.accountID = *base::UUID::fromText("a0000000-0000-4000-8000-00000000000a");
    request.passwordSalt = base::bytesOf("sixteen byte salt");
    request.kdf = KDFParameters::standard();
    request.signInSecret = base::bytesOf("first secret");
    request.passwordCopy = conformanceCopy("password copy");
    request.recoveryCopy = conformanceCopy("recovery copy");
    request.recoverySecret = base::bytesOf("recovery secret");
    request.publicKey = base::bytesOf("public key");
    request.privateKeyCopy = SealedBytes{base::bytesOf("private"), base::bytesOf("nonce")};
    request.device = conformanceLaptop;
    // Starts from a complete, valid body and spoils one member, so the refusal can only come from
    // that one. The text put in holds a space and an exclamation mark, neither of which base64url
    // allows. The client's own writer encodes real bytes and could not produce it.
    auto body = Wire::signUpComplete(request);
    (*body.at("keyCopies").object()->at(c.copy).object())[c.member] = "not base64!";
    const auto bytes = Wire::encode(body);
    ASSERT_TRUE(bytes) << c.name;
    CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = reached.front->certificateFile();
    // Sent by the transport itself because the body was altered by hand. The path has no leading
    // slash, so the front's address must end with one.
    auto answer = CurlServiceTransport(settings).perform(
        {"POST", reached.front->address() + "v1/sign-up/complete", {{"Content-Type", "application/json"}}, *bytes});
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, 400) << c.name;
    // Signs in with the very secret the refused request carried: had an account been made in spite
    // of the 400, this would succeed.
    EXPECT_FALSE(reached.client().account().signIn(email, base::bytesOf("first secret"), conformanceLaptop))
        << c.name << ": no account was made";
  }
}

}  // namespace
}  // namespace tallowmere::testing
