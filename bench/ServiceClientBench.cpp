// The service client beside libcurl alone on the same loopback HTTPS server in the same run: many
// small calls (goal: at most 1.15 times libcurl's time, connections reused) and recording parts of
// 8 MiB (goal: at least 0.9 of libcurl's throughput).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using Server = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;

constexpr int serviceBenchCalls = 200;
constexpr int serviceBenchParts = 16;
constexpr std::size_t serviceBenchPartSize = 8 * 1024 * 1024;

std::unique_ptr<tallowmere::HttpsServiceClient> serviceBenchClient(const Server& server) {
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = server.certificateFile();
  return std::make_unique<tallowmere::HttpsServiceClient>(
      *tallowmere::ServiceEnvironment::configured(server.address()), "1.0", "1",
      std::make_shared<CurlServiceTransport>(settings));
}

void scriptAnswers(Server& server, int count, const std::string& body) {
  for (int i = 0; i < count; ++i) server.answer({200, {}, body});
}

size_t serviceBenchDiscard(char*, size_t size, size_t count, void*) { return size * count; }

struct ServiceBenchUpload {
  const base::Bytes* bytes;
  std::size_t offset = 0;
};

size_t serviceBenchRead(char* buffer, size_t size, size_t count, void* context) {
  auto* upload = static_cast<ServiceBenchUpload*>(context);
  const std::size_t length = std::min(size * count, upload->bytes->size() - upload->offset);
  if (length > 0) std::memcpy(buffer, upload->bytes->data() + upload->offset, length);
  upload->offset += length;
  return length;
}

// One easy handle, reused for every request: what libcurl alone does at its best.
CURL* serviceBenchHandle(const Server& server) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_CAINFO, server.certificateFile().c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, serviceBenchDiscard);
  return handle;
}

void smallCallsThroughTheClient(benchmark::State& state) {
  Server server(Server::Connections::keptOpen);
  auto client = serviceBenchClient(server);
  for (auto _ : state) {
    state.PauseTiming();
    scriptAnswers(server, serviceBenchCalls, R"({"usageReporting":true})");
    state.ResumeTiming();
    for (int i = 0; i < serviceBenchCalls; ++i) benchmark::DoNotOptimize(client->usageReporting("token"));
  }
  state.counters["connections"] = static_cast<double>(server.connectionCount());
}
BENCHMARK(smallCallsThroughTheClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void smallCallsThroughLibcurlAlone(benchmark::State& state) {
  Server server(Server::Connections::keptOpen);
  CURL* handle = serviceBenchHandle(server);
  const std::string address = server.address("v1/account/settings");
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    scriptAnswers(server, serviceBenchCalls, R"({"usageReporting":true})");
    state.ResumeTiming();
    for (int i = 0; i < serviceBenchCalls; ++i) benchmark::DoNotOptimize(curl_easy_perform(handle));
  }
  curl_easy_cleanup(handle);
  state.counters["connections"] = static_cast<double>(server.connectionCount());
}
BENCHMARK(smallCallsThroughLibcurlAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

base::Bytes serviceBenchPart() {
  base::Bytes part(serviceBenchPartSize);
  for (std::size_t i = 0; i < part.size(); ++i) part[i] = static_cast<std::uint8_t>(i * 131 + 17);
  return part;
}

void partPutsThroughTheClient(benchmark::State& state) {
  Server server(Server::Connections::keptOpen);
  auto client = serviceBenchClient(server);
  const auto part = serviceBenchPart();
  const std::string address = server.address("bucket/part?sig=1");
  for (auto _ : state) {
    state.PauseTiming();
    scriptAnswers(server, serviceBenchParts, "");
    state.ResumeTiming();
    for (int i = 0; i < serviceBenchParts; ++i) benchmark::DoNotOptimize(client->putPart(part, address));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * serviceBenchParts *
                          static_cast<std::int64_t>(part.size()));
}
BENCHMARK(partPutsThroughTheClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void partPutsThroughLibcurlAlone(benchmark::State& state) {
  Server server(Server::Connections::keptOpen);
  CURL* handle = serviceBenchHandle(server);
  const auto part = serviceBenchPart();
  const std::string address = server.address("bucket/part?sig=1");
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(part.size()));
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, serviceBenchRead);
  for (auto _ : state) {
    state.PauseTiming();
    scriptAnswers(server, serviceBenchParts, "");
    state.ResumeTiming();
    for (int i = 0; i < serviceBenchParts; ++i) {
      ServiceBenchUpload upload{&part};
      curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
      benchmark::DoNotOptimize(curl_easy_perform(handle));
    }
  }
  curl_easy_cleanup(handle);
  curl_slist_free_all(headers);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * serviceBenchParts *
                          static_cast<std::int64_t>(part.size()));
}
BENCHMARK(partPutsThroughLibcurlAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
