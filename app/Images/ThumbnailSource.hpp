#pragma once

#include <QImage>
#include <QObject>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "app/Images/ThumbnailCache.hpp"

namespace tallowmere::app {

// The pictures a painted list draws (the records list's image stacks, the transcript's images),
// asked of the thumbnail cache without a widget per picture. `picture` answers what the cache
// holds now and, the first time a file is asked for, starts its load; `arrived` runs when a
// picture that was not there is made. Painting thus never reads a file or decodes: each file's
// facts are read once, and a picture the cache let go is made again the next time it is drawn.
// What the cache holds is bounded by the cache; this keeps only each file's key. Main thread only.
class ThumbnailSource final : public QObject {
  Q_OBJECT

 public:
  explicit ThumbnailSource(QObject* parent = nullptr, ThumbnailCache& cache = ThumbnailCache::shared());

  QImage picture(const std::filesystem::path& file, int pixels);
  // Forgets every file's key (the files may have changed).
  void forget();

 signals:
  void arrived();

 private:
  using Asked = std::pair<std::filesystem::path, int>;
  ThumbnailCache& cache_;
  std::map<Asked, ThumbnailCache::Key> keys_;
  std::set<Asked> loading_;
  std::set<Asked> failed_;
};

}  // namespace tallowmere::app
