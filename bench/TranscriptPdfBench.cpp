/*
 * Times the layout and writing of a whole transcript PDF from an invented meeting. `meeting`
 * builds its input without randomness, from `pdfSentence` texts and name-based ids, so each run
 * renders the same content. The input is made before the timed loop, which leaves
 * `TranscriptPdf::render` as the work measured.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/TranscriptOutput/TranscriptPdf.hpp"

namespace {

using namespace tallowmere;
using marlowgate::Seconds;

// Accented Latin, Japanese, Korean, Greek and Cyrillic words make the layout meet several scripts.
const char* const words[] = {"we",     "should", "ship",   "the",   "release", "on",     "friday",  "after",
                             "tests",  "pass",   "budget", "plan",  "review",  "design", "meeting", "next",
                             "week",   "client", "call",   "notes", "agree",   "with",   "that",    "point",
                             "Zürich", "naïve",  "café",   "Łódź",  "東京",    "서울",   "Αθήνα",   "Киев"};

// Between 8 and 80 words, so some turns take one line and some half a page.
std::string pdfSentence(std::size_t seed) {
  std::string text;
  // 37 and 73 share no factor, so 73 successive seeds give each length from 8 to 80 once: seed 0
  // gives 8 words, seed 1 gives 45, seed 2 gives 9.
  std::size_t count = 8 + (seed * 37) % 73;
  for (std::size_t w = 0; w < count; ++w) {
    if (!text.empty()) text += ' ';
    text += words[(seed * 7 + w * 13 + w * seed) % std::size(words)];
  }
  return text + ".";
}

// A two-hour meeting of five voices: `turns` turns evenly spread, two pauses, a gap and a join.
TranscriptInput meeting(int turns) {
  TranscriptInput in;
  in.startedAt = *marlowgate::Timestamp::fromText("2025-03-04T09:05:07.000+01:00");
  in.title = "Quarterly planning with the client";
  in.length = 7200;
  in.userName = "Sam";
  in.attendees = {"Ana", "Jörg", "李雷", "Priya", "Olu"};
  const char* names[] = {"Ana", "Jörg", "李雷", "Priya", "Olu"};
  for (int v = 0; v < 5; ++v) {
    Transcript::Voice voice;
    voice.id = base::UUID::nameBased(base::UUID{}, "voice " + std::to_string(v));
    voice.number = v + 1;
    voice.isUser = v == 0;
    in.voices.push_back(voice);
    if (v > 0) in.names[voice.id] = names[v];
  }
  // With 250 turns a step is 28.8 s: each turn lasts 25.92 s and 2.88 s without speech follow.
  const double step = 7200.0 / turns;
  // `t * 7 % 5` runs through voices 0, 2, 4, 1, 3 and over again, so no voice follows itself.
  for (int t = 0; t < turns; ++t)
    in.turns.push_back({in.voices[std::size_t(t * 7 % 5)].id, Seconds(t * step), Seconds(t * step + step * 0.9),
                        pdfSentence(std::size_t(t))});
  in.cuts = {{Seconds(1800), Seconds(120), RecordingDetails::Cut::Cause::pause},
             {Seconds(5400), Seconds(300), RecordingDetails::Cut::Cause::pause}};
  in.gaps = {{Seconds(3000), Seconds(3060), std::nullopt}};
  in.joins = {{Seconds(3600), "Follow-up", in.startedAt, std::nullopt}};
  return in;
}

// The whole document laid out and written, as the PDF export does it (A4).
void renderTwoHourTranscriptToPdf(benchmark::State& state) {
  const TranscriptInput in = meeting(int(state.range(0)));
  const std::string stem = "2025-03-04 0905 Quarterly planning with the client";
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pdf = TranscriptPdf::render(in, stem, TranscriptPdf::a4);
    if (!pdf) {
      state.SkipWithError(pdf.error().c_str());
      return;
    }
    bytes = pdf->size();
    benchmark::DoNotOptimize(pdf->data());
  }
  state.counters["turns"] = double(in.turns.size());
  state.counters["pdfBytes"] = double(bytes);
}
// Both sizes fill the same two hours: 1000 turns are four times as many, each a quarter as long.
BENCHMARK(renderTwoHourTranscriptToPdf)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
