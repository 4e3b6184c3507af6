#pragma once

#include <QRectF>
#include <QVariantAnimation>
#include <cstdint>
#include <functional>
#include <optional>

namespace tallowmere::app {

// Moves the caret of the playing turn from where it stood to where the playhead puts it: a change
// within the same turn glides there with an ease-in-out curve, a new turn or reduced motion puts it
// there at once. Told of every drawn place, it answers where the caret is drawn now and tells
// `moved` on every step, so that only the caret's row repaints. Main thread only.
class CaretMotion final : public QObject {
  Q_OBJECT

  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class CaretMotionParts;

 public:
  static constexpr int durationMs = 100;

  explicit CaretMotion(QObject* parent = nullptr);

  // The caret's place in the line with `index` is now `target`; returns where it is drawn.
  QRectF follow(std::int64_t index, const QRectF& target, const std::function<bool()>& reduceMotion);
  QRectF drawn() const;

 signals:
  void moved(std::int64_t index);

 private:
  QVariantAnimation animation_;
  std::optional<std::int64_t> index_;
  QRectF target_;
  bool gliding_ = false;  // drawn where the glide stands, at its end once it ran
};

}  // namespace tallowmere::app
