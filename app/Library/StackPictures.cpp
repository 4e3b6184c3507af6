/*
 * Answers each paint from the thumbnail cache alone and carries a miss through waiting_ and
 * loading_ until its load ends in `arrived` or in failed_.
 */
#include "app/Library/StackPictures.hpp"

#include <algorithm>

namespace tallowmere::app {

StackPictures::StackPictures(QObject* parent, ThumbnailCache& cache) : QObject(parent), cache_(cache) {}

QImage StackPictures::shown(const std::filesystem::path& file, int pixels) {
  Asked asked{file, pixels};
  if (const auto key = keys_.find(asked); key != keys_.end())
    if (QImage kept = cache_.find(key->second); !kept.isNull()) return kept;
  if (failed_.contains(asked) || loading_.contains(asked)) return {};
  // Every file a paint misses waits for one call after it, however many rows the paint drew.
  if (waiting_.empty()) QMetaObject::invokeMethod(this, &StackPictures::askWaiting, Qt::QueuedConnection);
  // Two rows that draw the same file at the same size in one paint leave a single entry here.
  if (std::find(waiting_.begin(), waiting_.end(), asked) == waiting_.end()) waiting_.push_back(std::move(asked));
  return {};
}

void StackPictures::askWaiting() {
  // The list is emptied before the loop runs, so a miss noted meanwhile finds it empty and posts a
  // call of its own.
  for (const Asked& asked : std::exchange(waiting_, {})) ask(asked);
}

void StackPictures::ask(const Asked& asked) {
  if (failed_.contains(asked) || !loading_.insert(asked).second) return;
  auto key = keys_.find(asked);
  if (key == keys_.end()) key = keys_.emplace(asked, ThumbnailCache::keyOf(asked.first, asked.second)).first;
  cache_.load(key->second, this, [this, asked](const QImage& made) {
    loading_.erase(asked);
    if (made.isNull())
      failed_.insert(asked);
    else
      emit arrived();
  });
}

}  // namespace tallowmere::app
