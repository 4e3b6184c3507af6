// Transcription through the double: the monthly allowance, and the double as the transport of
// the transcription route, counting each part's seconds from its movie header.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/TranscriptionRelay.hpp"
#include "core/Transcription/Audio/EncodedAudioFile.hpp"

namespace tallowmere::testing {
namespace {

// An MP4 movie header box (version 0 or 1) with the given time scale and duration, inside a few
// bytes of something else, as a multipart body would carry it.
base::Bytes transcriptionMovieHeader(std::uint64_t scale, std::uint64_t duration, int version = 0) {
  base::Bytes out = base::bytesOf("--boundary\r\nContent-Type: audio/mp4\r\n\r\n");
  auto put = [&](std::uint64_t value, int count) {
    // Writes the low count bytes of value, highest byte first, as MP4 boxes store numbers: 1,500
    // in 4 bytes becomes 00 00 05 DC. Positions from the ninth byte up are written as zero without
    // a shift, because shifting a 64-bit value by 64 or more is undefined; the 80-byte fill below
    // depends on that.
    for (int i = count - 1; i >= 0; --i) out.push_back(i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
  };
  // The box states its own length, these 4 bytes included. Version 0 is 4 + 4 for the type + 4 for
  // version and flags + 8 + 4 + 4 + 80 = 108; version 1 adds 8 bytes of times and 4 of duration,
  // so 120. Change a field's width and this sum must follow.
  put(version == 1 ? 120 : 108, 4);
  for (char c : std::string("mvhd")) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(static_cast<std::uint8_t>(version));
  put(0, 3);                      // flags
  put(0, version == 1 ? 16 : 8);  // creation and modification times
  put(scale, 4);
  // Only version 1 has room for a duration past 32 bits; in version 0 put keeps just the low four
  // bytes of what it is given.
  put(duration, version == 1 ? 8 : 4);
  // The rest of the box, after the duration. The case of a cut header below counts back over these
  // 80 bytes to reach the duration.
  put(0, 80);
  return out;
}

// An m4a made by FFmpeg's own AAC encoder, as the transcription client makes its upload parts.
base::Bytes transcriptionEncodedPart(double seconds) {
  // mkdtemp writes the name it chose over the X's, so this has to be a writable array and not a
  // pointer to a literal. A folder of its own for each call keeps test processes running side by
  // side out of each other's files.
  char pattern[] = "/tmp/tallowmere-double-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  const auto path = folder / "part.m4a";
  auto file = EncodedAudioFile::create(path, EncodedAudioFile::Kind::aacInMPEG4, 16000, 32000);
  EXPECT_TRUE(file);
  // At 16,000 samples a second, 1.5 seconds is 24,000 samples.
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
  // The chain stops at the first step that fails, so a file that could not be created is never
  // appended to. finish has to come before the read below, which takes the file as it then stands
  // on disk.
  EXPECT_TRUE(file && file->append(samples) && file->finish());
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  base::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  return bytes;
}

// Posts parts as a client would and flattens each answer to one line of text, so a case compares
// status, error code and allowance header at once.
class TranscriptionTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");

  TransportOutcome post(const base::Bytes& body, const std::string& token, std::string path = "v1/transcriptions") {
    // Where no base URL is given the bare path is still sent, so a case reads the refusal the
    // rules answer with instead of stopping on an empty optional.
    const std::string address = service->transcriptionBaseURL().value_or("") + path;
    return service->transcriptionTransport()->send(TransportRequest{body, "multipart/form-data", address, token, {}},
                                                   {}, {});
  }
  // Gives the status, then the body unless the status is 200, then each header but Content-Type,
  // as in "503 {...} Retry-After: 20". Since every other header is included, an exact comparison
  // also proves that no unexpected header came through. An outcome without a reply reads "no
  // reply".
  static std::string replyText(const TransportOutcome& outcome) {
    const auto* reply = std::get_if<TransportReply>(&outcome);
    if (!reply) return "no reply";
    std::string text = std::to_string(reply->status);
    if (reply->status != 200) text += " " + base::textOf(reply->body);
    for (const auto& [name, value] : reply->headers)
      if (name != "Content-Type") text += " " + name + ": " + value;
    return text;
  }
};

// Seconds are the duration divided by the time scale, rounded up: 2,000 of 1,000 is exactly 2,
// 2,001 is already 3, and 54,001 of 600 is 91. A duration of 0 is a valid count of 0, while a
// header that can't be read, a scale of 0 or a count too large for the signed result gives no
// value.
TEST_F(TranscriptionTest, TheMovieHeaderGivesThePartsWholeSeconds) {
  struct Case {
    const char* name;
    base::Bytes body;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"1,500 of 1,000", transcriptionMovieHeader(1000, 1500), 2},
      {"2,000 of 1,000", transcriptionMovieHeader(1000, 2000), 2},
      {"2,001 of 1,000", transcriptionMovieHeader(1000, 2001), 3},
      {"a version-1 header", transcriptionMovieHeader(600, 600ull * 90 + 1, 1), 91},
      {"a duration of 0", transcriptionMovieHeader(1000, 0), 0},
      {"a time scale of 0", transcriptionMovieHeader(0, 1000), std::nullopt},
      {"eight bytes", base::bytesOf("12345678"), std::nullopt},
      {"no movie header", base::bytesOf("nothing of the kind here"), std::nullopt},
      {"a header cut before its duration",
       [] {
         auto cut = transcriptionMovieHeader(1000, 1500);
         // Drops the 80 bytes after the duration and 2 of its 4, so the header ends halfway
         // through the number although its length field still says 108.
         cut.resize(cut.size() - 82);
         return cut;
       }(),
       std::nullopt},
      {"a length past 64 bits of seconds", transcriptionMovieHeader(1, ~0ull, 1), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FakeService::partSeconds(c.body), c.seconds) << c.name;
}

// Checks the count against a header written by a real encoder, not only the handmade ones. Both
// lengths end in half a second, so whatever the encoder adds to fill its last frame stays well
// inside the rounding up.
TEST_F(TranscriptionTest, AnFFmpegPartIsCountedFromItsOwnHeader) {
  EXPECT_EQ(FakeService::partSeconds(transcriptionEncodedPart(1.5)), 2);
  EXPECT_EQ(FakeService::partSeconds(transcriptionEncodedPart(2.5)), 3);
}

// A part passes if the total after it is at most the cap: 60 + 40 reaches 100 and goes, then one
// millisecond counts as a whole second and would make 101.
TEST_F(TranscriptionTest, PartsCountAgainstTheAllowanceUpToTheCap) {
  clock.setNow(*Wire::moment("2026-01-31T23:30:00.000Z"));
  // Signs in again after the clock is set, so the session in use began at this moment.
  ada.token = signIn(ada.email).session.accessToken;
  EXPECT_EQ(service->transcriptionAllowance(ada.token),
            (TranscriptionAllowanceAnswer{0, 72'000, *Wire::moment("2026-02-01T00:00:00.000Z")}));
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.capSeconds = 100; });
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 60'000), ada.token)), "200 X-Tallowmere-Allowance: 60/100");
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 40'000), ada.token)), "200 X-Tallowmere-Allowance: 100/100");
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 1), ada.token)),
            R"(429 {"code":"transcription.allowance_used"})");
  // A part of no length adds 0, so it passes even with the allowance used up.
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 0), ada.token)), "200 X-Tallowmere-Allowance: 100/100");
  // The account is found whatever the case of the letters in its address.
  EXPECT_EQ(service->account().transcriptionSeconds("ADA@example.com"), 100);
  EXPECT_EQ(service->transcriptionAllowance(ada.token)->usedSeconds, 100);
  // Clears the count without moving the clock, so the session stays as it was.
  service->account().startTranscriptionMonth();
  EXPECT_EQ(service->account().transcriptionSeconds(ada.email), 0);

  // std::get throws if there was no reply, which fails the test here and not at a later line. With
  // no relay set, the double answers with its own fixed transcript, compared whole because
  // replyText leaves out the body of a 200.
  const auto reply = std::get<TransportReply>(post(transcriptionMovieHeader(1000, 1), ada.token));
  EXPECT_EQ(reply.headers.at("Content-Type"), "application/json");
  EXPECT_EQ(base::textOf(reply.body),
            R"({"segments":[{"end":2,"id":"seg_0","speaker":"A","start":0,"text":"Seven lanterns drift",)"
            R"("type":"transcript.text.segment"},{"end":4,"id":"seg_1","speaker":"A","start":2,)"
            R"("text":"past the copper weir.","type":"transcript.text.segment"}],)"
            R"("text":"Seven lanterns drift past the copper weir.",)"
            R"("usage":{"input_tokens":40,"output_tokens":12,"type":"tokens"}})");
}

// The same token is used on both sides of midnight, 61 seconds apart, so only the change of month
// can explain the new count.
TEST_F(TranscriptionTest, ANewMonthStartsAtNothingUsed) {
  clock.setNow(*Wire::moment("2026-01-31T23:59:00.000Z"));
  ada.token = signIn(ada.email).session.accessToken;
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.capSeconds = 100; });
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 100'000), ada.token)), "200 X-Tallowmere-Allowance: 100/100");
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 1'000), ada.token)),
            R"(429 {"code":"transcription.allowance_used"})");
  clock.setNow(*Wire::moment("2026-02-01T00:00:01.000Z"));
  // Asked before any part is posted in February: reading the allowance is enough to show the new
  // month, with the cap kept and the next reset moved to March.
  EXPECT_EQ(service->transcriptionAllowance(ada.token),
            (TranscriptionAllowanceAnswer{0, 100, *Wire::moment("2026-03-01T00:00:00.000Z")}));
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 1'000), ada.token)), "200 X-Tallowmere-Allowance: 1/100");
}

// A relay standing for the endpoint: answers what it is given and keeps what it was sent.
class TranscriptionTestRelay final : public TranscriptionRelay {
 public:
  explicit TranscriptionTestRelay(TransportOutcome answer) : answer_(std::move(answer)) {}
  TransportOutcome relay(base::ByteView body, std::stop_token) override {
    // Copies the bytes, since the view is only lent for the call and the tests compare the bodies
    // afterwards.
    bodies.emplace_back(body.begin(), body.end());
    return answer_;
  }
  std::vector<base::Bytes> bodies;

 private:
  TransportOutcome answer_;
};

// The seconds of a part whose relay fails must not stay counted. The endpoint's own answer must
// not get through either: its status 500 and its body become a plain 502 with the rules' code.
TEST_F(TranscriptionTest, APartTheRelayDoesNotTranscribeIsGivenBack) {
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.capSeconds = 100; });
  const base::Bytes part = transcriptionMovieHeader(1000, 60'000);
  auto failing =
      std::make_shared<TranscriptionTestRelay>(TransportReply{500, base::bytesOf("sk-secret"), {}, std::nullopt});
  service->setTranscriptionRelay(failing);
  EXPECT_EQ(replyText(post(part, ada.token)), R"(502 {"code":"transcription.endpoint_failed"})");
  // The relay gets the body byte for byte, the multipart lines before the header included.
  EXPECT_EQ(failing->bodies, std::vector<base::Bytes>{part});
  EXPECT_EQ(service->account().transcriptionSeconds(ada.email), 0);

  auto transcribing = std::make_shared<TranscriptionTestRelay>(
      TransportReply{200, base::bytesOf(R"({"segments":[]})"), {{"X-Endpoint", "1"}}, std::nullopt});
  service->setTranscriptionRelay(transcribing);
  // Had the failed part kept its 60 seconds, this one would make 120 of 100 and be refused. The
  // exact text also shows that the endpoint's X-Endpoint header is not passed on.
  EXPECT_EQ(replyText(post(part, ada.token)), "200 X-Tallowmere-Allowance: 60/100");
  EXPECT_EQ(service->account().transcriptionSeconds(ada.email), 60);
}

// The rules on their own knobs, as tallowmere-service runs them: no fixed transcript of the
// double's, nothing offered until a relay is set, then every part counted against the allowance
// they were given; the one-time code goes to the hook they were given and nowhere else.
TEST_F(TranscriptionTest, TheRulesAloneTranscribeOnlyThroughTheirRelayAtTheirAllowance) {
  auto rules = std::make_shared<ServiceRules>([this] { return clock.now(); });
  std::vector<RulesSentCode> told;
  rules->setCodeSent([&](const RulesSentCode& sent) { told.push_back(sent); });
  const auto challenge = rules->account().signUpStart("bo@example.com");
  ASSERT_TRUE(challenge);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].code, rules->account().latestCode("bo@example.com"));
  const auto session =
      rules->account().signUpComplete(signUpRequest(*challenge, told[0].code, "bo@example.com", device()));
  ASSERT_TRUE(session) << refusalText(session.error());
  auto postToRules = [&](const base::Bytes& body) {
    const std::string address = rules->transcriptionBaseURL().value_or("") + "v1/transcriptions";
    return rules->transcriptionTransport()->send(
        TransportRequest{body, "multipart/form-data", address, session->accessToken, {}}, {}, {});
  };
  const base::Bytes threeSeconds = transcriptionMovieHeader(1000, 3'000);
  // Refused before anything is counted: the first part to pass below reads 3/5, not 6/5.
  EXPECT_EQ(replyText(postToRules(threeSeconds)), R"(403 {"code":"transcription.not_offered"})");

  auto relay = std::make_shared<TranscriptionTestRelay>(
      TransportReply{200, base::bytesOf(R"({"segments":[]})"), {}, std::nullopt});
  rules->setTranscriptionRelay(relay);
  rules->setTranscriptionAllowance(5);
  EXPECT_EQ(replyText(postToRules(threeSeconds)), "200 X-Tallowmere-Allowance: 3/5");
  // 3 + 3 would pass 5. The allowance is checked before the relay is called, so the relay has
  // still seen a single body.
  EXPECT_EQ(replyText(postToRules(threeSeconds)), R"(429 {"code":"transcription.allowance_used"})");
  EXPECT_EQ(relay->bodies, std::vector<base::Bytes>{threeSeconds});
  EXPECT_EQ(rules->transcriptionAllowance(session->accessToken)->capSeconds, 5);
  EXPECT_EQ(told.size(), 1u);
}

// Fixes the order of the checks by breaking more than one rule at a time. The session comes first,
// then a refusal set by knob, then whether transcription is offered; a client acts on the code it
// gets, so moving a check changes what it does.
TEST_F(TranscriptionTest, TheFirstRuleThatAppliesAnswersThePart) {
  const base::Bytes good = transcriptionMovieHeader(1000, 1500);
  EXPECT_EQ(replyText(post(good, "no such token")), R"(401 {"code":"account.session_expired"})");
  EXPECT_EQ(replyText(post(good, ada.token, "v1/audio/transcriptions")), R"(400 {"code":"transcription.bad_part"})");
  // No seconds can be read from these eight bytes, and a part that can't be counted is refused,
  // not let through as 0.
  EXPECT_EQ(replyText(post(base::bytesOf("12345678"), ada.token)), R"(400 {"code":"transcription.bad_part"})");
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.offersTranscription = false; });
  EXPECT_EQ(replyText(post(good, ada.token)), R"(403 {"code":"transcription.not_offered"})");
  // The allowance can still be asked for while transcription is not offered.
  EXPECT_TRUE(service->transcriptionAllowance(ada.token));
  service->changeKnobs([](DoubleKnobs& knobs) {
    // This sets only the refusal and does not turn the offer back on, so the 503 below shows that
    // the refusal is answered ahead of transcription.not_offered.
    knobs.transcriptionRefusal = DoubleKnobs::TranscriptionRefusal{503, "transcription.busy", 20};
  });
  EXPECT_EQ(replyText(post(good, ada.token)), R"(503 {"code":"transcription.busy"} Retry-After: 20)");
  EXPECT_EQ(replyText(post(good, "no such token")), R"(401 {"code":"account.session_expired"})");
  EXPECT_EQ(service->account().transcriptionSeconds(ada.email), 0);
}

// Writes the locked state straight into the tables. Sessions are keyed by the digest of their
// token, not the token itself, and at() throws if either row is absent, so the person has to be
// signed in first.
TEST_F(TranscriptionTest, ALockedSessionIsToldItIsLockedNotSignedOut) {
  service->seed([&](RulesTables& tables, RulesDataTables&) {
    tables.accounts.at(ada.email).passwordCopyStale = true;
    tables.sessions.at(tokenDigest(ada.token)).locked = true;
  });
  EXPECT_EQ(outcomeText(service->transcriptionAllowance(ada.token)), "403 keys.records_locked");
  EXPECT_EQ(replyText(post(transcriptionMovieHeader(1000, 1500), ada.token)), R"(403 {"code":"keys.records_locked"})");
}

// The request is still recorded although nothing answers it, so a test can tell a part that was
// sent into an outage from one that was never sent.
TEST_F(TranscriptionTest, AnOutageSendsNothingBackAndDoesNotReportProgress) {
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  bool told = false;
  const std::string address = *service->transcriptionBaseURL() + "v1/transcriptions";
  const base::Bytes body = transcriptionMovieHeader(1000, 1500);
  auto outcome =
      service->send(TransportRequest{body, "audio/mp4", address, ada.token, {}}, [&](double) { told = true; }, {});
  EXPECT_EQ(outcome, TransportOutcome(TransportNoReply{false, std::nullopt}));
  EXPECT_FALSE(told);
  EXPECT_EQ(service->requests().back(), (RulesRequest{"POST", "/v1/transcriptions", body}));
  EXPECT_EQ(outcomeText(service->transcriptionAllowance(ada.token)), "unreachable");
}

TEST_F(TranscriptionTest, TwoPartsRacingForTheLastSecondsCannotBothPass) {
  // Each part counts 4 seconds, so two fit in 10 and a third would make 12. Checking and counting
  // have to be one step: if threads could check before others had counted, more than two would
  // pass.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.capSeconds = 10; });
  // Sized before the threads start, so each writes an element of its own and the vector never
  // moves under them; the replies are read only after every join.
  std::vector<std::string> replies(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < replies.size(); ++i)
    threads.emplace_back([&, i] { replies[i] = replyText(post(transcriptionMovieHeader(1, 4), ada.token)); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::ranges::count_if(replies, [](const std::string& r) { return r.starts_with("200"); }), 2);
  // Exactly the two accepted parts, 2 x 4: the four refused ones left nothing counted.
  EXPECT_EQ(service->account().transcriptionSeconds(ada.email), 8);
}

}  // namespace
}  // namespace tallowmere::testing
