#pragma once

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <functional>

#include "app/Library/DropOutline.hpp"
#include "app/Record/CopyLineView.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/Naming/GuessCard.hpp"
#include "app/Record/Naming/VoiceStrip.hpp"
#include "app/Record/PlayerBar.hpp"
#include "app/Record/RecordHeading.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/RecordingDownloadBar.hpp"
#include "app/Record/SentLineView.hpp"
#include "app/Record/Strip/LanesTrack.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"
#include "app/Record/Transcript/CaretMotion.hpp"
#include "app/Record/Transcript/PinnedSpeakerLabel.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TranscriptRowDelegate.hpp"
#include "app/Record/Video/VideoStillView.hpp"
#include "app/Record/Video/VideoTile.hpp"
#include "app/Record/Video/VideoWindow.hpp"
#include "app/UI/KillSwitchMessage.hpp"

namespace tallowmere::app {

// The parts of the record view, its player bar, its heading lines, its transcript and its movies that
// tests press and read and the program never asks for. Each view names its parts class its friend,
// so that its public face is what the program uses.

class RecordViewParts {
 public:
  explicit RecordViewParts(const RecordView& view) : view_(view) {}
  PlayerBar& playerBar() const { return *view_.player_; }
  // The speaker strip in the player bar's row.
  TranscriptStripView& rowStrip() const { return *view_.rowStrip_; }
  // The marks of the voices still to name, beside the transcript.
  VoiceStrip& voiceStrip() const { return *view_.voiceStrip_; }
  // The notice of a transcription engine switched off by the service, while one shows.
  KillSwitchMessage* killSwitchNotice() const { return view_.killSwitch_; }

 private:
  const RecordView& view_;
};

class PlayerBarParts {
 public:
  explicit PlayerBarParts(const PlayerBar& bar) : bar_(bar) {}
  QToolButton& playButton() const { return *bar_.play_; }
  QLabel& failedLine() const { return *bar_.failed_; }
  // Beside the message while a play waits for its audio to be fetched.
  RecordingDownloadBar& fetchBar() const { return *bar_.fetchBar_; }
  LinkButton& showEveryone() const { return *bar_.showEveryone_; }
  LinkButton& tryAgain() const { return *bar_.tryAgain_; }
  QToolButton& lanesToggle() const { return *bar_.lanes_; }

 private:
  const PlayerBar& bar_;
};

class RecordHeadingParts {
 public:
  explicit RecordHeadingParts(const RecordHeading& heading) : heading_(heading) {}
  LinkButton& imagesLink() const { return *heading_.images_; }
  LinkButton& voicesLink() const { return *heading_.voices_; }

 private:
  const RecordHeading& heading_;
};

class SentLineViewParts {
 public:
  explicit SentLineViewParts(const SentLineView& line) : line_(line) {}
  QLabel& wordsLabel() const { return *line_.words_; }
  LinkButton& withdrawLink() const { return *line_.withdraw_; }
  QLabel& failedLine() const { return *line_.failed_; }

 private:
  const SentLineView& line_;
};

class CopyLineViewParts {
 public:
  explicit CopyLineViewParts(const CopyLineView& line) : line_(line) {}
  QLabel& wordsLabel() const { return *line_.words_; }

 private:
  const CopyLineView& line_;
};

class TranscriptStripViewParts {
 public:
  explicit TranscriptStripViewParts(const TranscriptStripView& strip) : strip_(strip) {}
  // The lanes area, which holds the focus and which screen readers read as the playhead's slider.
  LanesTrack& lanesTrack() const { return *strip_.track_; }

 private:
  const TranscriptStripView& strip_;
};

class TranscriptLinesViewParts {
 public:
  explicit TranscriptLinesViewParts(const TranscriptLinesView& view) : view_(view) {}
  // Where the rows read the desktop's reduce-motion setting (the desktop's own until told otherwise).
  void readReduceMotion(std::function<bool()> reduceMotion) const {
    view_.delegate_->reduceMotion = std::move(reduceMotion);
  }
  const PinnedSpeakerLabel& pinnedLabel() const { return *view_.pinned_; }
  // The outline over the turn that images dragged now would land on.
  const DropOutline& dropOutline() const { return *view_.outline_; }

 private:
  const TranscriptLinesView& view_;
};

class CaretMotionParts {
 public:
  explicit CaretMotionParts(CaretMotion& motion) : motion_(motion) {}
  // The glide itself, so that its time can be driven directly.
  QVariantAnimation& animation() const { return motion_.animation_; }

 private:
  CaretMotion& motion_;
};

class VideoStillViewParts {
 public:
  explicit VideoStillViewParts(const VideoStillView& still) : still_(still) {}
  bool showsPicture() const { return still_.look().image > 0; }

 private:
  const VideoStillView& still_;
};

class VideoTileParts {
 public:
  explicit VideoTileParts(const VideoTile& tile) : tile_(tile) {}
  QToolButton& openButton() const { return *tile_.open_; }

 private:
  const VideoTile& tile_;
};

class VideoWindowParts {
 public:
  explicit VideoWindowParts(const VideoWindow& window) : window_(window) {}
  // The switch buttons' row, shown only while the record has both movies.
  QWidget& switcher() const { return *window_.switcher_; }
  PlayerBar* playerBar() const { return window_.bar_; }

 private:
  const VideoWindow& window_;
};

class GuessCardParts {
 public:
  explicit GuessCardParts(const GuessCard& card) : card_(card) {}
  QPushButton& keepButton() const { return *card_.keep_; }

 private:
  const GuessCard& card_;
};

inline RecordViewParts partsOf(const RecordView& view) { return RecordViewParts(view); }
inline PlayerBarParts partsOf(const PlayerBar& bar) { return PlayerBarParts(bar); }
inline RecordHeadingParts partsOf(const RecordHeading& heading) { return RecordHeadingParts(heading); }
inline SentLineViewParts partsOf(const SentLineView& line) { return SentLineViewParts(line); }
inline CopyLineViewParts partsOf(const CopyLineView& line) { return CopyLineViewParts(line); }
inline TranscriptStripViewParts partsOf(const TranscriptStripView& strip) { return TranscriptStripViewParts(strip); }
inline TranscriptLinesViewParts partsOf(const TranscriptLinesView& view) { return TranscriptLinesViewParts(view); }
inline CaretMotionParts partsOf(CaretMotion& motion) { return CaretMotionParts(motion); }
inline VideoStillViewParts partsOf(const VideoStillView& still) { return VideoStillViewParts(still); }
inline VideoTileParts partsOf(const VideoTile& tile) { return VideoTileParts(tile); }
inline VideoWindowParts partsOf(const VideoWindow& window) { return VideoWindowParts(window); }

inline GuessCardParts partsOf(const GuessCard& card) { return GuessCardParts(card); }

}  // namespace tallowmere::app
