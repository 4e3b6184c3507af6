#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/DoubleFrontCodes.hpp"
#include "platform/ServiceDouble/DoubleProgram.hpp"

// What the double program rests on: its command line, a front on a port and with a certificate
// folder of the person's choosing, and the line printed for each code the double sends.
namespace {

using namespace tallowmere;
using platform::DoubleFront;
using platform::DoubleProgramOptions;
namespace fs = std::filesystem;

std::shared_ptr<FakeService> doubleOnTheWallClock() {
  return std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
}

// The program's own client of a front at this address, trusting this certificate only.
std::unique_ptr<HttpsServiceClient> clientOf(const std::string& address, const fs::path& certificate) {
  platform::CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = certificate;
  return std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1.0", "1",
                                              std::make_shared<platform::CurlServiceTransport>(settings));
}

// One request with libcurl, trusting this certificate only: the status and the body, or none when
// no HTTP answer came.
std::optional<std::pair<long, std::string>> doubleProgramAsk(const std::string& address, const fs::path& certificate,
                                                             const char* method) {
  CURL* handle = curl_easy_init();
  if (!handle) return std::nullopt;
  std::string body;
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_CAINFO, certificate.c_str());
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(
      handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* into) {
        static_cast<std::string*>(into)->append(data, size * count);
        return size * count;
      });
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  const auto done = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);
  if (done != CURLE_OK) return std::nullopt;
  return std::make_pair(status, body);
}

// A folder of the test's own, gone with it.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("tallowmere-double-program-" + base::UUID::random().text());
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

TEST(DoubleProgram, TheCommandLineNamesAPortAndAFolderAndAnythingElseIsSaidToBeWrong) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<DoubleProgramOptions> options;  // none: refused
  };
  const std::string overlong(129, 'a');
  const Case cases[] = {
      {{}, DoubleProgramOptions{}},
      {{"--port", "5443"}, DoubleProgramOptions{5443, std::nullopt}},
      {{"--folder", "/tmp/double", "--port", "65535"}, DoubleProgramOptions{65535, fs::path("/tmp/double")}},
      {{"--port"}, std::nullopt},
      {{"--port", "0"}, std::nullopt},
      {{"--port", "65536"}, std::nullopt},
      {{"--port", "44x"}, std::nullopt},
      {{"--port", "-1"}, std::nullopt},
      {{"--folder", ""}, std::nullopt},
      {{"--verbose"}, std::nullopt},
      {{"--health-token", "0123456789abcdef-_XY"}, DoubleProgramOptions{47380, std::nullopt, "0123456789abcdef-_XY"}},
      {{"--health-token", "0123456789abcde"}, std::nullopt},  // too short to tell one start from another
      {{"--health-token", overlong}, std::nullopt},
      {{"--health-token", "0123456789abcdef 01"}, std::nullopt},
      {{"--health-token", "0123456789abcdef\r\nX-Other: 1"}, std::nullopt},
      {{"--health-token"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = platform::readDoubleProgramArguments(c.arguments);
    std::string line;
    for (const auto argument : c.arguments) line += std::string(argument) + " ";
    if (c.options) {
      ASSERT_TRUE(read.has_value()) << line << read.error();
      EXPECT_EQ(*read, *c.options) << line;
    } else {
      ASSERT_FALSE(read.has_value()) << line;
      EXPECT_FALSE(read.error().empty()) << line;
    }
  }
  EXPECT_GT(DoubleProgramOptions::defaultPort, 1024) << "a port a person's program may take";
}

// A fixed port another server listens on is refused, never shared with it; once that server is
// gone the port can be taken at once.
TEST(DoubleProgram, AFrontOnAFixedPortRefusesAPortThatIsTakenAndTakesItOnceFree) {
  auto first = std::make_unique<DoubleFront>(doubleOnTheWallClock());
  const int port = first->port();
  EXPECT_THROW(DoubleFront(doubleOnTheWallClock(), {.port = port, .certificateFolder = std::nullopt}),
               std::runtime_error);
  // The first still answers: nothing took its connections.
  auto client = clientOf(first->address(), first->certificateFile());
  EXPECT_TRUE(client->account().signUpStart("ada@example.org").has_value());
  client.reset();
  first.reset();
  DoubleFront again(doubleOnTheWallClock(), {.port = port, .certificateFolder = std::nullopt});
  EXPECT_EQ(again.port(), port);
  EXPECT_EQ(again.address(), "https://127.0.0.1:" + std::to_string(port) + "/");
}

// The health route answers the token the double was started with, over its own certificate, so
// that whoever started it can tell it from another server on the port; a front started without one
// does not have the route.
TEST(DoubleProgram, TheHealthRouteAnswersTheTokenTheDoubleWasStartedWith) {
  ScratchFolder folder;
  const std::string token = "a1b2c3d4e5f60718293a4b5c";
  DoubleFront front(doubleOnTheWallClock(), {.port = 0, .certificateFolder = folder.path, .healthToken = token});
  DoubleFront without(doubleOnTheWallClock(), {.port = 0, .certificateFolder = std::nullopt});
  struct Case {
    const DoubleFront* front;
    const char* method;
    const char* path;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {&front, "GET", DoubleFront::healthPath, 200, token},
      {&front, "POST", DoubleFront::healthPath, 404, ""},
      {&front, "GET", "/double/health/", 404, ""},
      {&without, "GET", DoubleFront::healthPath, 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const auto answer =
        doubleProgramAsk(c.front->address() + std::string(c.path).substr(1), c.front->certificateFile(), c.method);
    ASSERT_TRUE(answer.has_value()) << "the front answers over its own certificate";
    EXPECT_EQ(answer->first, c.status);
    if (c.status == 200) {
      EXPECT_EQ(answer->second, c.body);
    }
  }
}

// The certificate goes into the folder asked for, where another program reads it to trust the
// front, and goes again with the front.
TEST(DoubleProgram, TheCertificateIsWrittenIntoTheFolderForOtherProgramsAndRemovedWithTheFront) {
  ScratchFolder folder;
  const auto service = doubleOnTheWallClock();
  auto front = std::make_unique<DoubleFront>(service, DoubleFront::Place{0, folder.path / "service"});
  EXPECT_EQ(front->certificateFile(), folder.path / "service" / "certificate.pem");
  ASSERT_TRUE(fs::exists(front->certificateFile()));
  auto client = clientOf(front->address(), folder.path / "service" / "certificate.pem");
  EXPECT_TRUE(client->account().signUpStart("ada@example.org").has_value());
  EXPECT_TRUE(service->account().latestCode("ada@example.org").has_value());
  client.reset();
  front.reset();
  EXPECT_FALSE(fs::exists(folder.path / "service" / "certificate.pem"));
  EXPECT_TRUE(fs::is_empty(folder.path / "service")) << "nothing else is left behind";
}

// Another user who can write into the folder plants links under the names the front writes (the
// certificate's, and the name a copy would take first): none is followed, the file linked to stays
// as it was, and the certificate is a file of its own that a client trusts.
TEST(DoubleProgram, TheCertificateIsWrittenWithoutFollowingALinkPlantedInTheFolder) {
  ScratchFolder folder;
  fs::create_directories(folder.path / "service");
  const auto victim = folder.path / "victim";
  base::files::writeAtomically(victim, std::string_view("the victim's own words")).value();
  for (const char* planted : {"certificate.pem", "certificate.pem.partial", ".certificate.pem.tmp"})
    fs::create_symlink(victim, folder.path / "service" / planted);
  const auto service = doubleOnTheWallClock();
  auto front = std::make_unique<DoubleFront>(service, DoubleFront::Place{0, folder.path / "service"});
  EXPECT_EQ(base::files::readText(victim).value_or(""), "the victim's own words");
  EXPECT_FALSE(fs::is_symlink(front->certificateFile()));
  EXPECT_TRUE(base::files::readText(front->certificateFile()).value_or("").starts_with("-----BEGIN CERTIFICATE-----"));
  auto client = clientOf(front->address(), front->certificateFile());
  EXPECT_TRUE(client->account().signUpStart("ada@example.org").has_value());
  client.reset();
  front.reset();
  EXPECT_EQ(base::files::readText(victim).value_or(""), "the victim's own words");
}

// Each code the double sends is told once, in a line that names the address, what it is for and
// the code, whichever road sent it.
TEST(DoubleProgram, EachCodeSentIsOneLineWithItsAddressAndPurpose) {
  const auto service = doubleOnTheWallClock();
  std::vector<std::string> lines;
  platform::DoubleFrontCodes::follow(
      *service, [&](const RulesSentCode& sent) { lines.push_back(platform::DoubleFrontCodes::lineOf(sent)); });
  const auto challenge = service->account().signUpStart("Ada@Example.org");
  ASSERT_TRUE(challenge);
  const auto signUpCode = service->account().latestCode("ada@example.org");
  ASSERT_TRUE(service->account().signUpResend(*challenge));
  const auto resentCode = service->account().latestCode("ada@example.org");
  ASSERT_TRUE(signUpCode && resentCode);
  ASSERT_TRUE(service->account().passwordResetStart("nobody@example.org")) << "an unknown address gets no code";
  EXPECT_EQ(lines, (std::vector<std::string>{"code for ada@example.org (sign_up): " + *signUpCode,
                                             "code for ada@example.org (sign_up): " + *resentCode}));
}

}  // namespace
