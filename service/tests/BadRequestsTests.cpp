// Malformed, oversized and unauthenticated requests: the service program answers each exactly as
// the double's front does, and a body far past its limit leaves the service's memory as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>

#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {
namespace {

// Each line in headers must bring its own CRLF. Content-Length is added only for a body that is
// not empty, so "[1]" gets a length of 3, while a caller without a body may declare a false length
// or a chunked one itself.
std::string badRequest(const std::string& method, const std::string& path, const std::string& headers,
                       const std::string& body = {}) {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
         (body.empty() ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n") + "\r\n" + body;
}

// The resident memory of the process, in KiB.
long badRequestsResidentKiB(pid_t pid) {
  // In a line such as "VmRSS:   5120 kB", substr(6) drops the label, and stol skips the blanks and
  // stops at the unit, giving 5120. The -1 for a process or line not found is caught by the
  // caller's check that the first reading is above 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

// Each test gets a fresh service process on its own data folder, and beside it the double, in
// process behind a front of its own, to compare with.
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
    // The process is ended before its data folder is removed from under it.
    service.reset();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::unique_ptr<ServiceProcess> service;
  std::shared_ptr<FakeService> rules = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  // Must stay declared after rules: members are initialised in order of declaration, and this one
  // is built from that pointer.
  platform::DoubleFront front{rules};
};

// Sends the same bytes to both fronts and compares the whole answers, so no expected status is
// written down here and a change of the double's answers changes what is asked of the service.
TEST_F(BadRequests, EachIsRefusedAsTheDoubleRefusesIt) {
  // Used once as a header's value and once as a path, so the head is overlong in two different
  // places.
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
  // The request with a declared body of 268435456 bytes (256 MiB) sends none of them, so its
  // answer has to come from the head alone. The check for at least 400 keeps two matching
  // successes from passing as a refusal.
  for (const auto& c : cases) {
    const auto fromDouble = rawHttps(front.port(), c.request);
    const auto fromService = rawHttps(service->port(), c.request);
    ASSERT_TRUE(fromDouble) << c.name;
    ASSERT_TRUE(fromService) << c.name;
    EXPECT_GE(fromService->status, 400) << c.name;
    EXPECT_EQ(*fromService, *fromDouble) << c.name;
  }
}

// Gives a refusal as its status and code, such as "400 sync.size_invalid". Any other error, a
// failed connection for instance, becomes "not refused", which no case expects, so it cannot pass
// for a refusal.
std::string badRequestsOutcome(const ServiceError& error) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  return refused ? std::to_string(refused->status) + " " + refused->code : "not refused";
}

// Drops the value of a success, so calls with different result types fit one table of cases.
template <typename T>
std::string badRequestsOutcome(const ServiceResult<T>& outcome) {
  return outcome ? "ok" : badRequestsOutcome(outcome.error());
}

// Declared sizes no upload has and page limits no page is, refused at the door by codes that say
// what was wrong; a limit above the most a page holds is taken as that most.
TEST_F(BadRequests, SizesAndLimitsOutsideTheirRangeAreRefusedByName) {
  const ServiceDevice laptop{base::UUID::random(), "linux", std::nullopt, std::nullopt, "Framework 13"};
  auto session = service->signUp("ada@example.org", base::bytesOf("first secret"), laptop, base::UUID::random());
  ASSERT_TRUE(session);
  const std::string& token = session->accessToken;
  auto& objects = service->client().objects();
  const auto now = Wire::momentText(std::chrono::system_clock::now());
  const base::UUID record = base::UUID::random();
  // A picture gets an id of its own within the record, while a details object shares the record's
  // id.
  const auto object = [&](SyncObjectKind kind, std::int64_t size) {
    const base::UUID id = kind == SyncObjectKind::image ? base::UUID::random() : record;
    return badRequestsOutcome(objects.startUpload(token, SyncUpload{kind, id, record, now, now, "sealed", 1, size, 0}));
  };
  const auto recording = [&](std::int64_t size, std::int64_t partSize) {
    const RecordingUpload upload{
        SyncObjectKind::audio, base::UUID::random(), record, now, now, "sealed", 1, size, 0, partSize};
    return badRequestsOutcome(service->client().recordings().startRecordingUpload(token, upload));
  };
  const auto page = [&](std::int64_t limit) { return badRequestsOutcome(objects.changes(token, 0, limit)); };
  // The two ends of the range catch checks that calculate before they compare: negating the
  // smallest overflows, and so does adding to the largest, as in rounding 104 bytes up to whole
  // parts of that size.
  constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
  constexpr auto largest = std::numeric_limits<std::int64_t>::max();
  // Sizes below zero are a 400 and sizes too large a 413, but a part size is a 400 at either end.
  // Zero differs too: an object of 0 bytes is accepted, a page of 0 rows is not.
  struct Case {
    const char* name;
    std::function<std::string()> ask;
    const char* outcome;
  } cases[] = {
      {"a details object of -1 bytes", [&] { return object(SyncObjectKind::details, -1); }, "400 sync.size_invalid"},
      {"a picture of the smallest size", [&] { return object(SyncObjectKind::image, smallest); },
       "400 sync.size_invalid"},
      {"a details object of the largest size", [&] { return object(SyncObjectKind::details, largest); },
       "413 sync.too_large"},
      {"a details object of no bytes", [&] { return object(SyncObjectKind::details, 0); }, "ok"},
      {"a recording of -1 bytes", [&] { return recording(-1, 100); }, "400 sync.size_invalid"},
      {"a recording of the smallest size", [&] { return recording(smallest, 100); }, "400 sync.size_invalid"},
      {"a recording of the largest size", [&] { return recording(largest, 100); }, "413 sync.too_large"},
      {"a recording in parts of 0 bytes", [&] { return recording(104, 0); }, "400 sync.part_size_invalid"},
      {"a recording in parts of -100 bytes", [&] { return recording(104, -100); }, "400 sync.part_size_invalid"},
      {"a recording in parts of the largest size", [&] { return recording(104, largest); },
       "400 sync.part_size_invalid"},
      {"a change page of 0 rows", [&] { return page(0); }, "400 sync.limit_invalid"},
      {"a change page of -1 rows", [&] { return page(-1); }, "400 sync.limit_invalid"},
      {"a change page of the fewest rows", [&] { return page(smallest); }, "400 sync.limit_invalid"},
      {"a change page of 1 row", [&] { return page(1); }, "ok"},
      {"a change page of the most rows", [&] { return page(largest); }, "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ask(), c.outcome) << c.name;
}

TEST_F(BadRequests, AChunkedBodyFarPastItsLimitIsDroppedAsItComes) {
  // The sanitizer keeps freed memory in quarantine (256 MiB), which would count here as kept: the
  // service is started again without it.
  ASSERT_EQ(service->stop(), 0);
  // The value is copied into a string before setenv, which may invalidate the pointer; afterwards
  // the pointer only tells whether the variable was set at all.
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string optionsBefore = options ? options : "";
  ::setenv("ASAN_OPTIONS", (optionsBefore + (optionsBefore.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  // The result is kept rather than asserted at once, so that the environment is put back even when
  // the start fails. The process has taken its copy of the variable by then.
  const bool started = service->start();
  if (options)
    ::setenv("ASAN_OPTIONS", optionsBefore.c_str(), 1);
  else
    ::unsetenv("ASAN_OPTIONS");
  ASSERT_TRUE(started) << service->failure;
  // Read after the restart, since the new process has a new pid and its own memory to measure
  // from.
  const long before = badRequestsResidentKiB(service->pid());
  ASSERT_GT(before, 0);
  // 96 MiB to a route that takes 256 KiB at most.
  const auto answer =
      rawHttps(service->port(), badRequest("POST", "/v1/events", "Transfer-Encoding: chunked\r\n") + "6000000\r\n",
               96u << 20, "\r\n0\r\n\r\n");
  // The chunk's size line, 6000000 in hexadecimal, is 100663296 bytes, the same as 96u << 20. With
  // no Content-Length to refuse by, the service learns the size only from the chunked body itself.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 413);
  const long after = badRequestsResidentKiB(service->pid());
  // The margin of 32 MiB leaves room for ordinary growth while serving, yet is a third of what was
  // sent, so a body kept whole would exceed it.
  EXPECT_LT(after - before, 32 * 1024) << "KiB before " << before << ", after " << after;
}

}  // namespace
}  // namespace tallowmere::service::testing
