#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Clock.hpp"
#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {

// One part of one track.
struct PartKey {
  RecordingSource source = RecordingSource::microphone;
  int index = 0;
  auto operator<=>(const PartKey&) const = default;
};

// What is known of a part whose request is under way.
struct InFlightPart {
  double audioSeconds = 0;                             // the part's length
  int attempt = 0;                                     // the client's attempt last reported
  double uploaded = 0;                                 // fraction of the body sent in that attempt
  std::optional<base::Clock::WallTime> uploadEndedAt;  // when the body was seen completely sent in that attempt
  double reported = 0;                                 // the progress last reported for the part
  bool delivered = false;  // the whole body went out in some attempt: the service has the audio
};

// The parts in flight of one job and the progress estimated inside them. The upload counts for a
// tenth of a part and the service's work for nine tenths, estimated from the speeds measured
// during the job; a part's figure never goes down and never passes the stop fraction before its
// answer arrives. Upload reports may come from any thread, so every operation takes a lock.
class InFlightParts {
 public:
  struct Ended {
    double waitSeconds = 0;  // from the end of the upload to the answer; 0 when not seen or negative
    std::optional<base::Clock::WallTime> uploadEndedAt;
    // Whether the service received the part's audio: it answered, or a whole body went out.
    bool delivered = false;
  };

  // A new job: nothing in flight, no speed measured yet.
  void startJob();
  void start(PartKey key, double audioSeconds);
  // An upload report: a late report of an earlier attempt changes nothing; a later attempt starts over.
  void noteUpload(PartKey key, int attempt, double fraction, base::Clock::WallTime now);
  // The part ended with an answer: measures the service's speed from the end of its upload.
  Ended answered(PartKey key, base::Clock::WallTime now);
  // The part ended without an answer.
  Ended dropped(PartKey key);
  // Parts' worth of work done inside the parts in flight. `assumedRate` (audio seconds per second
  // of waiting) holds until a speed was measured.
  double within(double assumedRate, double stopFraction, base::Clock::WallTime now);
  std::size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::map<PartKey, InFlightPart> parts_;
  std::vector<double> measuredRates_;

  std::optional<InFlightPart> take(PartKey key);
};

}  // namespace tallowmere
