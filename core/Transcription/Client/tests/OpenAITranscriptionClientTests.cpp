/*
 * Checks the client's retry rules, credentials, allowance reports, upload progress and log entries
 * through its public `transcribe`. Most of the rules sit in one table: each row scripts the
 * answers and states the failure, the counts and the exact waits that must follow. The other tests
 * change a fixture before or during a request and look at what the transport received or the log
 * kept. Each case builds its own fixture, so no script, token or recorded line carries over.
 */
#include <gtest/gtest.h>

#include "core/Transcription/Client/tests/ClientFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;
using Kind = ClientFailure::Kind;
using Route = ClientFixture::Route;

// The smallest answer used here that still parses as a reply; an empty body would end as badReply.
const std::string noSegments = R"({"segments": []})";
// The name is in lower case while the client asks for "Retry-After", so the rows that use it also
// show that the lookup ignores case.
const std::map<std::string, std::string> busyFor7{{"retry-after", "7"}};
const std::string busy = R"({"code": "transcription.busy"})";

// Builds the text shown when a case fails, with the kind as its position in the enum: "failure 1
// attempts 3 resent 0" is unreachable. Relies on `failure` being set whenever `reply` is not.
std::string describe(const ClientOutcome& o) {
  std::string text = o.reply ? "reply" : "failure " + std::to_string(int(o.failure->kind));
  return text + " attempts " + std::to_string(o.attempts) + " resent " + std::to_string(o.resent);
}

// Runs the table below against both routes. A change to a limit, a delay or the order of the tests
// in `judge` shows up here as a different count or list of waits.
TEST(TranscriptionClient, RepeatsResendsAndBusyWaitsFollowTheirRules) {
  struct Case {
    const char* name;
    Route route;
    std::vector<TransportOutcome> script;
    std::optional<ClientFailure> failure;  // none: a reply
    // Attempts and not requests: a renewed sign-in sends twice within one attempt, so "the sign-in
    // refused twice" uses up two answers and still expects 1.
    int attempts;
    int resent;
    // One entry per wait, so an outcome after n attempts has n - 1 of them. A wait of 0 is listed
    // as well, because the sleeper is called for it.
    std::vector<double> sleeps;
  };
  const auto failed = [](Kind kind) { return std::optional<ClientFailure>(ClientFailure::of(kind)); };
  const auto rejected = [](int status) { return std::optional<ClientFailure>(ClientFailure::rejected(status)); };
  // In the busy row, requests 1 to 3 wait 7 seconds each. Request 4 has no busy wait left and
  // counts as 4 - 3 = 1, so 5 seconds follow; request 5 counts as 2 and 10 follow; request 6
  // counts as 3 and ends the part. In the row with a lost body, a lost answer and a server error,
  // the first is an ordinary repeat, the second uses the single resend, and the 500 meets the
  // limit of 3, which gives one resend and waits of 5 and 10.
  const std::vector<Case> cases{
      {"a success answer", Route::direct, {reply(200, noSegments)}, std::nullopt, 1, 0, {}},
      {"a success answer that does not read", Route::direct, {reply(200, "<html>")}, failed(Kind::badReply), 1, 0, {}},
      {"three server errors",
       Route::direct,
       {reply(500), reply(502), reply(500)},
       failed(Kind::unreachable),
       3,
       0,
       {5, 10}},
      {"a rate limit, then an answer", Route::direct, {reply(429), reply(200, noSegments)}, std::nullopt, 2, 0, {5}},
      {"two gateway time-outs: one resend", Route::direct, {reply(504), reply(504)}, failed(Kind::timedOut), 2, 1, {5}},
      {"a request time-out, then an answer",
       Route::direct,
       {reply(408), reply(200, noSegments)},
       std::nullopt,
       2,
       1,
       {5}},
      {"a time-out after upload counts among the attempts",
       Route::direct,
       {timedOutAfterUpload(), reply(500), reply(500)},
       failed(Kind::unreachable),
       3,
       1,
       {5, 10}},
      {"a time-out after upload twice",
       Route::direct,
       {timedOutAfterUpload(), timedOutAfterUpload()},
       failed(Kind::timedOut),
       2,
       1,
       {5}},
      {"three calls that never sent the body",
       Route::direct,
       {noReply(false), noReply(false), noReply(false)},
       failed(Kind::unreachable),
       3,
       0,
       {5, 10}},
      {"two calls lost after the whole body went out",
       Route::direct,
       {noReply(true), noReply(true)},
       failed(Kind::unreachable),
       2,
       1,
       {5}},
      {"a lost body, a lost answer, a server error",
       Route::direct,
       {noReply(false), noReply(true), reply(500)},
       failed(Kind::unreachable),
       3,
       1,
       {5, 10}},
      {"a certificate not trusted is not asked again",
       Route::direct,
       {certificateRefused(), reply(200, noSegments)},
       failed(Kind::certificateRefused),
       1,
       0,
       {}},
      {"nor on the maker's route",
       Route::maker,
       {certificateRefused(), reply(200, noSegments)},
       failed(Kind::certificateRefused),
       1,
       0,
       {}},
      {"the key refused", Route::direct, {reply(401)}, failed(Kind::keyRejected), 1, 0, {}},
      {"the sign-in refused twice", Route::maker, {reply(401), reply(401)}, failed(Kind::signedOut), 1, 0, {}},
      {"busy six times: three waits, then as server errors",
       Route::maker,
       {reply(503, busy, busyFor7), reply(503, busy, busyFor7), reply(503, busy, busyFor7), reply(503, busy, busyFor7),
        reply(503, busy, busyFor7), reply(503, busy, busyFor7)},
       failed(Kind::unreachable),
       6,
       0,
       {7, 7, 7, 5, 10}},
      {"busy with a negative wait",
       Route::maker,
       {reply(503, busy, {{"Retry-After", "-5"}}), reply(200, noSegments)},
       std::nullopt,
       2,
       0,
       {0}},
      {"busy with a date",
       Route::maker,
       {reply(503, busy, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}), reply(200, noSegments)},
       std::nullopt,
       2,
       0,
       {20}},
      {"busy without a wait", Route::maker, {reply(503, busy), reply(200, noSegments)}, std::nullopt, 2, 0, {20}},
      {"busy for days is held to our bound",
       Route::maker,
       {reply(503, busy, {{"Retry-After", "864000"}}), reply(200, noSegments)},
       std::nullopt,
       2,
       0,
       {600}},
      {"busy with a fraction",
       Route::maker,
       {reply(503, busy, {{"Retry-After", "2.5"}}), reply(200, noSegments)},
       std::nullopt,
       2,
       0,
       {2.5}},
      {"503 without a code is a server error",
       Route::maker,
       {reply(503), reply(200, noSegments)},
       std::nullopt,
       2,
       0,
       {5}},
      {"the busy code means nothing on the direct route",
       Route::direct,
       {reply(503, busy, busyFor7), reply(200, noSegments)},
       std::nullopt,
       2,
       0,
       {5}},
      {"the allowance used",
       Route::maker,
       {reply(429, R"({"code": "transcription.allowance_used"})")},
       failed(Kind::allowanceUsed),
       1,
       0,
       {}},
      {"a rate limit of the maker's service",
       Route::maker,
       {reply(429, R"({"code": "other"})"), reply(200, noSegments)},
       std::nullopt,
       2,
       0,
       {5}},
      {"transcription not offered",
       Route::maker,
       {reply(403, R"({"code": "transcription.not_offered"})")},
       failed(Kind::notOffered),
       1,
       0,
       {}},
      {"another refusal of the maker's service",
       Route::maker,
       {reply(403, R"({"code": "account.disabled"})")},
       rejected(403),
       1,
       0,
       {}},
      {"a body too large for the maker's service", Route::maker, {reply(413)}, rejected(413), 1, 0, {}},
      {"a bad request to the maker's service", Route::maker, {reply(400, busy)}, rejected(400), 1, 0, {}},
      {"not found", Route::direct, {reply(404)}, rejected(404), 1, 0, {}},
      {"a redirect is not followed", Route::maker, {reply(302)}, rejected(302), 1, 0, {}},
      {"a forbidden answer on the direct route", Route::direct, {reply(403)}, rejected(403), 1, 0, {}},
  };
  // EXPECT and not ASSERT is used throughout, so one failing row does not hide the rows after it;
  // the name in the message tells which row it was.
  for (const auto& c : cases) {
    ClientFixture f(c.route);
    f.transport->script(c.script);
    auto outcome = f.transcribe();
    EXPECT_EQ(outcome.failure, c.failure) << c.name << ": " << describe(outcome);
    // Checks the other half of the outcome's rule: a reply is there exactly when no failure is
    // expected.
    EXPECT_EQ(outcome.reply.has_value(), !c.failure) << c.name;
    EXPECT_EQ(outcome.attempts, c.attempts) << c.name;
    EXPECT_EQ(outcome.resent, c.resent) << c.name;
    EXPECT_EQ(f.sleeps, c.sleeps) << c.name;
    // The event is logged once per attempt, before anything is sent, so its count must agree with
    // the reported attempts, whatever the number of transport calls.
    EXPECT_EQ(f.linesWith("engine.part_sent").size(), std::size_t(c.attempts)) << c.name;
    // Holds for the failing rows too, since `transcribe` fills in the length after `send` has
    // returned.
    EXPECT_GT(outcome.requestBytes, 0) << c.name;
  }
}

// The first two cases fail in `url`, the third in building the body, where a line break in the
// model name would start a header line of its own. All three must come out as the same rejection.
TEST(TranscriptionClient, ARequestWithoutASafeAddressOrBodyIsRefusedUnsent) {
  struct Case {
    const char* name;
    std::string baseURL;
    std::string model;
  };
  const std::vector<Case> cases{
      {"not an address", "speech example", "model-a"},
      {"plain http: the key would travel in the clear", "http://speech.example/", "model-a"},
      {"a model name that would break out of its field", "https://speech.example/", "model\r\nX-Injected: 1"},
  };
  for (const auto& c : cases) {
    ClientFixture f;
    auto request = f.request();
    request.baseURL = c.baseURL;
    request.model = c.model;
    // nullptr becomes an empty progress callback, which the client accepts.
    auto outcome = f.client().transcribe(request, RecordingSource::microphone, 0, nullptr);
    // Compares the whole outcome, so the body length must be 0 as well: the refusal comes before
    // `requestBytes` is set.
    EXPECT_EQ(outcome, (ClientOutcome{std::nullopt, ClientFailure::rejected(0), 0, 0, 0})) << c.name;
    EXPECT_TRUE(f.transport->sent().empty()) << c.name;
    // No line at all, not even part_sent, because `send` is not reached.
    EXPECT_TRUE(f.lines.empty()) << c.name;
  }
}

// First the keys that must not go out, then a key removed between two attempts, and last a usable
// key as the service receives it.
TEST(TranscriptionClient, TheOwnKeyIsReadBeforeEveryAttemptAndSentOnlyWhenUsable) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
    int attempts;
  };
  // No key and an empty key are caught on reading the store. The other three are stored but are
  // not made of visible ASCII alone, which a space (0x20) and the bytes 0xC3 0xA9 are not. All of
  // them expect 0 attempts, as the check comes before the count is raised.
  for (const Case& c : std::vector<Case>{{"no key stored", std::nullopt, 0},
                                         {"an empty key", "", 0},
                                         {"a key with a line break", "sk-abc\r\nX-Injected: 1", 0},
                                         {"a key with a space", "sk abc", 0},
                                         {"a key beyond ASCII", "sk-\xc3\xa9", 0}}) {
    ClientFixture f;
    // The fixture has already stored a working key, so it is overwritten here, or removed for the
    // case without one.
    if (c.key)
      (void)f.secrets->write(base::bytesOf(*c.key), SecretAccount::openAIKey);
    else
      (void)f.secrets->remove(SecretAccount::openAIKey);
    auto outcome = f.transcribe();
    EXPECT_EQ(outcome.failure, ClientFailure::of(Kind::noKey)) << c.name;
    EXPECT_EQ(outcome.attempts, c.attempts) << c.name;
    // The failure alone would not prove that the key stayed here; the empty list of requests does.
    EXPECT_TRUE(f.transport->sent().empty()) << c.name;
  }

  ClientFixture removed;
  removed.transport->script({reply(500)});
  // Removes the key while the first request is under way. The 500 then allows a repeat, whose turn
  // reads the store again and finds nothing.
  removed.transport->beforeAnswering([&] { (void)removed.secrets->remove(SecretAccount::openAIKey); });
  auto outcome = removed.transcribe();
  EXPECT_EQ(outcome.failure, ClientFailure::of(Kind::noKey));
  // One request was begun, and the turn that found no key adds none. A client that kept the key
  // from its first read would have gone on to a second attempt.
  EXPECT_EQ(outcome.attempts, 1);

  ClientFixture sent;
  sent.transport->script({reply(200, noSegments)});
  sent.transcribe();
  ASSERT_EQ(sent.transport->sent().size(), 1u);
  EXPECT_EQ(sent.transport->sent()[0].bearer, "sk-test-key");
  // The base address ends in a slash and the result has just one there, so joining the path does
  // not double it.
  EXPECT_EQ(sent.transport->sent()[0].address, "https://speech.example/v1/audio/transcriptions");
  EXPECT_TRUE(sent.transport->sent()[0].headers.empty());  // no client headers to the outside service
}

// Goes through three states of the sign-in: no wrapper at all, a wrapper with nobody signed in,
// and a token that has to be renewed.
TEST(TranscriptionClient, TheMakersRouteRunsEachAttemptAsASignedInCall) {
  ClientFixture unwired(Route::maker, false);
  auto outcome = unwired.transcribe();
  EXPECT_EQ(outcome.failure, ClientFailure::of(Kind::signedOut)) << "no signed-in call at all";
  // Without a wrapper `send` returns ahead of its loop, so nothing is counted.
  EXPECT_EQ(outcome.attempts, 0);
  EXPECT_TRUE(unwired.transport->sent().empty());

  ClientFixture signedOut(Route::maker);
  signedOut.signedIn = false;
  outcome = signedOut.transcribe();
  EXPECT_EQ(outcome.failure, ClientFailure::of(Kind::signedOut));
  // Here the attempt was counted before the wrapper was asked, hence 1 although no request left.
  EXPECT_EQ(outcome.attempts, 1);

  // A first run that meets 401 is renewed by the wrapper and run again within the same attempt.
  ClientFixture renewed(Route::maker);
  renewed.transport->script({reply(401), reply(200, noSegments, {{"X-Tallowmere-Allowance", "90/600"}})});
  outcome = renewed.transcribe();
  EXPECT_TRUE(outcome.reply);
  EXPECT_EQ(outcome.attempts, 1);
  // Two transport runs give two entries that differ in "call" and share the attempt number 1.
  auto ended = renewed.linesWith("engine.request_ended");
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0]->values.at("call"), marlowgate::JSONValue(1));
  EXPECT_EQ(ended[1]->values.at("call"), marlowgate::JSONValue(2));
  EXPECT_EQ(ended[1]->values.at("attempt"), marlowgate::JSONValue(1));
  EXPECT_EQ(ended[1]->values.at("route"), marlowgate::JSONValue("tallowmere"));
  const auto sent = renewed.transport->sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bearer, "access-token");
  EXPECT_EQ(sent[1].bearer, "renewed-token");
  EXPECT_EQ(sent[1].address, "https://service.example/v1/transcriptions");
  EXPECT_EQ(sent[1].headers, (std::map<std::string, std::string>{{"X-Tallowmere-Client", "linux/0.1.0"}}));
  // A body built anew would carry a fresh boundary and differ.
  EXPECT_EQ(sent[0].body, sent[1].body);  // built once, sent unchanged
  // "90/600" is read as the pair 90 and 600. One entry is expected, as the wrapper keeps the 401
  // to itself and `judge` sees the second answer alone.
  EXPECT_EQ(renewed.allowances, (std::vector<AllowanceHeader>{AllowanceHeader{90, 600}}));
}

// The answer that ends the part is also the one that says how much is used, so a client that
// judged first and returned would lose the figures.
TEST(TranscriptionClient, TheAllowanceIsHandedOnBeforeAnAnswerEndsThePart) {
  ClientFixture f(Route::maker);
  f.transport->script(
      {reply(429, R"({"code": "transcription.allowance_used"})", {{"x-tallowmere-allowance", "36000/36000"}})});
  auto outcome = f.transcribe();
  EXPECT_EQ(outcome.failure, ClientFailure::of(Kind::allowanceUsed));
  EXPECT_EQ(f.allowances, (std::vector<AllowanceHeader>{AllowanceHeader{36000, 36000}}));

  // The same kind of header on the direct route must have no effect: `judge` reads it on the
  // maker's route only.
  ClientFixture direct;
  direct.transport->script({reply(200, noSegments, {{"X-Tallowmere-Allowance", "1/2"}})});
  direct.transcribe();
  EXPECT_TRUE(direct.allowances.empty()) << "the outside service's headers are not ours to read";
}

// The scripted transport reports 1.0 once per request, so a failed attempt and its repeat give one
// pair each, numbered 1 and 2.
TEST(TranscriptionClient, UploadProgressNamesTheAttemptWhoseBodyIsGoingOut) {
  ClientFixture f;
  f.transport->script({reply(500), reply(200, noSegments)});
  f.transcribe();
  EXPECT_EQ(f.uploads, (std::vector<std::pair<int, double>>{{1, 1.0}, {2, 1.0}}));
}

// Sends one request that gets no answer and one that succeeds, then compares the two entries:
// which values appear depends on the outcome and on what the trace carries.
TEST(TranscriptionClient, EachCallIsLoggedWithWhatTheTransportSaw) {
  ClientFixture f;
  // Built by hand because the `reply` helper leaves the metrics out, and without them the
  // connection values would not be logged.
  TransportTrace trace{1234, std::nullopt,
                       TransportTrace::Metrics{true, false, TransportTrace::NetworkProtocol::h2, true}};
  f.transport->script({noReply(false), TransportReply{200, base::bytesOf(noSegments), {}, trace}});
  auto outcome = f.transcribe();
  ASSERT_TRUE(outcome.reply);
  auto ended = f.linesWith("engine.request_ended");
  // ASSERT, since the lines below index into the list.
  ASSERT_EQ(ended.size(), 2u);
  const auto& lost = ended[0]->values;
  EXPECT_EQ(lost.at("outcome"), marlowgate::JSONValue("no_reply"));
  // Taken from the error number in the trace that `noReply` builds, as is the size of 10 below it.
  EXPECT_EQ(lost.at("systemError"), marlowgate::JSONValue(28));
  EXPECT_EQ(lost.at("sentBytes"), marlowgate::JSONValue(10));
  // A call without an answer has no status, and this trace has no metrics: both values must be
  // absent, not logged as zero or "unknown".
  EXPECT_EQ(lost.count("status"), 0u);
  EXPECT_EQ(lost.count("protocol"), 0u);
  const auto& answered = ended[1]->values;
  EXPECT_EQ(answered.at("track"), marlowgate::JSONValue("system"));
  EXPECT_EQ(answered.at("part"), marlowgate::JSONValue(4));
  EXPECT_EQ(answered.at("route"), marlowgate::JSONValue("openai"));
  EXPECT_EQ(answered.at("status"), marlowgate::JSONValue(200));
  // The same length reaches the caller and the log by two ways, through `transcribe` and through
  // `call`, so they are held against each other.
  EXPECT_EQ(answered.at("requestBytes"), marlowgate::JSONValue(outcome.requestBytes));
  EXPECT_EQ(answered.at("protocol"), marlowgate::JSONValue("h2"));
  EXPECT_EQ(answered.at("connected"), marlowgate::JSONValue(true));
  // The continuous clock moves 1.5 per reading and the suspending one 1.0. `call` reads each once
  // before and once after the transport, so these differences are exact.
  EXPECT_EQ(answered.at("seconds"), marlowgate::JSONValue(1.5));
  EXPECT_EQ(answered.at("awakeSeconds"), marlowgate::JSONValue(1.0));
  auto retrying = f.linesWith("engine.retrying");
  // One entry for two requests: the event belongs to the decision to go on, which the final answer
  // does not bring.
  ASSERT_EQ(retrying.size(), 1u);
  // The first request broke off before its body was out, so the repeat is an ordinary one; and as
  // no answer came, the entry has no status.
  EXPECT_EQ(retrying[0]->values.at("billedPossible"), marlowgate::JSONValue(false));
  EXPECT_EQ(retrying[0]->values.count("status"), 0u);
}

}  // namespace
