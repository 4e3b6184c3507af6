#pragma once

#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <cstdint>

#include "app/Shell/HeldDeletionQuestions.hpp"
#include "app/Shell/KeyringWaitWindow.hpp"
#include "app/Shell/PanelFollower.hpp"
#include "app/Shell/RecordingPumpTimer.hpp"
#include "app/Shell/StatusItem.hpp"

namespace tallowmere::app {

// The state of the shell's pieces that tests press and read and the program never asks for. Each
// piece names its parts class its friend, so that its public face is what the program uses.

class HeldDeletionQuestionsParts {
 public:
  explicit HeldDeletionQuestionsParts(const HeldDeletionQuestions& questions) : questions_(questions) {}
  // From the moment a question is put until its answer has been carried out.
  bool isAsking() const { return *questions_.asking_; }

 private:
  const HeldDeletionQuestions& questions_;
};

class KeyringWaitWindowParts {
 public:
  explicit KeyringWaitWindowParts(const KeyringWaitWindow& window) : window_(window) {}
  QPushButton& quitButton() const { return *window_.quit_; }
  QPushButton& continueButton() const { return *window_.continue_; }

 private:
  const KeyringWaitWindow& window_;
};

class PanelFollowerParts {
 public:
  explicit PanelFollowerParts(const PanelFollower& follower) : follower_(follower) {}
  bool isFollowing() const { return follower_.timer_.isActive(); }

 private:
  const PanelFollower& follower_;
};

class RecordingPumpTimerParts {
 public:
  explicit RecordingPumpTimerParts(const RecordingPumpTimer& pump) : pump_(pump) {}
  std::int64_t beats() const { return pump_.beats_; }
  // Milliseconds the timer waits before its next wake (0 while it does not run).
  int nextWakeMs() const { return pump_.timer_ ? pump_.timer_->interval() : 0; }

 private:
  const RecordingPumpTimer& pump_;
};

class StatusItemParts {
 public:
  explicit StatusItemParts(const StatusItem& item) : item_(item) {}
  bool isSweeping() const { return item_.sweep_.isActive(); }
  // The glyph as now drawn, and the picture the tray is given (with the clock on it in an X11 tray).
  QImage currentImage() const { return item_.image_; }
  QImage trayImage() const { return item_.trayImage_; }
  // Whether the item is published as a StatusNotifierItem (else it is Qt's tray icon).
  bool isNotifierItem() const { return static_cast<bool>(item_.notifier_); }

 private:
  const StatusItem& item_;
};

inline HeldDeletionQuestionsParts partsOf(const HeldDeletionQuestions& questions) {
  return HeldDeletionQuestionsParts(questions);
}
inline KeyringWaitWindowParts partsOf(const KeyringWaitWindow& window) { return KeyringWaitWindowParts(window); }
inline PanelFollowerParts partsOf(const PanelFollower& follower) { return PanelFollowerParts(follower); }
inline RecordingPumpTimerParts partsOf(const RecordingPumpTimer& pump) { return RecordingPumpTimerParts(pump); }
inline StatusItemParts partsOf(const StatusItem& item) { return StatusItemParts(item); }

}  // namespace tallowmere::app
