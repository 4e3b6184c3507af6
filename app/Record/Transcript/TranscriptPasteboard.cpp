#include "app/Record/Transcript/TranscriptPasteboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tallowmere::app::TranscriptPasteboard {

void write(const std::string& plain, const std::string& markdown) {
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(plain));
  data->setData(markdownType, QByteArray::fromStdString(markdown));
  QGuiApplication::clipboard()->setMimeData(data);
}

void writePlain(const std::string& plain) { QGuiApplication::clipboard()->setText(QString::fromStdString(plain)); }

}  // namespace tallowmere::app::TranscriptPasteboard
