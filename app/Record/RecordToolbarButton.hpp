#pragma once

#include <QAbstractButton>
#include <functional>

#include "core/Appearance/Colour.hpp"
#include "core/Environment/RecordingActivity.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// The library toolbar's recording button: it starts a recording when none runs and finishes the
// running one otherwise. While a recording runs or is paused it shows the time recorded beside
// its words, so the window tells at a glance that a recording is under way. It draws what it is
// shown and calls the actions it is given; it decides nothing itself.
class RecordToolbarButton final : public QAbstractButton {
  Q_OBJECT

 public:
  RecordToolbarButton(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  // The recording under way (or none), and whether a new one could start now.
  void showActivity(const RecordingActivity& activity, bool canStart);
  void setAppearance(Appearance appearance);
  std::function<void()> startRecording;
  std::function<void()> finishRecording;

  // The words and the clock the face shows; the clock is empty while nothing is recorded.
  QString words() const;
  QString clock() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void press();
  // The clock's room: its widest form, so the words beside it do not move as it runs.
  double clockWidth() const;

  const L10n::Strings& strings_;
  Appearance appearance_;
  RecordingActivity activity_;
  bool canStart_ = false;
};

}  // namespace tallowmere::app
