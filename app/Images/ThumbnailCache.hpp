#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>

class QThreadPool;

namespace tallowmere::app {

// The process's downscaled pictures of image files, shared by every view that shows one. A
// picture is kept under the file's path, size and modification time and the pixel size it was
// made for, so a file replaced at the same path is made again; the cache holds at most
// `limitBytes` of pixels (the least recently used go first) and lets go of every picture of a
// file that was removed. Pictures are made on a pool of low-priority threads, the image's own
// orientation applied; nothing that failed is kept. Main thread only, except `decode`.
class ThumbnailCache final : public QObject {
  Q_OBJECT
  // What tests wait for (app/Images/tests/ThumbnailCacheProbe.hpp).
  friend class ThumbnailCacheProbe;

 public:
  struct Key {
    QString path;
    qint64 bytes = -1;
    qint64 modified = -1;  // milliseconds since the epoch
    int pixels = 0;        // the longer side at most
    bool operator==(const Key&) const = default;
    std::weak_ordering operator<=>(const Key&) const = default;
  };
  // Makes the picture of a file at most `pixels` on its longer side; null when it cannot.
  using Decoder = std::function<QImage(const std::filesystem::path&, int pixels)>;

  static constexpr std::int64_t defaultLimitBytes = 96LL * 1024 * 1024;
  // Pictures whose header claims more pixels than this are not decoded at all.
  static constexpr long long maximumPixels = 120'000'000;

  explicit ThumbnailCache(std::int64_t limitBytes = defaultLimitBytes, Decoder decoder = decode);
  ~ThumbnailCache() override;

  // The one cache of the program.
  static ThumbnailCache& shared();
  // How many pictures are made at once: half the cores, at least two.
  static int loaderThreads();
  // The decoding the cache uses, on the calling thread: scaled while it is read, upright.
  static QImage decode(const std::filesystem::path& file, int pixels);
  // The key of the file as it is on disk now (a missing file has none of its facts).
  static Key keyOf(const std::filesystem::path& file, int pixels);

  // The picture kept under the key; null when there is none.
  QImage find(const Key& key);
  // Makes the picture of the key's file unless it is kept; `done` runs on the main thread with
  // it (null when it could not be made), only while `receiver` still exists.
  void load(const Key& key, QObject* receiver, std::function<void(const QImage&)> done);
  // Lets go of every picture of the file.
  void forget(const std::filesystem::path& file);

  std::int64_t bytes() const { return bytes_; }
  std::size_t count() const { return entries_.size(); }

 private:
  void keep(const Key& key, const QImage& image);

  std::int64_t limit_;
  Decoder decoder_;
  std::unique_ptr<QThreadPool> pool_;
  std::int64_t bytes_ = 0;
  // Most recently used first.
  std::list<std::pair<Key, QImage>> order_;
  std::map<Key, std::list<std::pair<Key, QImage>>::iterator> entries_;
};

}  // namespace tallowmere::app
