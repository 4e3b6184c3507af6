/*
 * Builds made-up transcription results of a chosen length and times two kinds of work on them:
 * marking echoes alone, and finishing a result, writing it and making a transcript from it. The
 * text follows from fixed seeds, so runs compare the same words and times; only the IDs are
 * random. Both benchmarks build their source once, before timing, and work on a new copy in each
 * pass, because the steps change the result in place. That copy is part of the measured time.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/RunFolder.hpp"
#include "core/Transcript/EchoRemoval.hpp"
#include "core/Transcript/ResultAssembly.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace {

using tallowmere::RecordingSource;
using Result = tallowmere::TranscriptionResult;
using marlowgate::Seconds;
using marlowgate::Timestamp;

const char* const vocabulary[] = {"we",    "should", "ship",   "the",   "release", "on",     "friday",  "after",
                                  "tests", "pass",   "budget", "plan",  "review",  "design", "meeting", "next",
                                  "week",  "client", "call",   "notes", "agree",   "with",   "that",    "point"};

// Picks every word by formula, stepping 13 + seed places through the 24 words: seed 0 starts "we
// design ship". Seeds 24 apart give the same sentence.
std::string sentence(std::size_t seed) {
  std::string text;
  for (std::size_t w = 0; w < 12; ++w) {
    if (!text.empty()) text += ' ';
    text += vocabulary[(seed * 7 + w * 13 + w * seed) % std::size(vocabulary)];
  }
  return text + ".";
}

// A call of `hours` hours cut into 600-second parts on two tracks: the far end speaks on the system
// track as two voices, the person on the microphone, which also picks up a third of the call again.
Result recording(int hours) {
  const auto at = Timestamp::at(Timestamp::Date{std::chrono::seconds(1'900'000'000)}, 3600).value();
  Result r;
  r.id = base::UUID::random();
  r.createdAt = r.updatedAt = r.startedAt = at;
  r.recordingID = base::UUID::random();
  r.model = "speech-model";
  const int parts = hours * 6;
  Result::Track mic{RecordingSource::microphone, 48000, Seconds(600), {}};
  Result::Track sys{RecordingSource::system, 48000, Seconds(600), {}};
  Result::Voice me{base::UUID::random(),
                   at,
                   at,
                   RecordingSource::microphone,
                   Result::Place::inTheRoom,
                   false,
                   std::nullopt,
                   Seconds(),
                   std::nullopt,
                   {}};
  // Copied while the member list is still empty, so each voice collects only its own labels below.
  Result::Voice far1 = me, far2 = me;
  far1.id = base::UUID::random();
  far2.id = base::UUID::random();
  far1.source = far2.source = RecordingSource::system;
  for (int p = 0; p < parts; ++p) {
    Result::Part micPart{p, Seconds(p * 600.0), Seconds(600), Result::PartState::done, {}, {}, 0, {"A"}, {}, {}, {}, {},
                         1};
    Result::Part sysPart = micPart;
    sysPart.rawLabels = {"A", "B"};
    for (int i = 0; i < 100; ++i) {
      const double t = p * 600.0 + i * 6.0;
      const std::size_t seed = static_cast<std::size_t>(p * 100 + i);
      sysPart.segments.push_back({Seconds(t), Seconds(t + 5), sentence(seed), i % 2 ? "B" : "A", std::nullopt});
      micPart.segments.push_back(
          {Seconds(t + 0.4), Seconds(t + 5.3), i % 3 ? sentence(seed * 31 + 5) : sentence(seed), "A", std::nullopt});
    }
    mic.parts.push_back(std::move(micPart));
    sys.parts.push_back(std::move(sysPart));
    // Label "A" occurs on both tracks, so a voice's source is needed to tell whose it is.
    me.members.push_back({p, "A"});
    far1.members.push_back({p, "A"});
    far2.members.push_back({p, "B"});
  }
  r.tracks = {std::move(mic), std::move(sys)};
  r.voices = {me, far1, far2};
  return r;
}

void markEchoes(benchmark::State& state) {
  const auto source = recording(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto r = source;
    tallowmere::EchoRemoval::mark(r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(markEchoes)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void assembleAndWriteThreeHours(benchmark::State& state) {
  const auto folder = bench::runFolder("tallowmere-transcript-bench");
  const auto source = recording(3);
  // 11,000 seconds after the recording's start, so later than the end of its 10,800 seconds.
  const auto at = Timestamp::at(Timestamp::Date{std::chrono::seconds(1'900'011'000)}, 3600).value();
  base::FileLocks locks;
  tallowmere::ResultStore store(locks, folder, base::UUID::random(), {});
  for (auto _ : state) {
    auto r = source;
    // Comes first, so that the file and the transcript are both made from the finished result.
    tallowmere::ResultAssembly::finish(r, at);
    if (!store.write(r)) state.SkipWithError("could not write the result");
    benchmark::DoNotOptimize(tallowmere::TranscriptStore::make(r, std::nullopt, at));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(assembleAndWriteThreeHours)->Unit(benchmark::kMillisecond);

}  // namespace
