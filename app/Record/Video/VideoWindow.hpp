#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/Record/Video/VideoPlaybacks.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Playback/VideoFollower.hpp"

class QToolButton;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class PlayerBar;
class TranscriptStripView;
class VideoStillView;
class VideoView;

// The separate, resizable window that shows one movie of the open record larger, with the
// record's player bar under it. There is one for the whole program; it is hidden when closed and
// shown again with its size and place. It shows what the video pane loaded and never loads a
// movie itself. With both a screen and a camera movie, two buttons over the movie switch between
// them (the desktop has no title-bar accessories). It keeps the record it was shown for in step
// with the library: when the library opens another record, the window shows the same kind of
// movie of it, or hides when it has none. Space plays or pauses the record.
class VideoWindow final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class VideoWindowParts;

 public:
  static constexpr QSize firstSize{1000, 700};

  VideoWindow(VideoPlaybacks playbacks, const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  ~VideoWindow() override;

  // Shows the window for the library's open record and that movie; nothing without an open record.
  void show(const std::shared_ptr<LibraryModel>& library, RecordedVideo video);
  void setAppearance(Appearance appearance);

  std::optional<RecordedVideo> video() const { return video_; }
  std::optional<base::UUID> record() const { return record_; }
  QToolButton& screenSwitch() const { return *screenSwitch_; }
  QToolButton& cameraSwitch() const { return *cameraSwitch_; }
  VideoView* movie() const { return movie_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showContent(LibraryModel& library, RecordedVideo video);
  void makeBar(const std::shared_ptr<LibraryModel>& library);
  // The library told of a change: the open record followed, the bar and the movie redrawn.
  void libraryChanged();
  void beat();
  void follow();
  void placeMovie();

  VideoPlaybacks playbacks_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  std::weak_ptr<LibraryModel> library_;
  std::optional<RecordedVideo> video_;
  std::optional<base::UUID> record_;
  bool shownBefore_ = false;
  std::unique_ptr<VideoFollower> follower_;
  QWidget* movieArea_;
  VideoView* movie_ = nullptr;
  VideoStillView* still_ = nullptr;
  QWidget* switcher_;
  QToolButton* screenSwitch_;
  QToolButton* cameraSwitch_;
  QWidget* barArea_;
  PlayerBar* bar_ = nullptr;
  TranscriptStripView* strip_ = nullptr;
  std::vector<base::Observation> observations_;
  std::vector<base::Observation> libraryObservations_;
};

}  // namespace tallowmere::app
