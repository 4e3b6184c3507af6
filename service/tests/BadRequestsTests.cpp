// Malformed, oversized and unauthenticated requests: the service program answers each exactly as
// the double's front does, and a body far past its limit leaves the service's memory as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/ServiceDouble/FakeService.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {
namespace {

std::string badRequest(const std::string& method, const std::string& path, const std::string& headers,
                       const std::string& body = {}) {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
         (body.empty() ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n") + "\r\n" + body;
}

// The resident memory of the process, in KiB.
long badRequestsResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

class BadRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-bad-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    service = std::make_unique<ServiceProcess>(root / "data");
    ASSERT_TRUE(service->start()) << service->failure;
  }
  void TearDown() override {
    service.reset();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::unique_ptr<ServiceProcess> service;
  std::shared_ptr<FakeService> rules = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front{rules};
};

TEST_F(BadRequests, EachIsRefusedAsTheDoubleRefusesIt) {
  const std::string tooLong(40'000, 'a');
  struct Case {
    const char* name;
    std::string request;
  } cases[] = {
      {"a call that needs a session, without one", badRequest("GET", "/v1/keys", "")},
      {"a call with a token no session has", badRequest("GET", "/v1/keys", "Authorization: Bearer nothing\r\n")},
      {"a body that is not JSON", badRequest("POST", "/v1/sign-up/start", "Content-Type: application/json\r\n", "{")},
      {"a body of the wrong shape", badRequest("POST", "/v1/sessions", "Content-Type: application/json\r\n", "[1]")},
      {"a route the service does not have", badRequest("GET", "/v1/nothing-here", "")},
      {"a method the route does not take", badRequest("PATCH", "/v1/sessions", "")},
      {"a storage address no one signed", badRequest("GET", "/storage/not-a-token", "")},
      {"a declared body past the limit",
       badRequest("POST", "/v1/sign-up/start", "Content-Length: 268435456\r\nContent-Type: application/json\r\n")},
      {"a head past the limit", badRequest("GET", "/v1/configuration", "X-Long: " + tooLong + "\r\n")},
      {"a path past the limit", badRequest("GET", "/v1/" + tooLong, "")},
  };
  for (const auto& c : cases) {
    const auto fromDouble = rawHttps(front.port(), c.request);
    const auto fromService = rawHttps(service->port(), c.request);
    ASSERT_TRUE(fromDouble) << c.name;
    ASSERT_TRUE(fromService) << c.name;
    EXPECT_GE(fromService->status, 400) << c.name;
    EXPECT_EQ(*fromService, *fromDouble) << c.name;
  }
}

TEST_F(BadRequests, AChunkedBodyFarPastItsLimitIsDroppedAsItComes) {
  // The sanitizer keeps freed memory in quarantine (256 MiB), which would count here as kept: the
  // service is started again without it.
  ASSERT_EQ(service->stop(), 0);
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string optionsBefore = options ? options : "";
  ::setenv("ASAN_OPTIONS", (optionsBefore + (optionsBefore.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  const bool started = service->start();
  if (options)
    ::setenv("ASAN_OPTIONS", optionsBefore.c_str(), 1);
  else
    ::unsetenv("ASAN_OPTIONS");
  ASSERT_TRUE(started) << service->failure;
  const long before = badRequestsResidentKiB(service->pid());
  ASSERT_GT(before, 0);
  // 96 MiB to a route that takes 256 KiB at most.
  const auto answer =
      rawHttps(service->port(), badRequest("POST", "/v1/events", "Transfer-Encoding: chunked\r\n") + "6000000\r\n",
               96u << 20, "\r\n0\r\n\r\n");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 413);
  const long after = badRequestsResidentKiB(service->pid());
  EXPECT_LT(after - before, 32 * 1024) << "KiB before " << before << ", after " << after;
}

}  // namespace
}  // namespace tallowmere::service::testing
