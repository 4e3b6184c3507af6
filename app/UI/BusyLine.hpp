#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "app/UI/LoadingMark.hpp"
#include "core/Localization/Key.hpp"

namespace tallowmere::app {

// The loading mark followed, after a short delay, by words that say what is being waited for.
// Quick waits show the mark alone; a change of words hides the old ones at once and shows the new
// ones after the same delay.
class BusyLine : public QWidget {
  // The tests' way to its parts (app/UI/tests/UIParts.hpp).
  friend class BusyLineParts;

 public:
  static constexpr int delayMilliseconds = 400;

  BusyLine(const L10n::Strings& strings, platform::DesktopLook look, QWidget* parent = nullptr,
           LoadingMark::Clock clock = LoadingMark::secondsSinceReferenceDate);

  void setWords(std::optional<L10n::Key> words);
  void setLook(platform::DesktopLook look);

  LoadingMark& mark() { return *mark_; }

 private:
  void showWords();

  const L10n::Strings& strings_;
  platform::DesktopLook look_;
  LoadingMark* mark_;
  QLabel* words_;
  std::optional<L10n::Key> key_;
  QTimer delay_;
};

}  // namespace tallowmere::app
