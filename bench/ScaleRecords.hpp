#pragma once

// A record as a person's year of meetings leaves it, written with the program's own writers: a
// 30-minute call with four attendees, the engine's finished result and a named transcript of about
// 500 turns. The library benchmarks and the folder writer (tools/LibraryFolders.cpp) share it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/FileLocks.hpp"
#include "base/UUID.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace bench {

namespace scale_detail {
using namespace tallowmere;
using Path = std::filesystem::path;
using Result = TranscriptionResult;
inline const char* const scaleWords[] = {"we",    "should", "ship",   "the",   "release", "on",     "friday",  "after",
                                         "tests", "pass",   "budget", "plan",  "review",  "design", "meeting", "next",
                                         "week",  "client", "call",   "notes", "agree",   "with",   "that",    "point"};

inline std::string scaleSentence(std::size_t seed) {
  std::string text;
  for (std::size_t w = 0; w < 12; ++w) {
    if (!text.empty()) text += ' ';
    text += scaleWords[(seed * 7 + w * 13 + w * seed) % std::size(scaleWords)];
  }
  return text + ".";
}

// A person's vocabulary over a year of meetings: 1,728 words, the commonest short ones first, the
// rest built from syllables (every one distinct), drawn by Zipf's law (the word of rank r about
// 1/r as often as the commonest), six to eighteen words a sentence.
inline const std::vector<std::string>& realisticWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> list = {"the",  "to",  "and",  "we",    "a",     "of",    "that",  "it",    "is",   "you",
                                     "in",   "i",   "for",  "so",    "this",  "on",    "be",    "have",  "with", "not",
                                     "yeah", "but", "can",  "just",  "think", "do",    "are",   "what",  "if",   "they",
                                     "okay", "was", "at",   "there", "like",  "going", "would", "right", "know", "one",
                                     "get",  "all", "then", "about", "will",  "our",   "need",  "or"};
    const char* const onsets[] = {"b", "c", "d", "f", "g", "l", "m", "p", "r", "s", "t", "v"};
    const char* const vowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou", "io", "ie", "oa", "y"};
    const char* const codas[] = {"n", "r", "s", "t", "l", "nd", "st", "ck", "ng", "rm", "ct", "ble"};
    for (std::size_t n = 0; list.size() < 1728; ++n) {
      std::string word;
      for (std::size_t syllable = 0, k = n; syllable < 2 + n % 2; ++syllable, k /= 7)
        word += std::string(onsets[(k + syllable * 5) % 12]) + vowels[(k / 3 + n) % 12];
      word += codas[(n / 11) % 12];
      if (std::find(list.begin(), list.end(), word) == list.end()) list.push_back(word);
    }
    return list;
  }();
  return words;
}

inline std::string realisticSentence(std::size_t seed) {
  static const std::vector<double> cumulative = [] {
    std::vector<double> sums;
    double sum = 0;
    for (std::size_t rank = 1; rank <= realisticWords().size(); ++rank) sums.push_back(sum += 1.0 / rank);
    for (auto& s : sums) s /= sum;
    return sums;
  }();
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL;
  auto next = [&state] {  // splitmix64: the same words for the same seed on every machine
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return (z ^ (z >> 31)) >> 11;
  };
  const std::size_t count = 6 + next() % 13;
  std::string text;
  for (std::size_t w = 0; w < count; ++w) {
    const double u = static_cast<double>(next()) / static_cast<double>(1ULL << 53);
    const auto at = std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin();
    if (!text.empty()) text += ' ';
    text += realisticWords()[std::min<std::size_t>(at, realisticWords().size() - 1)];
  }
  return text + ".";
}

// The words of the generated transcripts: the 24 plain ones of `scaleSentence`, or a realistic
// vocabulary.
enum class Vocabulary { plain, realistic };

inline std::string sentence(Vocabulary vocabulary, std::size_t seed) {
  return vocabulary == Vocabulary::realistic ? realisticSentence(seed) : scaleSentence(seed);
}

inline std::vector<std::string> scaleAttendees(int n, bool recurring) {
  if (recurring) return {"Anna Lind", "Ben Okafor", "Cleo Marchetti", "Dev Raman"};
  std::vector<std::string> names;
  for (int i = 1; i <= 4; ++i) names.push_back("Guest " + std::to_string(n) + "-" + std::to_string(i));
  return names;
}

// The engine's finished result of a 30-minute call in three 600-second parts: the person on the
// microphone, two far voices on the system track.
// Realistic words differ from record to record (seeded by `record`); the plain ones repeat.
inline Result scaleResult(const base::UUID& recordID, const Timestamp& at, Vocabulary words = Vocabulary::plain,
                          std::size_t record = 0) {
  Result r;
  r.id = base::UUID::random();
  r.createdAt = r.updatedAt = r.startedAt = at;
  r.recordingID = recordID;
  r.model = "speech-model";
  r.state = Result::State::complete;
  Result::Track mic{RecordingSource::microphone, 48000, Seconds(600), {}};
  Result::Track sys{RecordingSource::system, 48000, Seconds(600), {}};
  Result::Voice me{base::UUID::random(),
                   at,
                   at,
                   RecordingSource::microphone,
                   Result::Place::inTheRoom,
                   true,
                   std::nullopt,
                   Seconds(),
                   std::nullopt,
                   {}};
  Result::Voice far1 = me, far2 = me;
  far1.id = base::UUID::random();
  far2.id = base::UUID::random();
  far1.isUser = far2.isUser = false;
  far1.source = far2.source = RecordingSource::system;
  for (int p = 0; p < 3; ++p) {
    Result::Part micPart{p, Seconds(p * 600.0), Seconds(600), Result::PartState::done, {}, {}, 0, {"A"}, {}, {}, {}, {},
                         1};
    Result::Part sysPart = micPart;
    sysPart.rawLabels = {"A", "B"};
    for (int i = 0; i < 83; ++i) {
      const double t = p * 600.0 + i * 7.2;
      const auto seed = static_cast<std::size_t>(p * 100 + i) + (words == Vocabulary::realistic ? record * 1'000 : 0);
      sysPart.segments.push_back({Seconds(t), Seconds(t + 3), sentence(words, seed), i % 2 ? "B" : "A", std::nullopt});
      micPart.segments.push_back(
          {Seconds(t + 3.6), Seconds(t + 6.6), sentence(words, seed * 31 + 5), "A", std::nullopt});
    }
    mic.parts.push_back(std::move(micPart));
    sys.parts.push_back(std::move(sysPart));
    me.members.push_back({p, "A"});
    far1.members.push_back({p, "A"});
    far2.members.push_back({p, "B"});
  }
  r.tracks = {std::move(mic), std::move(sys)};
  r.voices = {me, far1, far2};
  return r;
}

// Record n of a library in `root`: one a day from November 2023, its attendees the same four in
// every record (recurring) or four met only there (spread). Answers the record's folder.
inline Path writeScaleRecord(const Path& root, int n, bool recurring, const base::UUID& owner, base::FileLocks& locks,
                             const TranscriptStore& transcripts, Vocabulary words = Vocabulary::plain) {
  const Timestamp start{1'700'000'000'000 + n * 86'400'000LL, 3600};
  RecordingDetails d;
  d.id = base::UUID::random();
  d.createdAt = d.updatedAt = d.startedAt = start;
  d.state = RecordingDetails::State::finished;
  d.endReason = RecordingDetails::EndReason::finished;
  d.length = Seconds(1800);
  d.title = "Weekly planning " + std::to_string(n);
  d.sourcesAtStart = {RecordingDetails::Source::microphone, RecordingDetails::Source::system};
  for (auto source : d.sourcesAtStart) {
    RecordingDetails::Track track;
    track.source = source;
    track.sampleRate = 48'000;
    track.length = Seconds(1800);
    d.tracks.push_back(track);
  }
  const auto names = scaleAttendees(n, recurring);
  for (const auto& name : names) d.addAttendee(name, base::UUID::random(), start);
  const Path folder = root / RecordingFolderName::name(start, 1);
  std::filesystem::create_directory(folder);
  (void)DetailsStore::write(d, folder, owner);
  for (const char* track : {"microphone.caf", "system.caf"}) std::ofstream(folder / track).put('\0');

  // Each record says different things: its sentences are seeded by its number.
  const auto result = scaleResult(d.id, start, words, static_cast<std::size_t>(n));
  ResultStore results(locks, folder, owner, {});
  (void)results.write(result);
  auto transcript = TranscriptStore::make(result, std::nullopt, start);
  // The person's own voice under their name, the far voices named after the first two attendees.
  for (std::size_t v = 0; v < 3; ++v)
    transcript.names.push_back({base::UUID::random(), start, start, std::nullopt, result.voices[v].id,
                                v == 0 ? std::string("Me") : names[v - 1], false, std::nullopt});
  (void)transcripts.write(transcript, folder, owner);
  return folder;
}

}  // namespace scale_detail

using scale_detail::realisticSentence;
using scale_detail::scaleResult;
using scale_detail::scaleSentence;
using scale_detail::Vocabulary;
using scale_detail::writeScaleRecord;

}  // namespace bench
