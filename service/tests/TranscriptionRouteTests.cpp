// The transcription route through tallowmere-service, the program: the program's own client
// (libcurl) sends each part to the service, which counts it against the account's month and
// forwards it with the owner's key to a speech-to-text endpoint the test runs on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/Capture/CAFWriter.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/Transcription/Audio/AudioParts.hpp"
#include "core/Transcription/Audio/EncodedAudioFile.hpp"
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "core/Transcription/Requests/MultipartBody.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace tallowmere::service::testing {
namespace {

using Endpoint = tallowmere::testing::ScriptedHttpsServer;

// Written to the service's key file, expected in the header the endpoint gets, and looked for in
// what the service prints, where it must not be.
constexpr const char* routeOwnerKey = "sk-owner-7f3a9c2e51";
constexpr const char* routeModel = "speech-diarize-1";
// The segment's text has a space at each end. The client trims them, so the first test expects the
// sentence without.
constexpr const char* routeTranscript =
    R"({"text":"Owls at the ferry.","segments":[{"speaker":"A","start":0,"end":1.5,"text":" Owls at the ferry. "}]})";

// Reports every level as off and drops what is written, so the client has the log it is built with
// and the test's output stays clean.
class RouteSilentLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// An m4a of the length made by FFmpeg's AAC encoder, as the transcriber makes its parts.
base::Bytes routeEncodedPart(const std::filesystem::path& folder, double seconds) {
  const auto path = folder / "part.m4a";
  auto file = EncodedAudioFile::create(path, EncodedAudioFile::Kind::aacInMPEG4, 16000, 32000);
  EXPECT_TRUE(file);
  // At 16,000 samples a second, 1.5 seconds make 24,000 samples.
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
  // A quiet tone, not silence: 0.05 radians a sample at this rate is about 127 Hz.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
  // finish() has to come before the file is read back below. The leading check keeps a failed
  // create from being dereferenced.
  EXPECT_TRUE(file && file->append(samples) && file->finish());
  std::ifstream in(path, std::ios::binary);
  return base::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets its own endpoint, service process and signed-up account, with the allowance of
// monthSeconds fixed when the service starts. Answers are queued on the endpoint first; then
// transcribe() goes through the real client, or postRaw() shows the service's bare answer.
class TranscriptionRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tallowmere-route-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    part = routeEncodedPart(root, 1.5);
    partSeconds = FakeService::partSeconds(part).value_or(-1);
    // A part of 1.5 seconds counts as 2 whole ones. The sums in the tests, such as 2 + 2 of 5,
    // rest on this number, so a part of another length stops them here.
    ASSERT_EQ(partSeconds, 2);
    // Made before the key file is written, because that file goes into this process's folder.
    process = std::make_unique<ServiceProcess>(root / "service");
    {
      std::ofstream key(root / "service" / "owner.key");
      // The line end is not part of the key: the first test expects the Authorization header
      // without it. The block closes the stream, so the key is on the disk before the service
      // starts.
      key << routeOwnerKey << "\n";
    }
    ::chmod((root / "service" / "owner.key").c_str(), 0600);
    // These are bare JSON members without braces, to be set among the service's own settings. The
    // certificate is the test endpoint's, which lets the service accept its HTTPS. monthSeconds is
    // read here, so changing it after SetUp has no effect.
    process->configMembers = R"("transcriptionEndpoint": ")" + endpoint.address() +
                             R"(", "transcriptionKeyFile": "owner.key", "transcriptionCertificate": ")" +
                             endpoint.certificateFile().string() + R"(", "transcriptionSecondsPerMonth": )" +
                             std::to_string(monthSeconds);
    ASSERT_TRUE(process->start()) << process->failure;
    const ServiceDevice device{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt};
    auto session = process->signUp("ada@example.org", base::bytesOf("ada's secret"), device, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  // The service is ended before the folder it works in is deleted.
  void TearDown() override {
    process.reset();
    std::filesystem::remove_all(root);
  }

  // Builds a new client for each call, so nothing passes from one to the next except the lists in
  // the fixture and what the service has counted.
  OpenAITranscriptionClient client() {
    OpenAITranscriptionClient::Parts parts;
    platform::CurlSettings settings;
    // The service shows a certificate of its own, which libcurl would refuse unless told to accept
    // it.
    settings.certificateAuthorities = process->folder() / "certificate.pem";
    parts.transport = std::make_shared<platform::CurlTranscriptionTransport>(settings);
    parts.route = TallowmereRoute{process->address()};
    // Stands in for a signed-in account: the call is simply run with the token from SetUp.
    parts.authorized = [this](const TranscriptionRouteHolder::SignedInCall& call) { return call(token); };
    // This and sleep below add to their lists under the lock. The tests read those lists without
    // it, which is sound only once transcribe() has returned.
    parts.allowanceSeen = [this](const AllowanceHeader& header) {
      std::lock_guard held(lock);
      allowances.push_back(header);
    };
    parts.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
        std::make_shared<RouteSilentLog>());
    // Notes the wait and returns at once, so the tests can check waits of 5 and 10 seconds without
    // spending them.
    parts.sleep = [this](double seconds, std::stop_token) {
      std::lock_guard held(lock);
      sleeps.push_back(seconds);
    };
    parts.clocks = CallClocks{[] { return 0.0; }, [] { return 0.0; }};
    return OpenAITranscriptionClient(std::move(parts));
  }
  // The request's own address goes unused, as the route given to the client sends the part to the
  // service.
  ClientOutcome transcribe() {
    return client().transcribe(TranscriptionRequest{"https://unused.example/", routeModel, part, {}},
                               RecordingSource::microphone, 0, {});
  }
  // A part posted as the bytes stand, to see the service's answer itself.
  std::optional<RawAnswer> postRaw() {
    auto body = MultipartBody::make(TranscriptionRequest{"", routeModel, part, {}}, MultipartBody::freshBoundary());
    const std::string text = base::textOf(body->bytes);
    // The body is carried in a std::string and measured by size(), so zero bytes in the audio
    // neither cut it short nor spoil Content-Length. Connection: close makes the answer end with
    // the connection.
    return rawHttps(process->port(),
                    "POST /v1/transcriptions HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Authorization: Bearer " +
                        token + "\r\nContent-Type: " + body->contentType +
                        "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text);
  }
  std::int64_t usedSeconds() {
    auto allowance = process->client().transcriptionAllowance(token);
    EXPECT_TRUE(allowance);
    // The -1 is no count the service could give, so a failed call cannot pass for an unused
    // allowance.
    return allowance ? allowance->usedSeconds : -1;
  }

  std::int64_t monthSeconds = 5;
  std::filesystem::path root;
  base::Bytes part;
  std::int64_t partSeconds = 0;
  // Declared before process, and so destroyed after it.
  Endpoint endpoint;
  std::unique_ptr<ServiceProcess> process;
  std::string token;
  std::mutex lock;
  std::vector<AllowanceHeader> allowances;
  std::vector<double> sleeps;
};

// With 5 seconds a month and 2 for each part, two parts fit and a third does not. The test follows
// the count in the headers the client sees, in the allowance call and across a restart.
TEST_F(TranscriptionRoute, PartsGoToTheEndpointWithTheOwnersKeyAndCountUntilTheMonthsSecondsAreSpent) {
  endpoint.answer({200, {{"Content-Type", "application/json"}}, routeTranscript});
  endpoint.answer({200, {{"Content-Type", "application/json"}}, routeTranscript});

  const auto first = transcribe();
  ASSERT_TRUE(first.reply) << "failure " << (first.failure ? static_cast<int>(first.failure->kind) : -1);
  // Start and end come through as the endpoint gave them; only the text is trimmed.
  EXPECT_EQ(first.reply->segments, (std::vector<ParsedReply::Segment>{{"A", 0, 1.5, "Owls at the ferry."}}));
  EXPECT_EQ(first.attempts, 1);
  ASSERT_EQ(endpoint.requests().size(), 1u);
  const auto sent = endpoint.requests()[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/v1/audio/transcriptions");
  EXPECT_EQ(sent.headers.at("authorization"), std::string("Bearer ") + routeOwnerKey);
  EXPECT_TRUE(sent.headers.at("content-type").starts_with("multipart/form-data; boundary=Tallowmere-"));
  // The line ends on both sides pin the whole value of the field, so a longer model name that
  // starts the same would not match.
  EXPECT_NE(sent.body.find(std::string("name=\"model\"\r\n\r\n") + routeModel + "\r\n"), std::string::npos);
  EXPECT_NE(sent.body.find(base::textOf(part)), std::string::npos) << "the part's audio, as the client sent it";

  ASSERT_TRUE(transcribe().reply);
  // 2 + 2 of 5 seconds: a third part of 2 would pass the month's allowance, and never reaches the endpoint.
  const auto third = transcribe();
  ASSERT_TRUE(third.failure);
  EXPECT_EQ(third.failure->kind, ClientFailure::Kind::allowanceUsed);
  // A spent allowance is not tried again, unlike a busy service.
  EXPECT_EQ(third.attempts, 1);
  EXPECT_EQ(endpoint.requests().size(), 2u);
  // Each entry is seconds used, then the month's seconds. There are two for three calls: the
  // refused one reports none.
  EXPECT_EQ(allowances, (std::vector<AllowanceHeader>{{2, 5}, {4, 5}}));

  auto allowance = process->client().transcriptionAllowance(token);
  ASSERT_TRUE(allowance);
  EXPECT_EQ(allowance->usedSeconds, 4);
  EXPECT_EQ(allowance->capSeconds, 5);
  EXPECT_EQ(allowance->monthEndsAt, TranscriptionAllowanceAnswer::monthEnd(std::chrono::system_clock::now()));

  // What was counted is kept, and the owner's key was never printed.
  ASSERT_EQ(process->stop(), 0);
  ASSERT_TRUE(process->start()) << process->failure;
  EXPECT_EQ(usedSeconds(), 4);
  // Stopped before its output is read, so that nothing more is being printed.
  ASSERT_EQ(process->stop(), 0);
  // Finding this line shows that the output was really captured; without it, the key's absence
  // below would prove nothing.
  EXPECT_NE(process->printed().find("transcription: forwarded to " + endpoint.address()), std::string::npos)
      << process->printed();
  EXPECT_EQ(process->printed().find(routeOwnerKey), std::string::npos) << process->printed();
}

// Runs each failure through the bare HTTPS request, because the client would retry some of them
// and turn the codes into its own failures.
TEST_F(TranscriptionRoute, WhatTheEndpointMakesOfAPartIsToldAsWhatItIsAndThePartIsGivenBack) {
  // The endpoint's refusal repeats the key. The expected answer holds a code alone, so none of
  // these words may be passed on.
  const std::string keyInItsWords =
      std::string(R"({"error":{"message":"Incorrect API key provided: )") + routeOwnerKey + R"("}})";
  // A step holds either an answer or a fault, with the other left empty. A null retryAfter is
  // checked too: the header must then be absent. A 429 from the endpoint becomes a 503 with its
  // wait passed on, or with 10 seconds when it named none.
  struct Case {
    const char* name;
    Endpoint::Step step;
    RawAnswer answer;
    const char* retryAfter = nullptr;  // every 503 says when to ask again
  } cases[] = {
      {"the endpoint fails",
       {Endpoint::Answer{500, {}, "oops"}, std::nullopt},
       {502, R"({"code":"transcription.endpoint_failed"})"}},
      {"the owner's key is refused, the key in the refusal's words",
       {Endpoint::Answer{401, {}, keyInItsWords}, std::nullopt},
       {502, R"({"code":"transcription.endpoint_refused"})"}},
      {"the endpoint cannot take the part",
       {Endpoint::Answer{400, {}, R"({"error":"bad audio"})"}, std::nullopt},
       {400, R"({"code":"transcription.bad_part"})"}},
      {"the endpoint's rate limit",
       {Endpoint::Answer{429, {{"Retry-After", "7"}}, "slow down"}, std::nullopt},
       {503, R"({"code":"transcription.busy"})"},
       "7"},
      {"the endpoint's rate limit without a wait",
       {Endpoint::Answer{429, {}, "slow down"}, std::nullopt},
       {503, R"({"code":"transcription.busy"})"},
       "10"},
      {"the endpoint times out",
       {Endpoint::Answer{504, {}, ""}, std::nullopt},
       {504, R"({"code":"transcription.endpoint_timed_out"})"}},
      {"the endpoint drops the connection",
       {std::nullopt, Endpoint::Fault::dropAfterRequest},
       {502, R"({"code":"transcription.endpoint_unreachable"})"}},
      {"an answer past what a transcript can be",
       {Endpoint::Answer{200, {}, std::string(1 << 20, ' '), 9}, std::nullopt},
       {502, R"({"code":"transcription.endpoint_failed"})"}},
  };
  std::size_t asked = 0;
  for (const auto& c : cases) {
    endpoint.script(c.step);
    const auto answer = postRaw();
    // The expected answers give status and body but no head, so the head takes no part in this
    // comparison and is searched separately below.
    EXPECT_EQ(answer, std::optional(c.answer)) << c.name;
    // With no answer at all this gives an empty head instead of dereferencing nothing.
    const auto head = answer.value_or(RawAnswer{}).head;
    if (c.retryAfter)
      EXPECT_NE(head.find(std::string("Retry-After: ") + c.retryAfter + "\r\n"), std::string::npos) << c.name;
    else
      EXPECT_EQ(head.find("Retry-After"), std::string::npos) << c.name;
    // The count runs across all the cases, so each must add a request of its own. This shows that
    // the answer followed from the endpoint and not from a refusal by the service.
    EXPECT_TRUE(endpoint.waitForRequests(++asked)) << c.name;
    // Checked after every case, since an uncounted return would add up: at 2 seconds each, the
    // third case would need 6 of 5 and be refused for the allowance instead.
    EXPECT_EQ(usedSeconds(), 0) << c.name;
  }
}

TEST_F(TranscriptionRoute, TheClientTakesTheEndpointsFailuresAsTheServicesOwn) {
  // A rate limit is the service being busy: the client waits as the endpoint asked, then the part
  // goes through and is counted once.
  endpoint.answer({429, {{"Retry-After", "7"}}, ""});
  endpoint.answer({200, {}, routeTranscript});
  const auto busy = transcribe();
  EXPECT_TRUE(busy.reply);
  EXPECT_EQ(sleeps, std::vector<double>{7});
  // Two attempts were made but 2 seconds are counted, not 4: the one that met the rate limit was
  // given back.
  EXPECT_EQ(usedSeconds(), partSeconds);

  // An endpoint that fails each time is one the service cannot reach, after the client's attempts.
  sleeps.clear();
  // One answer for each of the client's three attempts.
  for (int i = 0; i < 3; ++i) endpoint.answer({500, {}, ""});
  const auto failing = transcribe();
  ASSERT_TRUE(failing.failure);
  EXPECT_EQ(failing.failure->kind, ClientFailure::Kind::unreachable);
  EXPECT_EQ(failing.attempts, 3);
  // These waits are the client's own, as a failed endpoint's answer carries no Retry-After. Three
  // attempts have two waits between them, and none follows the last.
  EXPECT_EQ(sleeps, (std::vector<double>{5, 10}));
  EXPECT_EQ(usedSeconds(), partSeconds);

  // A part the endpoint refuses is the service refusing it: not tried again.
  endpoint.answer({400, {}, ""});
  const auto refused = transcribe();
  ASSERT_TRUE(refused.failure);
  EXPECT_EQ(refused.failure->kind, ClientFailure::Kind::requestRejected);
  EXPECT_EQ(refused.failure->status, 400);
  EXPECT_EQ(refused.attempts, 1);
  EXPECT_EQ(usedSeconds(), partSeconds);
}

// An imported file's track cut into parts as the transcriber cuts it, each part as it is uploaded.
class TranscriptionRouteOfAnImport : public TranscriptionRoute {
 protected:
  // Set in the constructor because SetUp writes it into the service's settings. The three imports
  // together come to about 750 seconds, far more than the 5 of the base fixture.
  TranscriptionRouteOfAnImport() { monthSeconds = 100'000; }

  // Writes the tone in blocks of one second, so a long import is never held whole in memory: 600
  // seconds at 48 kHz are 28.8 million frames.
  AudioParts::TrackFile importedTrack(double rate, std::int64_t frames) {
    const auto url = root / "file.caf";
    auto writer = CAFWriter::create(url, rate).value();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate));
    for (std::int64_t written = 0; written < frames;) {
      const auto count = std::min<std::int64_t>(frames - written, static_cast<std::int64_t>(samples.size()));
      // The angle runs on from the frames already written, so the tone has no jump where two
      // blocks meet.
      for (std::int64_t i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(6000 * std::sin((written + i) * 0.05));
      // The last block is usually short, and just its first count samples are fresh; the rest are
      // left from the block before.
      EXPECT_TRUE(writer->append(std::span(samples).first(static_cast<std::size_t>(count))));
      written += count;
    }
    EXPECT_TRUE(writer->finish());
    // A file that cannot be inspected gives an empty track, which the caller's check of the frame
    // count catches.
    return AudioParts::inspect(url).value_or(AudioParts::TrackFile{});
  }
};

// Each case leaves a tail of 1 or 40 frames, far less than a part. Whichever way the plan places
// it, no frame may be lost and no part may be too small for the service to take.
TEST_F(TranscriptionRouteOfAnImport, AnImportAFewFramesPastWholePartsIsTranscribedToItsLastFrame) {
  struct Case {
    const char* name;
    double rate;
    double partSeconds;
    std::int64_t wholeParts;
    std::int64_t restFrames;
  } cases[] = {
      {"30 s parts, 40 frames past three at 48 kHz", 48'000, 30, 3, 40},
      {"30 s parts, one frame past two at 44.1 kHz", 44'100, 30, 2, 1},
      {"the default 600 s parts, 40 frames past one at 48 kHz", 48'000, 600, 1, 40},
  };
  for (const auto& c : cases) {
    // For the first case 48,000 × 30 is 1,440,000 frames a part, and three of them plus 40 make
    // 4,320,040.
    const auto frames = static_cast<std::int64_t>(c.rate * c.partSeconds) * c.wholeParts + c.restFrames;
    const auto track = importedTrack(c.rate, frames);
    ASSERT_EQ(track.frames, frames) << c.name;
    const auto planned = AudioParts::plan(track, c.partSeconds);
    std::int64_t covered = 0;
    for (const auto& p : planned) covered += p.frames;
    EXPECT_EQ(covered, frames) << c.name << ": every frame is in a part";

    // The endpoint keeps its requests from case to case, so the check at the end counts from here.
    const auto asked = endpoint.requests().size();
    for (std::size_t i = 0; i < planned.size(); ++i) {
      const auto file = root / ("file-part-" + std::to_string(i) + ".m4a");
      // Compared with true on purpose: the result can hold false as well as an error, and testing
      // it bare would accept a false.
      ASSERT_EQ(AudioParts::convert(track, planned[i], file), true) << c.name << ": part " << i << " holds sound";
      std::ifstream in(file, std::ios::binary);
      // Replaces the fixture's part, which is what transcribe() sends.
      part = base::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // One answer is queued for each part, just before it is sent.
      endpoint.answer({200, {{"Content-Type", "application/json"}}, routeTranscript});
      const auto answered = transcribe();
      EXPECT_TRUE(answered.reply) << c.name << ": part " << i << " of " << planned.size() << " (" << planned[i].frames
                                  << " frames, " << part.size() << " bytes), failure "
                                  << (answered.failure ? answered.failure->status : 0);
    }
    // Equality also rules out retries: each part was taken at its first request.
    EXPECT_EQ(endpoint.requests().size(), asked + planned.size()) << c.name << ": every part reached the endpoint";
  }
}

}  // namespace
}  // namespace tallowmere::service::testing
