/*
 * Turns a drop into a list of `ReportDroppedFile`. The drag handlers answer whether it is welcome,
 * then `dropEvent` hands the content to `read`, which prefers local files and falls back to image
 * data. Files pass through `readFile` on a worker and return by a queued call, so `filesDropped`
 * fires after `dropEvent` has handed them over; for image data it fires before `read` returns.
 */
#include "app/Reports/ReportDropView.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "app/Hosts/ImageDrop.hpp"
#include "app/UI/CopyDrop.hpp"
#include "app/UI/WorkPool.hpp"

namespace tallowmere::app::reports {

ReportDropView::ReportDropView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

namespace {

std::vector<std::string> droppedLocalFiles(const QMimeData& data) {
  std::vector<std::string> files;
  if (!data.hasUrls()) return files;
  for (const auto& url : data.urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace

// A local file of whatever type passes, so a text file is accepted here and later comes out of
// `readFile` with its name but no data.
bool ReportDropView::canTake(const QMimeData& data) { return !droppedLocalFiles(data).empty() || data.hasImage(); }

ReportDroppedFile ReportDropView::readFile(const std::string& path) {
  ReportDroppedFile file;
  file.name = std::filesystem::path(path).filename().string();
  const auto type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
  if (!type.isDefault()) file.type = type.name().toStdString();
  if (!file.type || !file.type->starts_with("image/")) return file;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return file;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return file;
  if (size > std::uintmax_t(ImageDrop::maximumBytes)) {
    file.unreadBytes = static_cast<std::int64_t>(size);
    return file;
  }
  QFile opened(QString::fromStdString(path));
  if (!opened.open(QIODevice::ReadOnly)) return file;
  // Asks for one byte more than the cap, so a file that grew after the size check shows as too
  // long and is left without data instead of being cut short. An empty image file gives present
  // but empty data.
  auto bytes = opened.read(ImageDrop::maximumBytes + 1);
  if (opened.error() == QFileDevice::NoError && bytes.size() <= ImageDrop::maximumBytes) file.data = std::move(bytes);
  return file;
}

bool ReportDropView::read(const QMimeData& data, QObject* receiver,
                          std::function<void(std::vector<ReportDroppedFile>)> then) {
  auto files = droppedLocalFiles(data);
  if (!files.empty()) {
    QPointer<QObject> guard(receiver);
    workPool().start([files = std::move(files), guard, then = std::move(then)] {
      auto read = std::make_shared<std::vector<ReportDroppedFile>>();
      for (const auto& path : files) read->push_back(readFile(path));
      if (!guard) return;
      QMetaObject::invokeMethod(
          guard.data(),
          [guard, read, then] {
            if (guard && then) then(std::move(*read));
          },
          Qt::QueuedConnection);
    });
    // Returned before the worker's results are known, so a drop whose files all prove unreadable
    // still counts as taken.
    return true;
  }
  auto images = ImageDrop::readAll(data);
  if (images.empty()) return false;
  std::vector<ReportDroppedFile> dropped;
  for (auto& image : images)
    dropped.push_back({std::move(image.data), image.file ? image.file->filename().string() : std::string(),
                       std::nullopt, std::nullopt});
  if (then) then(std::move(dropped));
  return true;
}

void ReportDropView::dragEnterEvent(QDragEnterEvent* event) {
  answerCopyDrop(*event, accepts && accepts() && event->mimeData() && canTake(*event->mimeData()));
}

// The content was checked when the drag entered; only the answer of `accepts` is asked for again
// as it moves.
void ReportDropView::dragMoveEvent(QDragMoveEvent* event) { answerCopyDrop(*event, accepts && accepts()); }

void ReportDropView::dropEvent(QDropEvent* event) {
  if (!(accepts && accepts()) || !event->mimeData()) return event->ignore();
  const bool taken =
      read(*event->mimeData(), this, [this](std::vector<ReportDroppedFile> files) { emit filesDropped(files); });
  answerCopyDrop(*event, taken);
}

}  // namespace tallowmere::app::reports
