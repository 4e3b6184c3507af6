/*
 * Flags microphone segments that repeat the words of system audio heard at about the same time.
 * `mark` first turns the non-empty segments of done system parts into word ids and builds an index
 * of them sorted by start. It then walks every segment of the result, clears its flag and asks the
 * index about those of done microphone parts. Both sides take their ids from one vocabulary, so
 * equal ids mean equal words. The index is complete before the first question and does not change
 * afterwards.
 */
#include "core/Transcript/EchoRemoval.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tallowmere::EchoRemoval {

namespace {

using Result = TranscriptionResult;

// The mask holds one bit per general category, so a single test covers all three groups. Marks
// count as part of a word, or a letter followed by a combining accent would be cut in two. An
// apostrophe does not count: "don't" gives "don" and "t".
bool isWordScalar(UChar32 c) {
  const auto mask = U_GET_GC_MASK(c);
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::u16string lowerCased(std::string_view text) {
  // Malformed UTF-8 becomes U+FFFD, which is not a word scalar and so splits words.
  std::u16string utf16;
  // No scalar takes more UTF-16 units than UTF-8 bytes (four bytes give two units, one to three
  // give one), so the string does not grow past this.
  utf16.reserve(text.size());
  std::int32_t i = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT gives a negative value for an ill-formed sequence but still moves `i` forward, so
    // the loop ends on any input.
    if (c < 0) c = 0xFFFD;
    if (c <= 0xFFFF) {
      utf16.push_back(static_cast<char16_t>(c));
    } else {
      utf16.push_back(static_cast<char16_t>(U16_LEAD(c)));
      utf16.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  // Lower-casing can lengthen a text, hence the spare units. They make a second pass rare but do
  // not rule it out.
  std::u16string lower(utf16.size() + 16, u'\0');
  auto written =
      u_strToLower(reinterpret_cast<UChar*>(lower.data()), static_cast<std::int32_t>(lower.size()),
                   reinterpret_cast<const UChar*>(utf16.data()), static_cast<std::int32_t>(utf16.size()), "", &status);
  // On overflow ICU returns the length it needs, and the second call gets exactly that much room.
  // The status has to be cleared first, because ICU functions do nothing when handed a failure. A
  // missing terminator is only a warning, so it passes the check below.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    lower.assign(static_cast<std::size_t>(written), u'\0');
    written =
        u_strToLower(reinterpret_cast<UChar*>(lower.data()), written, reinterpret_cast<const UChar*>(utf16.data()),
                     static_cast<std::int32_t>(utf16.size()), "", &status);
  }
  // A failure costs only the case folding: the text still splits into words, which then compare
  // with their case kept.
  if (U_FAILURE(status)) return utf16;
  lower.resize(static_cast<std::size_t>(written));
  return lower;
}

void appendUTF8(std::string& out, UChar32 c) {
  char buffer[4];
  std::int32_t n = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), n, 4, c, error);
  if (!error) out.append(buffer, static_cast<std::size_t>(n));
}

// Words as small integers, so that comparing two segments does not compare texts again.
using WordIDs = std::vector<std::uint32_t>;

class Vocabulary {
 public:
  // A new word gets the number of words known before it, and a known word keeps its id: "yes no
  // yes" gives 0, 1, 0 in a fresh vocabulary. Repeats stay in the list because the comparison
  // counts them.
  WordIDs ids(const std::vector<std::string>& words) {
    WordIDs out;
    out.reserve(words.size());
    for (const auto& word : words) {
      auto [it, added] = ids_.try_emplace(word, static_cast<std::uint32_t>(ids_.size()));
      out.push_back(it->second);
    }
    return out;
  }

 private:
  std::unordered_map<std::string, std::uint32_t> ids_;
};

// Word order plays no part. Two lists of five words sharing three give 2*3/10 = 0.6, which is just
// enough; two lists of four sharing two give 0.5, which is not.
template <typename Word>
bool repeatsWords(const std::vector<Word>& a, const std::vector<Word>& b) {
  // Without this, two empty lists would pass as equal under the rule for short lists.
  if (a.empty() || b.empty()) return false;
  // With so few words the ratio is too generous: "ok" against "ok yes" would give 2*1/3 = 0.67 and
  // pass.
  if (std::max(a.size(), b.size()) < fewestWords) return a == b;
  std::unordered_map<Word, std::size_t> counts;
  for (const auto& word : a) ++counts[word];
  std::size_t matches = 0;
  for (const auto& word : b) {
    auto it = counts.find(word);
    // Each word of `a` can be matched once only. "no" against "no no no" is one match, 2*1/4 =
    // 0.5, and not three.
    if (it != counts.end() && it->second > 0) {
      --it->second;
      ++matches;
    }
  }
  return 2.0 * static_cast<double>(matches) / static_cast<double>(a.size() + b.size()) >= similarity;
}

struct SystemSpeech {
  double start;
  double end;
  WordIDs words;
};

// System speech sorted by start, with the running largest end, so that a microphone segment is
// compared only with the speech that can be near it instead of with every segment of the recording.
class SystemIndex {
 public:
  explicit SystemIndex(std::vector<SystemSpeech> speech) : speech_(std::move(speech)) {
    std::stable_sort(speech_.begin(), speech_.end(),
                     [](const SystemSpeech& a, const SystemSpeech& b) { return a.start < b.start; });
    // `reach_[i]` is the largest end among entries 0 to i, so it never falls: ends 9, 4, 12 give
    // 9, 9, 12. It follows the sorted order and must be filled after the sort.
    reach_.reserve(speech_.size());
    double reach = -INFINITY;
    for (const auto& s : speech_) {
      reach = std::max(reach, s.end);
      reach_.push_back(reach);
    }
  }

  // Near: overlapping [start, end), or starting at most `window` from `start`.
  bool anyNearRepeats(double start, double end, const WordIDs& words) const {
    // The range of starts looked at is a little wider than the window: `start ± window` rounds, so
    // speech exactly `window` away could fall just outside it. `isNear` decides for each.
    const double earliestStart = start - window - margin;
    // A long segment is compared with speech that starts at any time before its end, a short one
    // with speech up to the window after its start. For 10 to 30 the limit is 30; for 10 to 10.5
    // it is 12.001.
    const double latestStart = std::max(end, start + window + margin);
    auto upper = std::partition_point(speech_.begin(), speech_.end(),
                                      [&](const SystemSpeech& s) { return s.start <= latestStart; });
    auto lower =
        std::partition_point(speech_.begin(), upper, [&](const SystemSpeech& s) { return s.start < earliestStart; });
    for (auto it = lower; it != upper; ++it) {
      if (isNear(*it, start, end) && repeatsWords(words, it->words)) return true;
    }
    // Earlier speech counts only when it reaches past the segment's start.
    for (auto i = static_cast<std::ptrdiff_t>(lower - speech_.begin()) - 1; i >= 0; --i) {
      // Since the reach never falls, no entry before this one can end later than `start` either.
      // With reaches 9, 9, 25 and a start of 20, entry 2 is examined and the walk stops at entry
      // 1.
      if (reach_[static_cast<std::size_t>(i)] <= start) break;
      const auto& s = speech_[static_cast<std::size_t>(i)];
      if (isNear(s, start, end) && repeatsWords(words, s.words)) return true;
    }
    return false;
  }

 private:
  static constexpr double margin = 0.001;

  // Stretches that merely touch do not overlap, but they can still be near by the distance of
  // their starts.
  static bool isNear(const SystemSpeech& s, double start, double end) {
    const bool overlaps = s.start < end && s.end > start;
    return overlaps || std::fabs(s.start - start) <= window;
  }

  std::vector<SystemSpeech> speech_;
  std::vector<double> reach_;
};

}  // namespace

std::vector<std::string> words(std::string_view text) {
  const std::u16string lower = lowerCased(text);
  std::vector<std::string> out;
  std::string current;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(lower.size());
  while (i < length) {
    UChar32 c;
    U16_NEXT(lower.data(), i, length, c);
    if (isWordScalar(c)) {
      appendUTF8(current, c);
    } else if (!current.empty()) {
      out.push_back(std::move(current));
      // A moved-from string has no promised content, so it is emptied before the next word is
      // gathered.
      current.clear();
    }
  }
  // A text that ends in a word has no separator after it to push that word.
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

bool repeats(const std::vector<std::string>& microphone, const std::vector<std::string>& system) {
  return repeatsWords(microphone, system);
}

void mark(Result& result) {
  Vocabulary vocabulary;
  std::vector<SystemSpeech> speech;
  for (const auto& track : result.tracks) {
    if (track.source != RecordingSource::system) continue;
    for (const auto& part : track.parts) {
      if (part.state != Result::PartState::done) continue;
      for (const auto& segment : part.segments) {
        if (segment.text.empty()) continue;
        speech.push_back({segment.start.value, segment.end.value, vocabulary.ids(words(segment.text))});
      }
    }
  }
  const SystemIndex system(std::move(speech));

  for (auto& track : result.tracks) {
    for (auto& part : track.parts) {
      const bool compared = track.source == RecordingSource::microphone && part.state == Result::PartState::done;
      for (auto& segment : part.segments) {
        // Cleared before any test, so a flag from an earlier run cannot outlive the words or parts
        // it was based on.
        segment.echo.reset();
        if (!compared || segment.text.empty()) continue;
        const double start = segment.start.value;
        // A segment that ends before it starts is treated as a single moment: 12 to 11 becomes 12
        // to 12.
        const double end = std::max(start, segment.end.value);
        if (system.anyNearRepeats(start, end, vocabulary.ids(words(segment.text)))) segment.echo = true;
      }
    }
  }
}

}  // namespace tallowmere::EchoRemoval
