#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "base/Clock.hpp"
#include "bench/CaptureBenchSupport.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/RecordingSession.hpp"

namespace {

using namespace capturebench;

// One 50 ms beat with two audio lanes, each delivering its 50 ms of 48 kHz audio.
void recordingBeatWithTwoAudioTracks(benchmark::State& state) {
  const auto folder = temporaryFolder("tallowmere-bench-beat");
  auto engine = std::make_shared<BenchEngine>();
  auto clock = std::make_shared<base::ManualClock>();
  auto session = RecordingSession::make(folder / "one", sessionDependencies(engine, clock));
  if (!session->start(true, true)) {
    state.SkipWithError("start failed");
    return;
  }
  std::vector<float> samples(2'400, 0.25f);
  double host = std::chrono::duration<double>(clock->uptime()).count();
  for (auto _ : state) {
    engine->microphone->ring->push(host, 48'000, samples);
    engine->system->ring->push(host, 48'000, samples);
    clock->advance(std::chrono::milliseconds(50));
    host += 0.05;
    session->tick();
  }
  session->discard();
  fs::remove_all(folder);
}
// The beat hands the rings to the session queue: the whole process's CPU is what a beat costs.
BENCHMARK(recordingBeatWithTwoAudioTracks)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
