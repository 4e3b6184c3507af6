#pragma once

#include <QWidget>

namespace tallowmere::app {

class TranscriptStripView;

// The lanes area of the speaker strip as the keyboard and screen readers know it: the element
// that holds the strip's focus and that assistive technology reads as the playhead's slider. It
// draws nothing and lets the pointer through to the strip, which paints and scrubs; the keys it
// is given travel on to the strip too.
class LanesTrack final : public QWidget {
  Q_OBJECT

 public:
  explicit LanesTrack(TranscriptStripView& strip);

  TranscriptStripView& strip() const { return strip_; }

 private:
  TranscriptStripView& strip_;
};

}  // namespace tallowmere::app
