/*
 * Decodes pictures down to thumbnail size on a pool thread and passes each result to the main
 * thread through the application object's event queue.
 */
#include "app/Meeting/ThumbnailLoader.hpp"

#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include "app/UI/WorkPool.hpp"

namespace tallowmere::app::ThumbnailLoader {

QImage decodeScaled(const std::filesystem::path& file, QSize box) {
  QImageReader reader(QString::fromStdString(file.string()));
  const QSize size = reader.size();  // from the header, before any pixel is decoded
  // Widened before multiplying: 50000 × 50000 would overflow an int.
  if (!size.isValid() || box.isEmpty() || (long long)size.width() * size.height() > maximumPixels) return {};
  const QSize covering = size.scaled(box, Qt::KeepAspectRatioByExpanding);
  // Only ever shrinks: 4000×2000 for a 200×200 box is read as 400×200, while a picture narrower
  // than its covering size keeps its own.
  if (covering.width() < size.width()) reader.setScaledSize(covering);
  return reader.read();
}

void load(const std::filesystem::path& file, QSize box, QObject* receiver, std::function<void(QImage)> done) {
  QPointer<QObject> guard(receiver);
  workPool().start([file, box, guard, done = std::move(done)]() mutable {
    QImage image = decodeScaled(file, box);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, done = std::move(done), image = std::move(image)] {
          // Checked on the main thread, just before the call, since the receiver may go while the
          // picture is decoded.
          if (guard) done(image);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace tallowmere::app::ThumbnailLoader
