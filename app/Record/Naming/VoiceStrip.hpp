#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Naming/VoiceStates.hpp"

namespace tallowmere::app {

// The narrow strip beside the transcript with a mark for every turn whose voice still needs a
// name (orange) or a confirmation (cyan), placed by time. The pointer picks the nearest mark
// within 5 points, which grows; a click jumps there. All marks are painted in one pass; screen
// readers get one element per mark (with a jump action) from the strip's accessible interface.
class VoiceStrip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int stripWidth = 10;

  VoiceStrip(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  // The places to mark and the open record's length (0 without one); repaints only on a change.
  void setPlaces(std::vector<StripPlace> places, double length);
  // Jumps to the place's line (the library model's `jumpToPlace`).
  std::function<void(std::int64_t line)> jump;

  const std::vector<StripPlace>& places() const { return places_; }
  std::optional<std::int64_t> hovered() const { return hovered_; }
  // The words of the place for screen readers, and its mark's rectangle.
  QString placeWords(std::size_t place) const;
  QRect placeRect(std::size_t place) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::optional<std::size_t> nearest(double y) const;

  const L10n::Strings& strings_;
  Appearance appearance_;
  std::vector<StripPlace> places_;
  double length_ = 0;
  std::optional<std::int64_t> hovered_;
};

}  // namespace tallowmere::app
