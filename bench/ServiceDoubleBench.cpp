// The service double's loopback front beside the same server answering a fixed body, in the same
// run: 1,000 sign-in-parameter calls through the program's HTTPS client each (goal: the double at
// most 1.3 times the fixed answer's time).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/Service/AccountWire.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace {

using tallowmere::platform::CurlServiceTransport;
using tallowmere::platform::DoubleFront;

// Shared by the three benchmarks so that their times compare directly. One iteration is 1,000
// calls, so its milliseconds read as microseconds a call: 450 ms means 450 µs each.
constexpr int doubleBenchCalls = 1000;

// Trusts the certificate file of this very front, so each front needs a client of its own.
std::unique_ptr<tallowmere::HttpsServiceClient> doubleBenchClient(const DoubleFront& front) {
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = front.certificateFile();
  return std::make_unique<tallowmere::HttpsServiceClient>(*tallowmere::ServiceEnvironment::configured(front.address()),
                                                          "1.0", "1", std::make_shared<CurlServiceTransport>(settings));
}

// The timed part of both network benchmarks. Front and client are made by the caller, so their
// setup stays outside the time, while a connection made on the first call falls inside it.
void doubleBenchCallsOf(tallowmere::HttpsServiceClient& client, benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < doubleBenchCalls; ++i)
      benchmark::DoNotOptimize(client.account().signInParameters("ada@example.com"));
}

void signInParametersThroughTheDouble(benchmark::State& state) {
  auto service = std::make_shared<tallowmere::FakeService>([] { return std::chrono::system_clock::now(); });
  DoubleFront front(service);
  auto client = doubleBenchClient(front);
  doubleBenchCallsOf(*client, state);
  // Read after the loop from a service that lives through all iterations, so it covers the whole
  // run and not one iteration.
  state.counters["logged"] = static_cast<double>(service->requests().size());
}
// Wall time, because a call is largely spent waiting for the front, which this thread's CPU time
// would miss.
BENCHMARK(signInParametersThroughTheDouble)->Unit(benchmark::kMillisecond)->UseRealTime();

void signInParametersFixedAnswer(benchmark::State& state) {
  const tallowmere::SignInParameters parameters{base::Bytes(16, 7), tallowmere::KDFParameters::standard()};
  // Encoded once, before the loop, so that the fixed side pays for handing out a ready body and
  // not for building it.
  const auto body = *tallowmere::Wire::encode(tallowmere::RulesWire::paramsAnswer(parameters));
  // The handler holds `body` by reference. `body` is declared before `front` and therefore
  // outlives it, an order to keep when moving these lines.
  DoubleFront front([&body](const tallowmere::RulesHttpRequest&) {
    return tallowmere::RulesHttpAnswer{200, body, std::nullopt};
  });
  auto client = doubleBenchClient(front);
  doubleBenchCallsOf(*client, state);
}
BENCHMARK(signInParametersFixedAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The double's own share of a call: the same 1,000 requests served by its routes without a network.
void signInParametersByTheRoutesAlone(benchmark::State& state) {
  tallowmere::FakeService service([] { return std::chrono::system_clock::now(); });
  // The request is built once and served repeatedly; its encoding is not part of the measured
  // share.
  const tallowmere::RulesHttpRequest request{"POST", "/v1/sign-in/params", std::nullopt, std::nullopt,
                                             *tallowmere::Wire::encode(tallowmere::Wire::email("ada@example.com"))};
  for (auto _ : state)
    for (int i = 0; i < doubleBenchCalls; ++i)
      benchmark::DoNotOptimize(tallowmere::serveRulesRequest(service, request));
}
BENCHMARK(signInParametersByTheRoutesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
