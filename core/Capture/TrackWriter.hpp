#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/Files.hpp"
#include "core/Capture/AudioChunk.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// Turns the chunks of one audio source into its track file and keeps the track's account of
// silence: gaps filled with zeros and why, long stretches of all-zero audio, the level of the
// last chunk and whether any sound was heard.
//
// Track time is seconds from the start of the track file (frames written / track rate). Every
// stretch of zeros the writer pads in is a gap silence, listed at once when it lasts at least
// `shortestGap` (whatever its cause, `nothingReceived` too): zeros in the file never pass for
// heard audio. Quiet silences (`allZeros`: the source itself delivered zeros) grow while they
// follow each other within a second and are listed only when they reach 10 s, at most 500 of
// them (the rest are counted).
//
// Used on the session's queue only.
class TrackWriter final {
  // What tests read of it (core/Capture/tests/TrackWriterProbe.hpp).
  friend class TrackWriterProbe;

 public:
  using Source = RecordingDetails::Source;
  using Cause = RecordingDetails::Silence::Cause;

  struct Written {
    enum class Kind { wrote, behind, conversion };
    Kind kind = Kind::wrote;
    bool heard = false;  // the chunk held a sample that is not 0 in 16 bits
    double peak = 0;     // largest 16-bit magnitude / 32767
    // Of a chunk that came late: the seconds of it that found no place (they lay over audio
    // already written, or before the silence the track still keeps for late audio).
    double droppedSeconds = 0;
    bool operator==(const Written&) const = default;
  };

  static constexpr double slack = 0.1;  // gaps and overlaps up to this are not filled or cut
  // Padding this long or longer is noted as a silence: one beat of the session.
  static constexpr double shortestGap = 0.05;
  // A sound device's clock runs a little fast or slow against host time (tens to hundreds of
  // parts per million). Where a chunk starts within `slack` of the written end but more than
  // `driftTolerance` away from it, the chunk is stretched or shrunk by whole frames, at most
  // `driftRatio` of the frames written, until the track is back in step: hours of a drifting
  // device lose no audio and gain no silence, and the track stays within milliseconds of the host
  // time line. 0.1 % changes the pitch by under two cents, which no one hears.
  static constexpr double driftTolerance = 0.005;
  static constexpr double driftRatio = 0.001;
  static constexpr double quietJoin = 1.0;       // quiet silences closer than this join
  static constexpr double shortestQuiet = 10.0;  // quiet silences shorter than this are forgotten
  static constexpr std::int64_t mostQuietListed = 500;
  // Silence written for a gap stays open to the audio of that stretch for this long after it
  // (longer than any ring holds): audio a sound server hands over late carries its own time and
  // takes the place of the zeros written while it was awaited.
  static constexpr double placeableSeconds = 120;

  [[nodiscard]] static base::files::FileResult<std::unique_ptr<TrackWriter>> create(Source source,
                                                                                    const base::files::Path& url,
                                                                                    double trackRate);
  ~TrackWriter();
  TrackWriter(const TrackWriter&) = delete;
  TrackWriter& operator=(const TrackWriter&) = delete;

  // Writes a chunk whose first sample lies at `start` seconds of track time. A chunk that begins
  // before the written end (by more than `slack`) came late: its samples go where they belong
  // over silence written for them, the rest of it past the end; what lies over written audio is
  // dropped and counted. The first audio of a track is placed so whenever it begins before the
  // written end: frames before the track's start have no place in it.
  [[nodiscard]] base::files::FileResult<Written> write(const AudioChunk& chunk, double start);
  // Appends silence up to `trackTime`; true when at least `shortestGap` was added (and noted).
  [[nodiscard]] base::files::FileResult<bool> pad(double trackTime, Cause cause);
  // The same for a gap in the audio: its cause is `pendingCause`, else an `overrun` when the ring
  // refused chunks (`lostAudio`), else `nothingReceived`.
  [[nodiscard]] base::files::FileResult<bool> padGap(double trackTime);
  // Closes a run of all-zero audio at the written end.
  void endZeroRun();
  // Finishes the file (writes its real length and closes it).
  [[nodiscard]] base::files::FileResult<void> finish() { return writer_->finish(); }

  RecordingDetails::Track summary() const;
  // Counts every change of the silences `summary` lists (one noted, one listed, one that late
  // audio filled): the session writes its details when this moved, so a crash cannot lose a
  // silence the track already holds.
  std::int64_t silenceChanges() const { return silenceChanges_; }

  Source source() const { return source_; }
  const CAFWriter& file() const { return *writer_; }
  double writtenSeconds() const;

  // Set by the session: the cause of the next gap, and whether the ring refused chunks.
  std::optional<Cause> pendingCause;
  bool lostAudio = false;
  // Read by the session.
  double level() const { return level_; }
  bool hasHeardSound() const { return hasHeardSound_; }

  // The 16-bit value of one sample: clamped to -1 ... 1, scaled by 32767 and cut toward zero.
  // A sample that is not a finite number becomes 0.
  static std::int16_t toPCM16(float sample);
  // Whether a silence of this cause is a quiet one.
  static bool isQuiet(Cause cause);

 private:
  class Converter;
  TrackWriter(Source source, std::unique_ptr<CAFWriter> writer);

  std::vector<float> convert(const std::vector<float>& samples, double rate);
  std::vector<float>& prepared(const AudioChunk& chunk);
  base::files::FileResult<Written> placeLate(const std::vector<float>& samples, std::int64_t first);
  base::files::FileResult<void> append(const std::vector<float>& samples, Written& written);
  void unnote(std::int64_t from, std::int64_t to);
  void keepInStep(std::vector<float>& samples, double gap);
  // The level and the zero runs of samples at `at`, from their sum of squares.
  void measure(bool sound, double squares, std::size_t count, double at);
  void closeZeroRun(double end);
  void note(double at, double length, Cause cause);
  void settleOpen();

  Source source_;
  std::unique_ptr<CAFWriter> writer_;
  std::map<double, std::unique_ptr<Converter>> converters_;
  std::vector<RecordingDetails::Silence> silences_;
  std::int64_t silenceChanges_ = 0;
  std::int64_t quietListed_ = 0;
  std::int64_t omittedCount_ = 0;
  double omittedLength_ = 0;
  // The quiet silence still growing, with unrounded times (rounded when listed).
  struct Open {
    double at;
    double length;
    Cause cause;
  };
  std::optional<Open> open_;
  bool wroteAudio_ = false;
  std::optional<double> zeroRunStart_;
  double level_ = 0;
  bool hasHeardSound_ = false;
  double driftAllowance_ = 0;  // frames that may still be added or taken out for drift
  std::int64_t driftFrames_ = 0;
  // Runs of zeros written for gaps that no audio has taken the place of yet, in frames, oldest
  // first, none ending more than `placeableSeconds` before the written end.
  struct Padding {
    std::int64_t from;
    std::int64_t to;
  };
  std::vector<Padding> padding_;
  // What `prepared` and `append` work in, kept from one chunk to the next so that a chunk costs
  // no allocation.
  std::vector<float> prepared_;
  std::vector<std::int16_t> pcm_;
};

}  // namespace tallowmere
