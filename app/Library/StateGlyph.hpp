#pragma once

#include <QWidget>
#include <functional>

#include "app/UI/HoverTracking.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere::app {

// The small mark beside a voice whose name is a guess: a question mark, turning into a check mark
// under the pointer when the guess has a name, and a click then keeps that name. Its tooltip says
// whence the guess came, or offers to keep it while the pointer is over it. The row that holds it
// carries its words for screen readers. Main thread only.
class StateGlyph final : public HoverTracking<QWidget> {
 public:
  static constexpr int side = 14;

  StateGlyph(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  void setState(const VoiceState& state);
  const VoiceState& state() const { return state_; }
  // The mark drawn now: "?", "✓" or "!".
  QString mark() const;

  std::function<void()> keep;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void hoverChanged() override;

 private:
  bool keepsName() const;
  void showTip();

  const L10n::Strings& strings_;
  Appearance appearance_;
  VoiceState state_;
};

}  // namespace tallowmere::app
