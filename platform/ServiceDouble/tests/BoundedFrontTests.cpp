// What a front reads of a request at most: a body to its route's limit, a head to its bound, each
// refused unread past it, so that no request makes the server hold more than its route carries.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RequestLimits.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace {

using namespace tallowmere;

// A request as a client without our transport's manners sends it: any size, any head.
struct BoundedFrontRaw {
  std::string method = "POST";
  std::string path = "/v1/sign-up/start";
  std::int64_t bodyBytes = -1;  // none: no body
  bool chunked = false;
  std::vector<std::string> headers = {};
};

struct BoundedFrontSeen {
  long status = 0;
  std::int64_t sent = 0;  // body bytes the client got to send
  std::string body;
};

// A body of "{}" and then spaces: a JSON object whatever its length.
struct BoundedFrontBody {
  std::int64_t length = 0;
  std::int64_t sent = 0;
  static std::size_t read(char* into, std::size_t size, std::size_t count, void* self) {
    auto& body = *static_cast<BoundedFrontBody*>(self);
    const auto room = static_cast<std::int64_t>(size * count);
    const auto given = std::min(room, body.length - body.sent);
    for (std::int64_t i = 0; i < given; ++i) {
      const auto at = body.sent + i;
      into[i] = at == 0 ? '{' : at == 1 ? '}' : ' ';
    }
    body.sent += given;
    return static_cast<std::size_t>(given);
  }
};

std::size_t boundedFrontKeep(char* data, std::size_t size, std::size_t count, void* kept) {
  static_cast<std::string*>(kept)->append(data, size * count);
  return size * count;
}

BoundedFrontSeen boundedFrontSend(const platform::DoubleFront& front, const BoundedFrontRaw& raw) {
  BoundedFrontSeen seen;
  BoundedFrontBody body{raw.bodyBytes};
  CURL* curl = curl_easy_init();
  const std::string url = front.address() + raw.path.substr(1);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, front.certificateFile().c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, raw.method.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, boundedFrontKeep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &seen.body);
  // Wait for the server's word on the head however busy the machine: a body it refuses by its
  // declared length is then never sent at all.
  curl_easy_setopt(curl, CURLOPT_EXPECT_100_TIMEOUT_MS, 60'000L);
  curl_slist* headers = nullptr;
  for (const auto& header : raw.headers) headers = curl_slist_append(headers, header.c_str());
  if (raw.bodyBytes >= 0) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &BoundedFrontBody::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &body);
    if (raw.chunked)
      headers = curl_slist_append(headers, "Transfer-Encoding: chunked");
    else
      curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(raw.bodyBytes));
    if (raw.bodyBytes > 1024) headers = curl_slist_append(headers, "Expect: 100-continue");
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &seen.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  seen.sent = body.sent;
  return seen;
}

struct BoundedFrontTest : ::testing::Test {
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front{service};
};

// Up to its route's limit a body reaches the routes; one byte more, declared or chunked, is refused
// before the double sees it.
TEST_F(BoundedFrontTest, ABodyIsTakenUpToItsRoutesLimitAndRefusedPastIt) {
  struct Case {
    const char* method;
    const char* path;
    std::int64_t bytes;
    bool chunked;
    long status;
  };
  const std::int64_t json = RequestLimits::jsonBody;
  const Case cases[] = {
      {"POST", "/v1/sign-up/start", json, false, 400},  // read, and refused as no request of the route
      {"POST", "/v1/sign-up/start", json + 1, false, 413},
      {"POST", "/v1/sign-up/start", json + 1, true, 413},
      {"PUT", "/storage/unknown", RequestLimits::storageBody + 1, false, 413},
      {"PUT", "/report-storage/a/b", RequestLimits::reportStorageBody + 1, false, 413},
      {"POST", "/v1/transcriptions", RequestLimits::transcriptionBody + 1, false, 413},
  };
  for (const auto& c : cases) {
    const auto seen = boundedFrontSend(front, {c.method, c.path, c.bytes, c.chunked});
    const std::string line =
        std::string(c.method) + " " + c.path + " " + std::to_string(c.bytes) + (c.chunked ? " chunked" : "");
    EXPECT_EQ(seen.status, c.status) << line << " " << seen.body;
    if (c.status == 413) {
      EXPECT_EQ(seen.body, R"({"code":"request.too_large"})") << line;
    }
    EXPECT_TRUE(service->requests().empty()) << line;
  }
}

// A body of 256 MiB declared for a call of a few bytes: the answer comes on the head alone and
// not a byte of the body is sent, let alone held.
TEST_F(BoundedFrontTest, AHugeDeclaredBodyIsRefusedBeforeAByteOfItIsSent) {
  const auto seen = boundedFrontSend(front, {"POST", "/v1/sign-up/start", std::int64_t{256} << 20});
  EXPECT_EQ(seen.status, 413);
  EXPECT_EQ(seen.sent, 0);
  EXPECT_TRUE(service->requests().empty());
}

// The request line and the headers together are held to the head's bound, however they are cut.
TEST_F(BoundedFrontTest, AHeadPastItsBoundIsRefusedUnread) {
  const std::string kibibyte(1024, 'x');
  std::vector<std::string> manyHeaders;
  for (int i = 0; i < 100; ++i) manyHeaders.push_back("X-Filler-" + std::to_string(i) + ": " + kibibyte);
  const std::string longHeader = "X-Filler: " + std::string(RequestLimits::headBytes, 'x');
  struct Case {
    const char* what;
    BoundedFrontRaw raw;
    bool refused;
  };
  const Case cases[] = {
      {"a head of a few headers", {"GET", "/v1/keys", -1, false, {"X-Filler: " + kibibyte}}, false},
      {"a hundred headers of a kibibyte", {"GET", "/v1/keys", -1, false, manyHeaders}, true},
      {"one header past the bound", {"GET", "/v1/keys", -1, false, {longHeader}}, true},
      {"a path past the bound", {"GET", "/v1/" + std::string(RequestLimits::headBytes, 'k')}, true},
  };
  for (const auto& c : cases) {
    const auto logged = service->requests().size();
    const auto seen = boundedFrontSend(front, c.raw);
    if (c.refused) {
      // The server answers on the part of the head it read and closes; a client still sending the
      // rest may see the connection reset before it reads that answer (0).
      EXPECT_TRUE(seen.status == 0 || seen.status == 431 || seen.status == 414 || seen.status == 413)
          << c.what << ": " << seen.status;
      EXPECT_EQ(service->requests().size(), logged) << c.what;
    } else {
      EXPECT_EQ(seen.status, 401) << c.what << ": " << seen.body;  // read, and refused as signed out
    }
  }
  EXPECT_EQ(boundedFrontSend(front, {"GET", "/v1/keys"}).status, 401) << "the front still serves";
}

}  // namespace
