#include "app/Images/ThumbnailSource.hpp"

namespace tallowmere::app {

ThumbnailSource::ThumbnailSource(QObject* parent, ThumbnailCache& cache) : QObject(parent), cache_(cache) {}

QImage ThumbnailSource::picture(const std::filesystem::path& file, int pixels) {
  const Asked asked{file, pixels};
  auto key = keys_.find(asked);
  if (key == keys_.end()) key = keys_.emplace(asked, ThumbnailCache::keyOf(file, pixels)).first;
  if (QImage kept = cache_.find(key->second); !kept.isNull()) return kept;
  if (failed_.contains(asked) || !loading_.insert(asked).second) return {};
  cache_.load(key->second, this, [this, asked](const QImage& made) {
    loading_.erase(asked);
    // A file that cannot be read is not asked for again until the files are forgotten.
    if (made.isNull())
      failed_.insert(asked);
    else
      emit arrived();
  });
  return {};
}

void ThumbnailSource::forget() {
  keys_.clear();
  failed_.clear();
}

}  // namespace tallowmere::app
