#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tallowmere::platform {

// Host times of the audio a record stream hands over, by the stream's own position: the frame
// at position p lies at `origin + p / rate`. How late audio is read changes nothing: a backlog
// the server kept while this process stood still is timed where it was recorded, however late it
// arrives.
//
// The position is tied to the host clock by measurements: each fragment comes with "now less the
// audio waiting to be read, this fragment included", which is never earlier than the truth
// (audio that came late or still sits in the socket only makes it later). So
//  - at the start the origin is the earliest measurement of the first `tieSeconds`;
//  - later, the origin follows the earliest measurements of each stretch of `settleSeconds` at
//    most `slewRatio` of the stretch's time or of the audio read in it, whichever is less (a
//    stretch across a stall, or one that reads a backlog, moves it little): down by the stretch's
//    own earliest (a measurement is never too early), up only by the earliest of the last
//    `raiseStretches` stretches (a busy machine reads late for a while). A device whose clock runs a little fast or
//    slow against host time stays in step, and no burst of late reads moves it far;
//  - after the reader stood still for at least half of what the server keeps (`keptSeconds`), a
//    whole stretch whose measurements all lie late by `lostSeconds` or more, and agree with each
//    other (or two stretches in a row whose earliest measurements agree: a busy machine reads
//    late by more than that now and then), shows frames that the server never delivered (its
//    queue ran over): the position skips them, and `next` says how many, so that the track pads
//    them and marks them. Without such a
//    stall nothing is taken for lost: a busy machine reads late for a while, and its "caught up"
//    reads may still leave audio in the socket.
// A hole the server reports skips its frames the same way (`skip`); a stream moved to another
// device is tied afresh (`restart`).
class StreamClock {
 public:
  static constexpr double tieSeconds = 0.25;
  static constexpr double settleSeconds = 0.5;
  static constexpr double slewRatio = 0.0005;
  static constexpr double lostSeconds = 0.05;
  static constexpr double agreement = 0.06;  // measurements of a stretch this close agree
  static constexpr int raiseStretches = 4;
  // The server's account of where the loss lies is taken when it lies this close to where the
  // time of the reader's going on puts it (`serverKeptUntil`).
  static constexpr double serverAgreement = 0.1;

  // `keptSeconds`: how much unread audio the server keeps for the stream.
  StreamClock(double rate, double keptSeconds) : rate_(rate), kept_(keptSeconds) {}

  struct Timed {
    double at = 0;                // host time of the fragment's first frame
    std::int64_t lostFrames = 0;  // frames the server lost before it (now skipped)
    // Where those frames were lost, as a position before the skip: the end of what the server
    // kept while the reader stood still, where a fragment read since begins. The frames from there to this fragment
    // (the audio that came after the reader went on) lie `lostFrames` later than their position said.
    std::int64_t lostAt = 0;
  };
  // Times the next fragment from its measurement. `caughtUp`: nothing more waited to be read
  // behind it, so its measurement is close to the truth. `resumedAt`: from when on the server
  // takes audio in again if the reader stood still before this read (it makes room in the queue).
  Timed next(double measured, bool caughtUp, double resumedAt);
  Timed next(double measured, bool caughtUp) { return next(measured, caughtUp, measured); }
  // Whether the reader stood still long enough for the server to drop audio and the clock has
  // not yet seen whether it did: a reader that wants the audio after a loss in its place holds
  // what it reads meanwhile.
  bool mayHaveLost() const { return mayHaveLost_; }
  // The server's own account, asked for as the reader went on after a stall that may have lost
  // audio: it had taken audio in up to `position` (in this clock's positions). It drops what does
  // not fit whole into its full queue and makes room again only by sending what it kept, which
  // waits for the reader to empty the socket; so an answer given before that is exactly the end of
  // what it kept, where the loss lies, which the time of the reader's going on tells only to within
  // a fragment read. An answer given later lies a server block or more past it; one that lies
  // further than `serverAgreement` from the time's (another server's count, say), before the
  // stall, or past what has been read when the loss is found, is not taken.
  void serverKeptUntil(std::int64_t position);
  // The fragment just timed held `frames` frames.
  void advance(std::int64_t frames) { position_ += frames; }
  // The server skipped `frames` frames (a hole in the stream).
  void skip(std::int64_t frames) { position_ += frames; }
  // The stream records another device now: the next fragment is timed by its measurement.
  void restart();

  std::int64_t position() const { return position_; }
  // Whether the first `tieSeconds` since the tie are over, in audio read and in time: until then
  // the origin may still come down by a server block, or by a backlog the first reads took in a
  // burst, so a reader that wants no time to go back holds the audio.
  bool settled() const { return origin_ && !tying(); }
  // The host time of the frame at `position`, by the tie as it is now.
  double timeOf(std::int64_t position) const { return origin_.value_or(0) + double(position) / rate_; }

 private:
  std::int64_t nearestReadTo(std::int64_t position) const;
  // Where the loss lies: the server's account where it agrees with `fromTime`, else `fromTime`.
  std::int64_t seamNear(std::int64_t fromTime) const;
  bool tying() const {
    return double(position_ - firstPosition_) / rate_ < tieSeconds || lastMeasured_.value_or(0) - tiedAt_ < tieSeconds;
  }

  double rate_;
  double kept_;
  std::int64_t position_ = 0;
  std::optional<double> lastMeasured_;
  bool mayHaveLost_ = false;        // the reader stood still long enough for the server to drop audio
  double stallResumedAt_ = 0;       // when the server took audio in again after that stall
  std::int64_t stallPosition_ = 0;  // the position then
  std::optional<double> origin_;
  std::int64_t firstPosition_ = 0;  // where the current tie began
  double tiedAt_ = 0;               // the measurement it began with
  // The stretch of measurements under way: when it began (host time) and its implied origins.
  double stretchStart_ = 0;
  std::int64_t stretchPosition_ = 0;  // the position when the stretch began
  std::optional<double> earliest_;
  std::optional<double> latest_;
  // Since a stall, the earliest implied origin of the stretch before this one.
  std::optional<double> earliestBefore_;
  // Since a stall, the position of each fragment read: the server takes audio in again a whole
  // block at a time, so the loss ends where one of them begins.
  std::vector<std::int64_t> readsSinceStall_;
  // Since a stall, where the server said the audio it kept ends.
  std::optional<std::int64_t> serverKeptUntil_;
  // The earliest implied origins of the last stretches, the newest last.
  std::vector<double> recent_;
};

}  // namespace tallowmere::platform
