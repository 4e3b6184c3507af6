#pragma once

#include <QLabel>
#include <QTimer>

#include "app/UI/BusyLine.hpp"
#include "app/UI/KillSwitchMessage.hpp"
#include "app/UI/LoadingMark.hpp"

namespace tallowmere::app {

// The parts of the shared views that tests read and the program never asks for. Each view names
// its parts class its friend, so that its public face is what the program uses.

class BusyLineParts {
 public:
  explicit BusyLineParts(const BusyLine& line) : line_(line) {}
  QLabel& wordsLabel() const { return *line_.words_; }

 private:
  const BusyLine& line_;
};

class KillSwitchMessageParts {
 public:
  explicit KillSwitchMessageParts(const KillSwitchMessage& message) : message_(message) {}
  // The line after the message; none for a message without one.
  QLabel* closingLine() const { return message_.last_; }

 private:
  const KillSwitchMessage& message_;
};

class LoadingMarkParts {
 public:
  explicit LoadingMarkParts(const LoadingMark& mark) : mark_(mark) {}
  // Whether the mark is redrawing itself frame by frame.
  bool animates() const { return mark_.frames_.isActive(); }

 private:
  const LoadingMark& mark_;
};

inline BusyLineParts partsOf(const BusyLine& line) { return BusyLineParts(line); }
inline KillSwitchMessageParts partsOf(const KillSwitchMessage& message) { return KillSwitchMessageParts(message); }
inline LoadingMarkParts partsOf(const LoadingMark& mark) { return LoadingMarkParts(mark); }

}  // namespace tallowmere::app
