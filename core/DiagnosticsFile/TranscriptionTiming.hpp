#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "core/DiagnosticsFile/DiagnosticsFields.hpp"

namespace marlowgate {
class ObjectWriter;
}

namespace tallowmere {

struct TranscriptionResult;

// The diagnostics file's summary of how fast the outside transcription service turned audio into
// text: the finished parts of every result on this computer, grouped by audio length, with the
// median speed (seconds of audio per second of waiting) and the spread of the middle half. Only
// counts, tokens and ratios. Written, never read; its fields are listed once, as `fields`
// (DiagnosticsFields.hpp), as the other sections list theirs.
struct TranscriptionTiming {
  enum class Kind { underFive, fiveToFifteen, fifteenToFull, full };

  struct Bucket {
    std::string bucket;  // the kind's token
    std::int64_t parts = 0;
    std::optional<double> medianRate;  // with at least `fewestForAFinding` parts
    std::optional<double> spread;      // third quartile minus first quartile
    static constexpr std::tuple fields{
        diagnostics::field("bucket", &Bucket::bucket), diagnostics::field("parts", &Bucket::parts),
        diagnostics::field("medianRate", &Bucket::medianRate), diagnostics::field("spread", &Bucket::spread)};
    bool operator==(const Bucket&) const = default;
  };

  static constexpr int fewestForAFinding = 3;

  std::string engine = "openai";
  std::int64_t partsCounted = 0;
  std::vector<Bucket> buckets;  // always four, in the order of Kind
  static constexpr std::tuple fields{diagnostics::field("engine", &TranscriptionTiming::engine),
                                     diagnostics::field("partsCounted", &TranscriptionTiming::partsCounted),
                                     diagnostics::field("buckets", &TranscriptionTiming::buckets)};

  static TranscriptionTiming summarise(const std::vector<TranscriptionResult>& results);
  // Linear interpolation between the neighbouring values of an ascending list; 0 for none.
  static double quantile(const std::vector<double>& sorted, double fraction);

  bool operator==(const TranscriptionTiming&) const = default;
};

void encode(marlowgate::ObjectWriter& out, const TranscriptionTiming::Bucket& bucket);
void encode(marlowgate::ObjectWriter& out, const TranscriptionTiming& timing);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::TranscriptionTiming::Kind> {
  using K = tallowmere::TranscriptionTiming::Kind;
  static constexpr std::array<std::pair<K, std::string_view>, 4> cases{{{K::underFive, "under_5_min"},
                                                                        {K::fiveToFifteen, "5_to_15_min"},
                                                                        {K::fifteenToFull, "15_to_23_min"},
                                                                        {K::full, "full_part"}}};
};
