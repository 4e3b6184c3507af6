// The usage-event queue beside the plain work it adds to: `Events::record` on the caller's thread
// beside building the same queued event and calling the observer in a plain loop (goal: at most
// 1.5 times as long), and a 500-event batch from a 5,500-line queue file beside
// `JSONLinesFile::load` reading the same file alone (goal: at most 1.3 times as long).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "bench/RunFolder.hpp"
#include "core/Events/Events.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Events/TranscriptionEvents.hpp"

namespace {

using namespace tallowmere;

EventContext eventsBenchContext() {
  EventContext context;
  context.appID = "tallowmere";
  context.appVersion = "1.4";
  context.build = "140";
  context.osVersion = "6.1";
  context.machineClass = "x86_64";
  context.locale = "en_GB";
  context.installID = base::UUID::random();
  context.platform = "linux";
  return context;
}

const TallowmereEvent eventsBenchEvent =
    events::transcriptionCompleted(usage::EngineWord::openAI, usage::LengthBucket::thirtyToSixty,
                                   usage::LengthBucket::oneToFive, 42, base::UUID::random(), 95);

Events::Setup eventsBenchSetup(const std::filesystem::path& file, std::atomic<std::int64_t>& observed) {
  return {.queueFile = file,
          .fileUserID = base::UUID::random(),
          .context = eventsBenchContext,
          .consent = [] { return true; },
          .observer = [&observed](const QueuedEvent&) { observed.fetch_add(1, std::memory_order_relaxed); },
          .clock = [] { return std::chrono::system_clock::now(); },
          .vocabularyVersion = TallowmereEvent::vocabularyVersion};
}

void eventsRecordOnTheCallersThread(benchmark::State& state) {
  std::atomic<std::int64_t> observed = 0;
  Events events(eventsBenchSetup(bench::runFolder("events-record") / "event-queue.jsonl", observed));
  for (auto _ : state) events.record(eventsBenchEvent);
  events.removeAll();  // after the timed loop: waits for the appends left behind
}
// A fixed count: every record leaves an append behind on the queue, which the teardown waits for.
BENCHMARK(eventsRecordOnTheCallersThread)->Iterations(20000);

void eventsPlainBuildAndObserver(benchmark::State& state) {
  std::atomic<std::int64_t> observed = 0;
  auto setup = eventsBenchSetup({}, observed);
  for (auto _ : state) {
    const auto at = setup.clock();
    const auto offset = Events::localOffsetSeconds(at);
    auto event = QueuedEvent::make(eventsBenchEvent, setup.makeID(), *marlowgate::Timestamp::at(at, offset),
                                   offset / 60, setup.context(), setup.vocabularyVersion);
    setup.observer(event);
    benchmark::DoNotOptimize(event);
  }
}
BENCHMARK(eventsPlainBuildAndObserver)->Iterations(20000);

std::filesystem::path eventsBenchFileOf(std::int64_t lines) {
  const auto file = bench::runFolder("events-batch") / ("queue-" + std::to_string(lines) + ".jsonl");
  std::vector<QueuedEvent> events;
  const auto context = eventsBenchContext();
  for (std::int64_t i = 0; i < lines; ++i)
    events.push_back(QueuedEvent::make(eventsBenchEvent, base::UUID::random(),
                                       *marlowgate::Timestamp::at(std::chrono::system_clock::now(), 0), 0, context,
                                       TallowmereEvent::vocabularyVersion));
  (void)marlowgate::JSONLinesFile::replace(events, file, Events::kind(), base::UUID::random());
  return file;
}

void eventsBatchFromAFullFile(benchmark::State& state) {
  static const auto file = eventsBenchFileOf(5500);
  std::atomic<std::int64_t> observed = 0;
  Events events(eventsBenchSetup(file, observed));
  for (auto _ : state) benchmark::DoNotOptimize(events.batch(500, 245'760));
}
BENCHMARK(eventsBatchFromAFullFile)->Unit(benchmark::kMillisecond);

void eventsLoadOfTheSameFile(benchmark::State& state) {
  static const auto file = eventsBenchFileOf(5500);
  for (auto _ : state) benchmark::DoNotOptimize(marlowgate::JSONLinesFile::load(file, Events::kind()));
}
BENCHMARK(eventsLoadOfTheSameFile)->Unit(benchmark::kMillisecond);

}  // namespace
