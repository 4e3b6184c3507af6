// Thumbnails of 200 photos of 24 megapixels through the process's cache (its low-priority pool,
// the file's facts read for the key, the orientation applied, every picture kept), beside
// QImageReader's scaled decode of the same files alone on a pool of as many threads: what the
// cache adds to the decoding itself.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Images/ThumbnailCache.hpp"
#include "app/Images/tests/ThumbnailCacheProbe.hpp"
#include "bench/QtBenchSupport.hpp"
#include "bench/RunFolder.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int thumbnailPhotoCount = 200;
// A cell of the images tab at twice the scale.
constexpr int thumbnailPixels = 258;

// One photo of 6000 by 4000 pixels (smooth gradients with some detail, as photos compress),
// linked under 200 names: every file is decoded in full while the disk holds one.
const std::vector<fs::path>& thumbnailPhotos() {
  static const std::vector<fs::path> photos = [] {
    const fs::path folder = bench::runFolder("thumbnails");
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        line[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), ((x / 16) ^ (y / 16)) & 0x3f);
    }
    const fs::path first = folder / "photo-0.jpg";
    if (!image.save(QString::fromStdString(first.string()), "JPG", 90)) std::abort();
    std::vector<fs::path> files{first};
    for (int n = 1; n < thumbnailPhotoCount; ++n) {
      files.push_back(folder / ("photo-" + std::to_string(n) + ".jpg"));
      fs::create_hard_link(first, files.back());
    }
    return files;
  }();
  return photos;
}

void BM_ThumbnailsThroughTheCache(benchmark::State& state) {
  qtbench::qtApplication();
  const auto& photos = thumbnailPhotos();
  for (auto _ : state) {
    tallowmere::app::ThumbnailCache cache;  // empty: every picture is made
    QObject receiver;
    int ended = 0, made = 0;
    for (const auto& photo : photos)
      cache.load(tallowmere::app::ThumbnailCache::keyOf(photo, thumbnailPixels), &receiver, [&](const QImage& image) {
        ++ended;
        made += image.isNull() ? 0 : 1;
      });
    probeOf(cache).waitForLoads();
    while (ended < int(photos.size())) QCoreApplication::processEvents();
    if (made != int(photos.size())) state.SkipWithError("a thumbnail was not made");
  }
  state.counters["photos"] = double(photos.size());
}
BENCHMARK(BM_ThumbnailsThroughTheCache)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ThumbnailsReaderAlone(benchmark::State& state) {
  qtbench::qtApplication();
  const auto& photos = thumbnailPhotos();
  for (auto _ : state) {
    QThreadPool pool;
    pool.setMaxThreadCount(tallowmere::app::ThumbnailCache::loaderThreads());
    std::atomic<int> made = 0;
    for (const auto& photo : photos)
      pool.start([&made, file = QString::fromStdString(photo.string())] {
        QImageReader reader(file);
        reader.setScaledSize(reader.size().scaled(QSize(thumbnailPixels, thumbnailPixels), Qt::KeepAspectRatio));
        if (!reader.read().isNull()) ++made;
      });
    pool.waitForDone();
    if (made != int(photos.size())) state.SkipWithError("a thumbnail was not made");
  }
  state.counters["photos"] = double(photos.size());
}
BENCHMARK(BM_ThumbnailsReaderAlone)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
