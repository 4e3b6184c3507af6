/*
 * Shows the open record's movies as tiles on black and keeps them in step with the record player.
 * A refresh finds the movie files, loads them while the pane is visible, restarts the followers if
 * the record or a file path differs, then lays out and fills the tiles. A beat skips the files and
 * layout and only moves the followers and updates the tiles. The followers act only while the
 * started state is set, which hiding clears and showing builds again.
 */
#include "app/Record/Video/VideoPaneView.hpp"

#include <QPainter>
#include <cmath>

#include "app/Record/Video/VideoTexts.hpp"
#include "app/Record/Video/VideoTile.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Playback/VideoPaneGeometry.hpp"

namespace tallowmere::app {

namespace {

constexpr std::array<RecordedVideo, 2> paneVideos{RecordedVideo::screen, RecordedVideo::camera};

std::optional<VideoPaneGeometry::Size> paneVideoSize(const OpenRecord& open, RecordedVideo video) {
  // The presence check comes first because the lines below read the optional screen or camera
  // without testing it.
  if (!VideoTexts::present(open, video)) return std::nullopt;
  if (video == RecordedVideo::screen)
    return VideoPaneGeometry::Size{double(open.screen->width), double(open.screen->height)};
  return VideoPaneGeometry::Size{double(open.camera->width), double(open.camera->height)};
}

QRect paneTileRect(const VideoPaneGeometry::Rect& rect) {
  return QRect(int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
               int(std::lround(rect.height)));
}

}  // namespace

VideoPaneView::VideoPaneView(std::shared_ptr<LibraryModel> library, VideoPlaybacks playbacks,
                             const L10n::Strings& strings, QWidget* parent)
    : QWidget(parent), library_(std::move(library)), playbacks_(std::move(playbacks)), strings_(strings) {
  setObjectName("library.video");
  // Qt no longer clears the background with this attribute, so the paint event has to cover the
  // whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A first picture found moves a paused movie onto it.
  for (const auto& playback : {playbacks_.screen, playbacks_.camera})
    observations_.push_back(playback->observe([this] {
      follow();
      showTiles();
    }));
}

std::vector<VideoTile*> VideoPaneView::tiles() const {
  std::vector<VideoTile*> shown;
  // Visibility is asked relative to the pane, so tiles count as shown even while the pane itself
  // is hidden.
  for (VideoTile* tile : {screenTile_, cameraTile_})
    if (tile && tile->isVisibleTo(this)) shown.push_back(tile);
  return shown;
}

void VideoPaneView::refresh() {
  const auto& open = library_->open();
  if (!open) return;
  setAccessibleName(QString::fromStdString(VideoTexts::paneName(strings_, *open)));
  auto fileOf = [&](RecordedVideo video) -> std::optional<std::filesystem::path> {
    if (!VideoTexts::present(*open, video)) return std::nullopt;
    auto file = video == RecordedVideo::screen ? library_->media().screenFile() : library_->media().cameraFile();
    std::error_code error;
    // The error code form doesn't throw; a path that can't be examined counts as a missing file.
    if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
    return file;
  };
  // The files are noted even while the pane is hidden, since the tiles take their missing state
  // from them.
  for (const auto video : paneVideos) movie(video).file = fileOf(video);
  if (isVisible()) {
    // Loaded on every refresh: a player keeps a movie whose file is as it was, loads one written
    // anew and closes one that went.
    for (const auto video : paneVideos)
      playbacks_.of(video)->load(movie(video).file, VideoTexts::startedAt(*open, video));
    // A refresh with the same record and paths keeps the running followers. A file rewritten under
    // the same path is loaded again above but causes no restart here.
    const Started now{open->id, movie(RecordedVideo::screen).file, movie(RecordedVideo::camera).file};
    if (started_ != now) start(now);
  }
  layoutTiles();
  showTiles();
}

void VideoPaneView::beat() {
  follow();
  showTiles();
}

// Needs an open record, which the refresh has checked. The old followers are dropped before new
// ones are made for the same playbacks.
void VideoPaneView::start(const Started& movies) {
  started_ = movies;
  const auto& open = *library_->open();
  for (const auto video : paneVideos) {
    auto& followed = movie(video).follower;
    followed.reset();
    // A present video whose file is missing still gets its follower, for when the file comes.
    if (VideoTexts::present(open, video)) followed = std::make_unique<VideoFollower>(playbacks_.of(video));
    // Both movies are first given their position as paused; the call after the loop tells them
    // together that the player is running.
    if (followed) followed->follow(false, this->followed(video, false));
  }
  if (library_->app().player().isPlaying()) follow();
}

// The position a movie should have for the player's position, given when the video starts in the
// record and the time of its first picture. Callers make sure a record is open.
double VideoPaneView::followed(RecordedVideo video, bool playing) const {
  const auto& open = *library_->open();
  return VideoPaneGeometry::followed(library_->app().player().position(), VideoTexts::onAtStartFrom(open, video),
                                     playing, playbacks_.of(video)->firstImageTime());
}

void VideoPaneView::follow() {
  // Playback observers and beats can arrive while the pane is hidden or not yet started; they stop
  // here and move no movie.
  if (!library_->open() || !started_) return;
  const bool playing = library_->app().player().isPlaying();
  for (const auto video : paneVideos)
    if (auto& follower = movie(video).follower) follower->follow(playing, followed(video, playing));
}

VideoTile* VideoPaneView::tileFor(RecordedVideo video, bool small) {
  // A reference to the member pointer, so that deleting or making a tile below updates the field
  // itself.
  VideoTile*& tile = video == RecordedVideo::screen ? screenTile_ : cameraTile_;
  // A tile gets its small or full form at construction, so a change of form needs a new tile.
  if (tile && tile->small() != small) {
    delete tile;
    tile = nullptr;
  }
  if (!tile) {
    tile = new VideoTile(video, small, playbacks_.of(video), strings_, this);
    tile->openWindow = [this, video] {
      // The pane's callback is looked up at the click, so it may be set after the tile was made.
      if (openWindow) openWindow(video);
    };
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
  }
  return tile;
}

void VideoPaneView::layoutTiles() {
  const auto& open = library_->open();
  if (!open) return;
  const auto tiles =
      VideoPaneGeometry::tiles({double(width()), double(height())}, paneVideoSize(*open, RecordedVideo::screen),
                               paneVideoSize(*open, RecordedVideo::camera));
  if (tiles.screen)
    tileFor(RecordedVideo::screen, false)->setGeometry(paneTileRect(*tiles.screen));
  else if (screenTile_)
    screenTile_->hide();
  if (tiles.camera) {
    VideoTile* camera = tileFor(RecordedVideo::camera, tiles.smallCamera);
    camera->setGeometry(paneTileRect(*tiles.camera));
    // The small camera overlaps the screen tile, and a screen tile made later would otherwise lie
    // on top of it.
    camera->raise();
  } else if (cameraTile_) {
    cameraTile_->hide();
  }
  // Tiles hidden earlier appear only now, after they have their new geometry, and so never flash
  // at the old one.
  if (tiles.screen) screenTile_->show();
  if (tiles.camera) cameraTile_->show();
}

void VideoPaneView::showTiles() {
  const auto& open = library_->open();
  if (!open) return;
  const double position = library_->app().player().position();
  for (VideoTile* tile : {screenTile_, cameraTile_}) {
    if (!tile || !tile->isVisibleTo(this)) continue;
    const RecordedVideo video = tile->video();
    const bool missing = !movie(video).file;
    const auto kind = video == RecordedVideo::screen ? SyncObjectKind::screen : SyncObjectKind::camera;
    // Where the recording is gets asked only for a missing file.
    const auto place = missing ? library_->openRecord().recordingPlace(kind) : std::nullopt;
    // The position shown is never before the video's start: with a start of 5 and the playhead at
    // 2, the tile gets 5.
    const auto from = VideoTexts::onAtStartFrom(*open, video);
    tile->showState(
        {missing,
         VideoTexts::tileLine(strings_, video, tile->small(), missing, place, library_->media().stillRefused.get(),
                              VideoTexts::isOff(*open, video, position)),
         from ? std::max(position, *from) : position});
  }
}

void VideoPaneView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutTiles();
  showTiles();
}

void VideoPaneView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Clearing the started state makes the refresh below start the movies even if record and files
  // are the same as before.
  started_.reset();
  refresh();
}

void VideoPaneView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Shown again, the movies start afresh with new followers.
  started_.reset();
}

void VideoPaneView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

}  // namespace tallowmere::app
