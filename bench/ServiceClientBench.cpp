// The service client beside libcurl alone on the same loopback HTTPS server, taking turns in one run: many
// small calls (goal: at most 1.15 times libcurl's time, connections reused) and recording parts of
// 8 MiB to a server that drops them (goal: at least 0.9 of libcurl's throughput).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "bench/HttpsSinkServer.hpp"
#include "bench/PairedRounds.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using Server = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;

// Small calls a step: the scripted server answers each in about 45 ms, so a step stays short.
constexpr int serviceBenchStepCalls = 20;
constexpr int serviceBenchParts = 4;
constexpr std::size_t serviceBenchPartSize = 8 * 1024 * 1024;

// The program's client of a loopback server, trusting its certificate.
template <typename LoopbackServer>
std::unique_ptr<tallowmere::HttpsServiceClient> serviceBenchClient(const LoopbackServer& server) {
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = server.certificateFile();
  return std::make_unique<tallowmere::HttpsServiceClient>(*tallowmere::ServiceEnvironment::configured(server.address()),
                                                          "1.0", "1", std::make_shared<CurlServiceTransport>(settings));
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
template <typename LoopbackServer>
CURL* serviceBenchHandle(const LoopbackServer& server) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_CAINFO, server.certificateFile().c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, serviceBenchDiscard);
  return handle;
}

// The client's small calls beside libcurl's on one handle, to the same server, taking turns.
void smallCallsThroughTheClient(benchmark::State& state) {
  Server server(Server::Connections::keptOpen);
  auto client = serviceBenchClient(server);
  CURL* handle = serviceBenchHandle(server);
  const std::string address = server.address("v1/account/settings");
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  const auto script = [&] { scriptAnswers(server, serviceBenchStepCalls, R"({"usageReporting":true})"); };
  bench::runPaired(state,
                   {.step =
                        [&] {
                          for (int i = 0; i < serviceBenchStepCalls; ++i)
                            benchmark::DoNotOptimize(client->intake().usageReporting("token"));
                        },
                    .prepare = script},
                   {.step =
                        [&] {
                          for (int i = 0; i < serviceBenchStepCalls; ++i)
                            benchmark::DoNotOptimize(curl_easy_perform(handle));
                        },
                    .prepare = script},
                   {.roundSeconds = 0.5, .goal = 1.15});
  curl_easy_cleanup(handle);
  state.counters["connections"] = static_cast<double>(server.connectionCount());
}
BENCHMARK(smallCallsThroughTheClient)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

base::Bytes serviceBenchPart() {
  base::Bytes part(serviceBenchPartSize);
  for (std::size_t i = 0; i < part.size(); ++i) part[i] = static_cast<std::uint8_t>(i * 131 + 17);
  return part;
}

// The client's part puts beside libcurl's on one handle, to the same server, taking turns. The
// server drops what it reads, so that its own cost is the least an upload meets. Rounds of four
// parts, twenty-one of them: libcurl beside itself, to the scripted server, in seven rounds of sixteen parts ranged
// from 0.97 to 1.09 of its own throughput, in twenty-one rounds from 0.99 to 1.01.
void partPutsThroughTheClient(benchmark::State& state) {
  bench::HttpsSinkServer server;
  // Made first, so that the client's I/O thread keeps off the server's core too.
  const bench::OffTheSinkCore offTheServer(server);
  auto client = serviceBenchClient(server);
  const auto part = serviceBenchPart();
  const std::string address = server.address("bucket/part?sig=1");
  CURL* handle = serviceBenchHandle(server);
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(part.size()));
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, serviceBenchRead);
  const auto putsTaken = [&](std::uint64_t answeredBefore) {
    if (server.answered() != answeredBefore + serviceBenchParts) state.SkipWithError("a part was not taken");
  };
  bench::runPaired(state,
                   {.step =
                        [&] {
                          const auto before = server.answered();
                          for (int i = 0; i < serviceBenchParts; ++i)
                            benchmark::DoNotOptimize(client->recordings().putPart(part, address));
                          putsTaken(before);
                        }},
                   {.step =
                        [&] {
                          const auto before = server.answered();
                          for (int i = 0; i < serviceBenchParts; ++i) {
                            ServiceBenchUpload upload{&part};
                            curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
                            benchmark::DoNotOptimize(curl_easy_perform(handle));
                          }
                          putsTaken(before);
                        }},
                   {.rounds = 21,
                    .roundSeconds = 0.1,
                    .throughput = true,
                    .bytesPerStep = serviceBenchParts * static_cast<std::int64_t>(part.size()),
                    .goal = 0.9});
  curl_easy_cleanup(handle);
  curl_slist_free_all(headers);
}
BENCHMARK(partPutsThroughTheClient)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
