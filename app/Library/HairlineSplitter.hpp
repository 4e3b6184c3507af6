#pragma once

#include <QColor>
#include <QSplitter>

namespace tallowmere::app {

// A splitter whose dividers are hairlines of one colour. The dividers paint themselves: a style
// sheet on the splitter would put every pane under the style-sheet style, which then draws text
// fields and labels with the application's colours instead of the window's (dark mode broke so).
class HairlineSplitter final : public QSplitter {
 public:
  HairlineSplitter(Qt::Orientation orientation, QColor hairline, QWidget* parent);

 protected:
  QSplitterHandle* createHandle() override;

 private:
  QColor hairline_;
};

}  // namespace tallowmere::app
