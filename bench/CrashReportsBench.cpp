// Crash reports and the main-thread watch beside the plain work they are made of, on the same
// input in the same run: stripping a payload of 64 threads of 512 frames beside parsing the same
// bytes with JSONValue alone (goal: at most 2x), and one beat of the watch beside a plain loop that
// reads CLOCK_MONOTONIC and takes a mutex (goal: at most 1.5x).
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <mutex>
#include <string>

#include "core/Diagnostics/CrashReportStripper.hpp"
#include "core/Diagnostics/MainThreadWatch.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/logging/Log.hpp"

namespace {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

const std::string& crashBenchPayload() {
  static const std::string payload = [] {
    JSONArray threads;
    for (int t = 0; t < 64; ++t) {
      JSONArray frames;
      for (int f = 0; f < 512; ++f)
        frames.push_back(JSONObject{{"binaryName", "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6"},
                                    {"binaryUUID", "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9"},
                                    {"offsetIntoBinaryTextSegment", 4096 + f},
                                    {"address", 140000000000 + f},
                                    {"subFrames", JSONArray{}}});
      threads.push_back(JSONObject{{"threadAttributed", t == 0}, {"callStackRootFrames", std::move(frames)}});
    }
    JSONObject entry{{"diagnosticMetaData", JSONObject{{"appBuildVersion", "1204"}, {"signal", 11}}},
                     {"callStackTree", JSONObject{{"callStacks", std::move(threads)}}}};
    return *JSONValue(JSONObject{{"crashDiagnostics", JSONArray{JSONValue(std::move(entry))}}})
                .print(marlowgate::JSONStyle::compact);
  }();
  return payload;
}

void crashStripping64x512(benchmark::State& state) {
  tallowmere::CrashReportStripper::Context context;
  context.build = "1204";
  context.appVersion = "1.0";
  context.osVersion = "Debian GNU/Linux 12";
  const std::string& payload = crashBenchPayload();  // made before the clock runs
  for (auto _ : state) benchmark::DoNotOptimize(tallowmere::CrashReportStripper::reports(payload, context));
}
BENCHMARK(crashStripping64x512)->Unit(benchmark::kMillisecond);

void crashPayloadParsingAlone(benchmark::State& state) {
  const std::string& payload = crashBenchPayload();
  for (auto _ : state) benchmark::DoNotOptimize(JSONValue::parse(payload));
}
BENCHMARK(crashPayloadParsingAlone)->Unit(benchmark::kMillisecond);

double crashBenchUptime() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void watchBeat(benchmark::State& state) {
  auto log = std::make_shared<marlowgate::Log>(marlowgate::FixedText("app.tallowmere"), nullptr,
                                               [] { return marlowgate::Timestamp{}; });
  tallowmere::MainThreadWatch watch({log, 0.1, 1e9, true, crashBenchUptime, nullptr, nullptr});
  for (auto _ : state) watch.beatNow();
}
BENCHMARK(watchBeat);

void plainClockAndMutexLoop(benchmark::State& state) {
  std::mutex mutex;
  double last = 0;
  for (auto _ : state) {
    double now = crashBenchUptime();
    std::lock_guard guard(mutex);
    benchmark::DoNotOptimize(now - last);
    last = now;
  }
}
BENCHMARK(plainClockAndMutexLoop);

}  // namespace
