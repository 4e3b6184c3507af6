// What tallowmere-service counts is what it measures itself, never what a client says: a
// transcription part is counted at the length its audio decodes to, whatever its header claims,
// and a part that does not decode is refused and never reaches the owner's endpoint; the intake
// anyone may send without an account is counted by the address it comes from.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/ServiceRules/IntakeWindow.hpp"
#include "core/Transcription/Audio/EncodedAudioFile.hpp"
#include "core/Transcription/Requests/MultipartBody.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace tallowmere::service::testing {
namespace {

// Two fixtures run the service as a process of its own in a fresh temporary folder and judge it by
// its answers. The transcription tests put a scripted HTTPS endpoint behind it: they encode a real
// audio part, rewrite the length in its header or cut out its audio, post it, then compare the
// answer, the seconds used and the requests that reached the endpoint. The intake test spends one
// address's allowance with events and a crash report sent without an account, then reads the wait
// out of the refusals. Counts add up within a test, so the order of its calls matters.
constexpr const char* countedTranscript = R"({"text":"Owls.","segments":[]})";

// An m4a of the length, made by FFmpeg's AAC encoder as the transcriber makes its parts.
base::Bytes countedEncodedPart(const std::filesystem::path& folder, double seconds) {
  // One fixed name, so a second call in the same folder replaces the first file; callers keep the
  // returned bytes, not the path.
  const auto path = folder / "part.m4a";
  auto file = EncodedAudioFile::create(path, EncodedAudioFile::Kind::aacInMPEG4, 16000, 32000);
  EXPECT_TRUE(file);
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
  // A quiet sine, so the encoder has real sound to work on. Four seconds at 16000 samples a second
  // make 64000 samples.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
  // The file is read back only after finish(), since an MPEG-4 file is not complete before its
  // index is written. The && chain also keeps a failed create from being dereferenced.
  EXPECT_TRUE(file && file->append(samples) && file->finish());
  std::ifstream in(path, std::ios::binary);
  return base::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same file with its movie header claiming the length given, in whole seconds.
base::Bytes countedClaiming(base::Bytes file, std::uint32_t seconds) {
  // The view looks into the by-value copy, which is patched in place and never resized, so the
  // view stays valid and the caller's bytes stay as they were.
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  const auto box = text.find("mvhd");
  EXPECT_NE(box, std::string_view::npos);
  // Version 0 holds its times in 32 bits. Version 1 has 64-bit times, which would move the fields
  // read and written below.
  EXPECT_EQ(file[box + 4], 0) << "a version-0 movie header";
  const auto read = [&](std::size_t at) {
    return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 | std::uint32_t{file[at + 2]} << 8 |
           file[at + 3];
  };
  // Counted from the "mvhd" letters: version and flags at +4, creation at +8, modification at +12,
  // timescale at +16, duration at +20. Duration is in timescale units, so with a timescale of 1000
  // a claim of 1 second is stored as 1000.
  const std::uint32_t duration = read(box + 16) * seconds;
  // Big-endian, highest byte first: 1000 is written as 00 00 03 E8.
  for (int i = 0; i < 4; ++i) file[box + 20 + i] = static_cast<std::uint8_t>(duration >> (24 - 8 * i));
  return file;
}

class CountedTranscription : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char pattern[] = "/tmp/tallowmere-counted-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    process = std::make_unique<ServiceProcess>(root / "service");
    {
      // The inner block closes the stream, so the key is on disk before the service starts.
      std::ofstream key(root / "service" / "owner.key");
      key << "sk-owner-counted\n";
    }
    ::chmod((root / "service" / "owner.key").c_str(), 0600);
    // Six seconds a month leave room for one four-second part but not two. A service that believed
    // a claim of one second would let the second part through.
    process->configMembers = R"("transcriptionEndpoint": ")" + endpoint.address() +
                             R"(", "transcriptionKeyFile": "owner.key", "transcriptionCertificate": ")" +
                             endpoint.certificateFile().string() + R"(", "transcriptionSecondsPerMonth": 6)";
    ASSERT_TRUE(process->start()) << process->failure;
    const ServiceDevice device{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt};
    auto session = process->signUp("ada@example.org", base::bytesOf("ada's secret"), device, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  void TearDown() override {
    process.reset();
    std::filesystem::remove_all(root);
  }

  // The body posted as it stands, with the content type the client gives it.
  std::optional<RawAnswer> post(const std::string& body, const std::string& contentType) {
    // The length is taken from the body itself, so whatever is wrong with a part lies inside it
    // and not in the HTTP framing.
    return rawHttps(process->port(),
                    "POST /v1/transcriptions HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Authorization: Bearer " +
                        token + "\r\nContent-Type: " + contentType +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::optional<RawAnswer> postPart(const base::Bytes& audio) {
    auto body = MultipartBody::make(TranscriptionRequest{"", "speech-1", audio, {}}, MultipartBody::freshBoundary());
    return post(base::textOf(body->bytes), body->contentType);
  }
  std::int64_t usedSeconds() {
    auto allowance = process->client().transcriptionAllowance(token);
    EXPECT_TRUE(allowance);
    // -1 can match neither 0 nor 4, so a failed query also fails the comparison that asked for it.
    return allowance ? allowance->usedSeconds : -1;
  }

  std::filesystem::path root;
  tallowmere::testing::ScriptedHttpsServer endpoint;
  std::unique_ptr<ServiceProcess> process;
  std::string token;
};

TEST_F(CountedTranscription, APartIsCountedAtItsDecodedLengthWhateverItsHeaderClaims) {
  const auto fourSeconds = countedEncodedPart(root, 4);
  const auto claimingOne = countedClaiming(fourSeconds, 1);
  // The second post is to be refused before it is forwarded, so this answer is needed once.
  endpoint.answer({200, {{"Content-Type", "application/json"}}, countedTranscript});

  const auto first = postPart(claimingOne);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200) << first->body;
  EXPECT_NE(first->head.find("X-Tallowmere-Allowance: 4/6"), std::string::npos) << first->head;
  EXPECT_EQ(usedSeconds(), 4);

  // 4 of 6 seconds spent: the same part, still claiming one second, would pass the month.
  EXPECT_EQ(postPart(claimingOne), std::optional(RawAnswer{429, R"({"code":"transcription.allowance_used"})"}));
  // Still the first request alone, and the seconds below stay at 4: a refused part is neither
  // forwarded nor counted.
  EXPECT_EQ(endpoint.requests().size(), 1u);
  EXPECT_EQ(usedSeconds(), 4);
}

TEST_F(CountedTranscription, APartThatDoesNotDecodeIsRefusedAndNeverForwarded) {
  const auto part = countedEncodedPart(root, 2);
  // An MPEG-4 box starts with a four-byte size just before its four-letter type, hence the cuts 4
  // bytes ahead of each name. What remains is everything before "mdat" joined to "moov" and what
  // follows it, which relies on "moov" coming after the audio.
  const std::string text = base::textOf(part);
  // Its header alone, claiming a second, with no audio behind it.
  const auto headerOnly =
      base::bytesOf(text.substr(0, text.find("mdat") - 4) + text.substr(text.find("moov", text.find("mdat")) - 4));
  ASSERT_NE(base::textOf(headerOnly).find("mvhd"), std::string::npos) << "the header that claims a length";
  const auto boundary = std::string("Tallowmere-counted");
  const auto filePart = [&](const std::string& name, const std::string& bytes) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"; filename=\"part.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n" + bytes + "\r\n";
  };
  const auto model = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nspeech-1\r\n";
  const auto end = "--" + boundary + "--\r\n";
  // The model field is the same in each body, so only the file parts can explain a refusal. In the
  // third body both files decode, yet the extra one must not travel uncounted.
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"a movie header with no audio", model + filePart("file", base::textOf(headerOnly)) + end},
      {"bytes that are no MPEG-4 file", model + filePart("file", std::string(4000, 'x')) + end},
      {"a second file beside the counted one", model + filePart("file", text) + filePart("extra", text) + end},
      {"no file at all", model + end},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(post(c.body, "multipart/form-data; boundary=" + boundary),
              std::optional(RawAnswer{400, R"({"code":"transcription.bad_part"})"}))
        << c.name;
  }
  EXPECT_TRUE(endpoint.requests().empty());
  EXPECT_EQ(usedSeconds(), 0);
}

class CountedIntake : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-intake-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    process = std::make_unique<ServiceProcess>(root / "service");
    ASSERT_TRUE(process->start()) << process->failure;
  }
  void TearDown() override {
    process.reset();
    std::filesystem::remove_all(root);
  }
  ServiceResult<EventsAnswer> sendEvent() {
    // A new eventID for each call, so no event repeats an earlier one.
    marlowgate::JSONObject event{{"eventID", marlowgate::JSONValue(base::UUID::random().text())},
                                 {"name", marlowgate::JSONValue("app_opened")}};
    return process->client().intake().sendEvents(std::nullopt, EventBatch{std::chrono::system_clock::now(), {event}});
  }
  static CrashReport crash() {
    CrashReport out;
    out.reportID = base::UUID::random();
    out.installID = base::UUID::random();
    out.appVersion = "1.0";
    out.build = 7;
    out.channel = "release";
    out.osVersion = "Debian 12";
    out.platform = "linux";
    out.terminationReason = "stack";
    return out;
  }
  // The refusal's status, code and seconds, or "taken".
  template <typename T>
  static std::string refusalOf(const ServiceResult<T>& outcome) {
    if (outcome) return "taken";
    const auto* refused = std::get_if<ServiceRefused>(&outcome.error());
    // An error of another kind, such as a service out of reach, must not pass for a rate limit.
    if (!refused) return "not refused";
    // Reads, for example, "429 events.rate_limited 3590", with "-" last when no wait was given.
    return std::to_string(refused->status) + " " + refused->code + " " +
           (refused->retryAfterSeconds ? std::to_string(*refused->retryAfterSeconds) : "-");
  }

  std::filesystem::path root;
  std::unique_ptr<ServiceProcess> process;
};

TEST_F(CountedIntake, AnAddressPastItsHourOfIntakeIsToldHowLongToWait) {
  // Events take all but one place and the crash report takes the last, so the refusals that follow
  // show that both kinds draw on one count for the address.
  for (std::size_t i = 0; i < IntakeWindow::perAddress - 1; ++i) ASSERT_EQ(refusalOf(sendEvent()), "taken") << i;
  ASSERT_EQ(refusalOf(process->client().intake().postDiagnostics(crash(), std::nullopt)), "taken");
  // The hour began with the first: within a minute of it, the address waits the rest of the hour.
  for (const auto& refused :
       {refusalOf(sendEvent()), refusalOf(process->client().intake().postDiagnostics(crash(), std::nullopt))}) {
    // Split at the last space: "429 events.rate_limited 3590" gives the code and 3590. "taken" has
    // no space, stays whole and stops at the assertion before any number is parsed.
    const auto code = refused.substr(0, refused.rfind(' '));
    ASSERT_TRUE(code == "429 events.rate_limited" || code == "429 diagnostics.rate_limited") << refused;
    const auto wait = std::stoll(refused.substr(refused.rfind(' ') + 1));
    // With a window of 3600 seconds the wait must lie above 3540 and at most 3600, so filling the
    // window has to take less than a minute.
    EXPECT_GT(wait, IntakeWindow::windowSeconds - 60) << refused;
    EXPECT_LE(wait, IntakeWindow::windowSeconds) << refused;
  }
  // The service itself went on: what needs no intake is answered.
  EXPECT_TRUE(process->client().configuration(std::nullopt));
}

}  // namespace
}  // namespace tallowmere::service::testing
