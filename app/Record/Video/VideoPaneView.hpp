#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Record/Video/VideoPlaybacks.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Playback/VideoFollower.hpp"

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class VideoTile;

// The open record's screen movie, camera movie or both, on black under the record's heading,
// kept at the record player's position. One tile fills the pane, or two stand side by side, or
// the camera lies small over the screen's corner (core's `VideoPaneGeometry`). It loads the two
// movie players whenever it is refreshed (a player keeps a movie that did not change) and keeps
// each at the playhead through a `VideoFollower`, made anew when the pane is shown again or a
// movie file of the record changes.
class VideoPaneView final : public QWidget {
  Q_OBJECT

 public:
  VideoPaneView(std::shared_ptr<LibraryModel> library, VideoPlaybacks playbacks, const L10n::Strings& strings,
                QWidget* parent = nullptr);

  // The model changed: movies, tiles and lines again.
  void refresh();
  // The player moved or started or stopped: only the movies and what depends on the position.
  void beat();
  // The tile's button asks for the movie in the video window.
  std::function<void(RecordedVideo)> openWindow;

  // The tiles shown now: the screen's first.
  std::vector<VideoTile*> tiles() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the movies were started for: the record and its movie files.
  struct Started {
    base::UUID record;
    std::optional<std::filesystem::path> screen;
    std::optional<std::filesystem::path> camera;
    bool operator==(const Started&) const = default;
  };
  struct Movie {
    std::optional<std::filesystem::path> file;  // none: missing
    std::unique_ptr<VideoFollower> follower;
  };
  void start(const Started& movies);
  void follow();
  double followed(RecordedVideo video, bool playing) const;
  void layoutTiles();
  void showTiles();
  VideoTile* tileFor(RecordedVideo video, bool small);
  Movie& movie(RecordedVideo video) { return movies_[video == RecordedVideo::screen ? 0 : 1]; }

  std::shared_ptr<LibraryModel> library_;
  VideoPlaybacks playbacks_;
  const L10n::Strings& strings_;
  std::array<Movie, 2> movies_;
  std::optional<Started> started_;
  VideoTile* screenTile_ = nullptr;
  VideoTile* cameraTile_ = nullptr;
  std::vector<base::Observation> observations_;
};

}  // namespace tallowmere::app
