#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/Meeting/MeetingActions.hpp"
#include "app/Meeting/MeetingViewContext.hpp"
#include "app/Meeting/WidgetsById.hpp"
#include "base/UUID.hpp"

class QGridLayout;
class QLabel;
class QPushButton;

namespace tallowmere::app {

class ConfirmationLine;

// The screenshots taken during the recording, two to a row, each with a remove button; the line
// answering the last screenshot action; and the take button with the number kept, or, where
// screen capture is not allowed, a card saying so with a way to the settings. Thumbnails are
// decoded small, off the main thread, once per file.
class ScreenshotsSection : public QWidget {
 public:
  static constexpr int thumbnailHeight = 96;

  ScreenshotsSection(MeetingViewContext context, MeetingActions actions, QWidget* parent = nullptr);
  void refresh(bool canScreenshot);

  class Thumbnail;
  std::vector<Thumbnail*> thumbnails() const;

 private:
  MeetingViewContext context_;
  MeetingActions actions_;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  KeptWidgets<Thumbnail> shown_;
  ConfirmationLine* line_;
  QWidget* buttonRow_;
  QPushButton* take_;
  QLabel* count_;
  QWidget* refused_;
};

// One screenshot: its picture cropped to fill the cell (a plain ground until it is read, or when
// it cannot be), and a remove button in its corner.
class ScreenshotsSection::Thumbnail : public QWidget {
 public:
  Thumbnail(MeetingViewContext context, base::UUID imageID, QWidget* parent);
  void refresh(const std::optional<std::filesystem::path>& file, double time);
  const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MeetingViewContext context_;
  base::UUID imageID_;
  std::optional<std::filesystem::path> file_;
  bool loaded_ = false;
  QImage picture_;
  QPushButton* remove_;
};

}  // namespace tallowmere::app
