#pragma once

#include <QLabel>
#include <string>

namespace tallowmere::app {

// The small mark on a movie's first picture while the playhead is before it: a camera and the
// time the movie begins ("Still at 0:05"). One piece of static text for assistive technology.
class StillMark final : public QLabel {
  Q_OBJECT

 public:
  StillMark(const char* identifier, QWidget* parent = nullptr);
  // The mark's words and the longer sentence of its tooltip and accessible name.
  void setWords(const std::string& words, const std::string& label);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tallowmere::app
