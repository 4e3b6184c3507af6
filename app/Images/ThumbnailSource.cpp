#include "app/Images/ThumbnailSource.hpp"

#include <functional>
#include <utility>

namespace tallowmere::app {

ThumbnailSource::ThumbnailSource(QObject* parent, ThumbnailCache& cache) : QObject(parent), cache_(cache) {}

std::size_t ThumbnailSource::Hash::operator()(const Asked& asked) const {
  return std::hash<std::string_view>{}(asked.path) ^ (static_cast<std::size_t>(asked.pixels) * 0x9e3779b97f4a7c15ULL);
}

QImage ThumbnailSource::picture(const std::filesystem::path& file, int pixels) {
  auto found = pictures_.find(Asked{file.native(), pixels});
  if (found == pictures_.end()) found = pictures_.emplace(Kept{file.native(), pixels}, Picture{}).first;
  Picture& picture = found->second;
  if (picture.stage == Stage::made) {
    if (QImage kept = cache_.find(*picture.key); !kept.isNull()) return kept;
    picture.stage = Stage::unasked;  // the cache let it go
  }
  if (picture.stage != Stage::unasked) return {};
  // Every file a paint misses waits for one call after it, however many rows the paint drew.
  if (waiting_.empty()) QMetaObject::invokeMethod(this, &ThumbnailSource::askWaiting, Qt::QueuedConnection);
  picture.stage = Stage::waiting;
  waiting_.push_back(&*found);
  return {};
}

void ThumbnailSource::forget() {
  // Entries stay where they are: a paint's waiting asks and the loads under way point at them.
  for (auto& [file, picture] : pictures_) {
    if (picture.stage == Stage::waiting || picture.stage == Stage::loading) continue;
    picture.key.reset();
    picture.stage = Stage::unasked;
  }
}

void ThumbnailSource::askWaiting() {
  for (Entry* picture : std::exchange(waiting_, {})) ask(*picture);
}

void ThumbnailSource::ask(Entry& picture) {
  auto& [file, state] = picture;
  if (!state.key) state.key = ThumbnailCache::keyOf(file.path, file.pixels);
  state.stage = Stage::loading;
  cache_.load(*state.key, this, [this, &state](const QImage& made) {
    state.stage = made.isNull() ? Stage::failed : Stage::made;
    if (!made.isNull()) emit arrived();
  });
}

}  // namespace tallowmere::app
