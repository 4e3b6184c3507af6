/*
 * Puts transcript text on the application's clipboard through Qt, either in two formats at once or
 * as plain words alone.
 */
#include "app/Record/Transcript/TranscriptPasteboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/Export/TranscriptCopy.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOutput.hpp"

namespace tallowmere::app::TranscriptPasteboard {

void write(const std::string& plain, const std::string& markdown) {
  // The clipboard takes ownership of this object in `setMimeData`, so nothing here deletes it.
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(plain));
  data->setData(markdownType, QByteArray::fromStdString(markdown));
  QGuiApplication::clipboard()->setMimeData(data);
}

bool copyFrom(const LibraryModel& library, bool selectedOnly) {
  const auto copied = library.output().transcriptCopy(selectedOnly);
  // Leaving before `write` keeps what the clipboard already held.
  if (!copied) return false;
  write(copied->plain, copied->markdown);
  return true;
}

void writePlain(const std::string& plain) { QGuiApplication::clipboard()->setText(QString::fromStdString(plain)); }

}  // namespace tallowmere::app::TranscriptPasteboard
