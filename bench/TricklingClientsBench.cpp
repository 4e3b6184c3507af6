// tallowmere-service's front at its own bounds (the rules kept in SQLite, in this process) while 300
// connections from one address (127.0.0.2) make their TLS handshake and then send their request's
// head a byte a second, never finishing it, each opened again as soon as its beat comes once the
// server closes it. Beside them a client from another address (127.0.0.1) asks 60 times, one ask
// every half second (so that the asks span the crowd's cycles of being cut and coming back), each
// on a connection of its own (its handshake included): `GET /v1/configuration`. The figures: the
// asks answered (goal: every one) and their latency, p50, p99 and the worst (goal: p99 under
// 200 ms); an ask unanswered (refused, or without an answer after 10 s) counts as 10 s.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/KeptServiceOnLoopback.hpp"
#include "platform/ServiceDouble/tests/TricklingConnections.hpp"

namespace {

using TricklingClock = std::chrono::steady_clock;

constexpr int tricklingCrowd = 300;
constexpr int tricklingAsks = 60;
constexpr double tricklingGoalP99Ms = 200;
constexpr long tricklingPatienceMs = 10'000;
constexpr auto tricklingAskEvery = std::chrono::milliseconds(500);

std::size_t tricklingDrop(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// One ask on a fresh connection: its milliseconds, and whether it was answered at all.
std::pair<double, bool> tricklingAsk(const std::string& url, const std::string& certificate) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, certificate.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, tricklingPatienceMs);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, tricklingDrop);
  const auto began = TricklingClock::now();
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  const double ms = std::chrono::duration<double, std::milli>(TricklingClock::now() - began).count();
  curl_easy_cleanup(curl);
  return {status > 0 ? ms : double(tricklingPatienceMs), status > 0};
}

double tricklingPercentile(std::vector<double> list, double share) {
  if (list.empty()) return 0;
  std::sort(list.begin(), list.end());
  const auto at = static_cast<std::size_t>(share * double(list.size() - 1) + 0.5);
  return list[std::min(at, list.size() - 1)];
}

void aClientBesideThreeHundredTricklingConnections(benchmark::State& state) {
  bench::KeptServiceOnLoopback service;
  const std::string url = service.address() + "v1/configuration";
  const std::string certificate = service.certificateFile().string();
  std::vector<double> latencies;
  int answered = 0;
  int held = 0;
  long refused = 0;
  for (auto _ : state) {
    tallowmere::testing::TricklingConnections crowd(
        {service.port(), "127.0.0.2", tricklingCrowd, std::chrono::seconds(1)});
    // The crowd first takes all the front gives it (what it holds stops growing for two beats).
    for (int last = -1, still = 0; still < 20; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
      still = crowd.trickling() == last && last > 0 ? still + 1 : 0;
      last = crowd.trickling();
    }
    held = crowd.trickling();
    const auto began = TricklingClock::now();
    for (int ask = 0; ask < tricklingAsks; ++ask) {
      std::this_thread::sleep_until(began + ask * tricklingAskEvery);
      const auto [ms, wasAnswered] = tricklingAsk(url, certificate);
      latencies.push_back(ms);
      answered += wasAnswered ? 1 : 0;
    }
    state.SetIterationTime(std::chrono::duration<double>(TricklingClock::now() - began).count());
    refused = crowd.closedByServer();
  }
  const double p99 = tricklingPercentile(latencies, 0.99);
  state.counters["asks"] = tricklingAsks;
  state.counters["answered"] = answered;
  state.counters["p50Ms"] = tricklingPercentile(latencies, 0.5);
  state.counters["p99Ms"] = p99;
  state.counters["worstMs"] = tricklingPercentile(latencies, 1);
  state.counters["crowdHeld"] = held;
  state.counters["crowdClosedByServer"] = double(refused);
  const bool met = answered == tricklingAsks && p99 < tricklingGoalP99Ms;
  char label[96];
  std::snprintf(label, sizeof label, "goal every ask answered, p99 < %.0f ms: %s", tricklingGoalP99Ms,
                met ? "met" : "missed");
  state.SetLabel(label);
  state.counters["goal"] = tricklingGoalP99Ms;
  state.counters["goalMet"] = met ? 1 : 0;
}
BENCHMARK(aClientBesideThreeHundredTricklingConnections)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
