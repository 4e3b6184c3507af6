#pragma once

#include <QImage>
#include <QObject>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/Images/ThumbnailCache.hpp"

namespace tallowmere::app {

// The pictures of the records list's image stacks, as the thumbnail cache holds them. A paint is
// only ever answered from what the cache holds: a file first met in a paint, or one whose picture
// the cache let go, is asked for once that paint is over (on the next turn of the event loop),
// its facts read and its load started then. A frame that scrolls rows with images into view thus
// reaches the screen first: a load started in the middle of it wakes a loader thread, which takes
// the window's core from it on a busy machine. `arrived` runs when an asked picture is made; a
// file that cannot be read is not asked for again. Main thread only.
class StackPictures final : public QObject {
  Q_OBJECT

 public:
  explicit StackPictures(QObject* parent = nullptr, ThumbnailCache& cache = ThumbnailCache::shared());

  // The file's picture made for `pixels`, or null (the stack then draws its ground) while it is
  // not made.
  QImage shown(const std::filesystem::path& file, int pixels);

 signals:
  void arrived();

 private:
  using Asked = std::pair<std::filesystem::path, int>;
  void askWaiting();
  void ask(const Asked& asked);

  ThumbnailCache& cache_;
  std::map<Asked, ThumbnailCache::Key> keys_;
  std::set<Asked> loading_;
  std::set<Asked> failed_;
  std::vector<Asked> waiting_;
};

}  // namespace tallowmere::app
