/*
 * Decodes images to small pictures on its own thread pool and keeps them in a list ordered by use,
 * with a map from key to list position for lookup. A load answers at once from the list or sends a
 * copy of the decoder to the pool; the result is posted back to the main thread, stored, then
 * given to the caller. List, map and byte total must change together, and they are touched on the
 * main thread alone, so there is no lock.
 */
#include "app/Images/ThumbnailCache.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace tallowmere::app {

ThumbnailCache::ThumbnailCache(std::int64_t limitBytes, Decoder decoder)
    : limit_(limitBytes), decoder_(std::move(decoder)), pool_(std::make_unique<QThreadPool>()) {
  // Pictures for the eye never hold up the program's own work.
  pool_->setThreadPriority(QThread::LowPriority);
  pool_->setMaxThreadCount(loaderThreads());
}

// With 12 threads this gives 6; with 1, 2 or 3 the halving gives at most 1 and the floor of 2
// applies.
int ThumbnailCache::loaderThreads() { return std::max(2, QThread::idealThreadCount() / 2); }

ThumbnailCache::~ThumbnailCache() { pool_->waitForDone(); }

ThumbnailCache& ThumbnailCache::shared() {
  static auto* cache = new ThumbnailCache;  // lives as long as the process
  return *cache;
}

QImage ThumbnailCache::decode(const std::filesystem::path& file, int pixels) {
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setAutoTransform(true);
  const QSize stored = reader.size();  // from the header, before any pixel is decoded
  // The product is widened first because 50000 by 50000 would overflow an int. A size equal to the
  // cap still passes.
  if (!stored.isValid() || pixels <= 0 || (long long)stored.width() * stored.height() > maximumPixels) return {};
  // The reader scales before it turns the picture upright: the box is turned with it.
  const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  // A 4000 by 3000 file stored on its side, asked for at 400, has the box 3000 by 4000, fits as
  // 300 by 400 and is handed to the reader as 400 by 300. Smaller pictures are not enlarged, and a
  // 10000 by 10 strip, fitted to 400 by 0, is raised to 400 by 1.
  const QSize box = turned ? QSize(stored.height(), stored.width()) : stored;
  const QSize fitted = box.scaled(QSize(pixels, pixels), Qt::KeepAspectRatio);
  if (fitted.width() < box.width()) {
    const QSize scaled = turned ? QSize(fitted.height(), fitted.width()) : fitted;
    reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
  }
  return reader.read();
}

ThumbnailCache::Key ThumbnailCache::keyOf(const std::filesystem::path& file, int pixels) {
  const QString path = QString::fromStdString(file.string());
  const QFileInfo info(path);
  if (!info.exists()) return {path, -1, -1, pixels};
  return {path, info.size(), info.lastModified().toMSecsSinceEpoch(), pixels};
}

QImage ThumbnailCache::find(const Key& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return {};
  // Splicing moves the node without invalidating its iterator, so the map needs no update.
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void ThumbnailCache::keep(const Key& key, const QImage& image) {
  // Two loads of one key may both be under way; the second result to arrive is dropped here.
  if (image.isNull() || entries_.contains(key)) return;
  // An older picture of the same file at the same size will not be asked for again.
  for (auto it = order_.begin(); it != order_.end();) {
    if (it->first.path == key.path && it->first.pixels == key.pixels) {
      bytes_ -= it->second.sizeInBytes();
      // The map entry goes first, since its key is read from the list node erased next.
      entries_.erase(it->first);
      it = order_.erase(it);
    } else {
      ++it;
    }
  }
  order_.emplace_front(key, image);
  entries_[key] = order_.begin();
  bytes_ += image.sizeInBytes();
  // The newest picture stays even if it alone exceeds the limit.
  while (bytes_ > limit_ && order_.size() > 1) {
    bytes_ -= order_.back().second.sizeInBytes();
    entries_.erase(order_.back().first);
    order_.pop_back();
  }
}

void ThumbnailCache::load(const Key& key, QObject* receiver, std::function<void(const QImage&)> done) {
  // On a hit the callback runs before load returns, so callers must be ready for it by then.
  if (QImage kept = find(key); !kept.isNull()) return done(kept);
  QPointer<QObject> guard(receiver);
  QPointer<ThumbnailCache> self(this);
  pool_->start([key, guard, self, decoder = decoder_, done = std::move(done)]() mutable {
    QImage image = decoder(std::filesystem::path(key.path.toStdString()), key.pixels);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [key, guard, self, done = std::move(done), image = std::move(image)] {
          // Stored before the callback runs, so a find made from inside it already succeeds.
          if (self) self->keep(key, image);
          if (guard) done(image);
        },
        Qt::QueuedConnection);
  });
}

void ThumbnailCache::forget(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  for (auto it = order_.begin(); it != order_.end();) {
    if (it->first.path == path) {
      bytes_ -= it->second.sizeInBytes();
      entries_.erase(it->first);
      it = order_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tallowmere::app
