// Decoding and encoding a transcript-sized document (a few MB) through the record codecs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace benchrecords {

using marlowgate::ObjectReader;
using marlowgate::ObjectWriter;

struct Word {
  std::string text;
  marlowgate::Seconds start, end;
  double confidence = 0;
};
// largeTranscript fills this by position, so a member added or moved here must be matched in that
// braced list.
struct Turn {
  base::UUID id;
  std::string speaker;
  marlowgate::Seconds start, end;
  std::string text;
  std::vector<Word> words;
  std::optional<std::string> note;
};
struct RecordsTranscript {
  std::string title;
  marlowgate::Timestamp createdAt;
  std::vector<Turn> turns;
};

// The names pair up with those in encode below. The decoding benchmark reads what that function
// wrote, so a name changed in one must change in the other.
void decode(ObjectReader& in, Word& w) {
  in.field("text", w.text);
  in.field("start", w.start);
  in.field("end", w.end);
  in.field("confidence", w.confidence);
}
void encode(ObjectWriter& out, const Word& w) {
  out.field("text", w.text);
  out.field("start", w.start);
  out.field("end", w.end);
  out.field("confidence", w.confidence);
}
void decode(ObjectReader& in, Turn& t) {
  in.field("id", t.id);
  in.field("speaker", t.speaker);
  in.field("start", t.start);
  in.field("end", t.end);
  in.field("text", t.text);
  in.field("words", t.words);
  in.field("note", t.note);
}
void encode(ObjectWriter& out, const Turn& t) {
  out.field("id", t.id);
  out.field("speaker", t.speaker);
  out.field("start", t.start);
  out.field("end", t.end);
  out.field("text", t.text);
  out.field("words", t.words);
  out.field("note", t.note);
}
void decode(ObjectReader& in, RecordsTranscript& t) {
  in.field("title", t.title);
  in.field("createdAt", t.createdAt);
  in.field("turns", t.turns);
}
void encode(ObjectWriter& out, const RecordsTranscript& t) {
  out.field("title", t.title);
  out.field("createdAt", t.createdAt);
  out.field("turns", t.turns);
}

}  // namespace benchrecords

namespace {

using benchrecords::RecordsTranscript;

// About an hour of speech: 1000 turns of 30 words, each word with its timing.
RecordsTranscript largeTranscript() {
  RecordsTranscript transcript{"Quarterly planning / all hands", {1'700'000'000'123, 3600}, {}};
  // Runs on across turns, so each turn begins where the one before it ended: thirty steps of 0.3
  // put turn 1 at about 9 seconds.
  double clock = 0;
  for (int turn = 0; turn < 1000; ++turn) {
    // The id is random, so two calls give documents with different ids. End, text and words start
    // empty because the word loop settles them. Turns 0, 10, 20 and so on carry a note, so the
    // codecs meet it both present and absent.
    benchrecords::Turn t{base::UUID::random(),
                         "Speaker " + std::to_string(turn % 7),
                         marlowgate::Seconds(clock),
                         {},
                         {},
                         {},
                         turn % 10 == 0 ? std::optional<std::string>("checked") : std::nullopt};
    for (int word = 0; word < 30; ++word) {
      // The running word number wraps at 977: turn 32, word 17 is 32 * 30 + 17 = 977 and gives
      // "word0" again.
      std::string text = "word" + std::to_string((turn * 30 + word) % 977);
      t.text += (word ? " " : "") + text;
      // Each word lasts 0.25 of its 0.3 step, which leaves a gap of 0.05 before the next.
      // Confidence climbs from 0.90 to 0.99 and starts over every ten words.
      t.words.push_back({text, marlowgate::Seconds(clock), marlowgate::Seconds(clock + 0.25), 0.9 + word % 10 * 0.01});
      clock += 0.3;
    }
    t.end = marlowgate::Seconds(clock);
    transcript.turns.push_back(std::move(t));
  }
  return transcript;
}

const marlowgate::FileKind<RecordsTranscript> transcriptKind{"bench-transcript", 1};

void DecodeLargeDocument(benchmark::State& state) {
  // Encoded once before the loop, so the timed rounds hold decoding alone.
  auto bytes = *marlowgate::VersionedFile::encode(largeTranscript(), transcriptKind, base::UUID::random());
  for (auto _ : state) {
    auto loaded = marlowgate::VersionedFile::decode(bytes, transcriptKind);
    if (!loaded) state.SkipWithError("the document did not decode");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["documentBytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(DecodeLargeDocument)->Unit(benchmark::kMillisecond);

void EncodeLargeDocument(benchmark::State& state) {
  auto transcript = largeTranscript();
  auto user = base::UUID::random();
  // Kept outside the loop because a round's bytes go with it, while the rate below needs their
  // size.
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = marlowgate::VersionedFile::encode(transcript, transcriptKind, user);
    if (!bytes) state.SkipWithError("the document did not encode");
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(EncodeLargeDocument)->Unit(benchmark::kMillisecond);

void ParseAndPrintLargeValue(benchmark::State& state) {
  // Plain JSON without the VersionedFile step, so the rounds measure the generic value tree: text
  // to JSONValue and back to compact text.
  auto text = *marlowgate::encodeJSON(largeTranscript(), marlowgate::JSONStyle::compact);
  for (auto _ : state) {
    auto value = marlowgate::JSONValue::parse(text);
    auto printed = value->print(marlowgate::JSONStyle::compact);
    benchmark::DoNotOptimize(printed);
  }
  // A round both reads and prints the document, yet its bytes count once, so the rate covers the
  // two steps together.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseAndPrintLargeValue)->Unit(benchmark::kMillisecond);

}  // namespace
