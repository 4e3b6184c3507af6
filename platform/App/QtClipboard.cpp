/*
 * Puts text on the desktop clipboard with a hint for clipboard managers, and counts the changes Qt
 * reports in a counter shared with a signal handler.
 */
#include "platform/App/QtClipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

namespace tallowmere::platform {

QtClipboard::QtClipboard() : watcher_(std::make_unique<QObject>()) {
  // The handler holds its own share of the counter, not `this`. watcher_ is the connection's
  // context, so destroying it ends the counting.
  auto changes = changes_;
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, watcher_.get(), [changes] { ++*changes; });
}

QtClipboard::~QtClipboard() = default;

void QtClipboard::writeConcealedText(const std::string& text) {
  auto* data = new QMimeData;  // the clipboard takes it over
  data->setText(QString::fromStdString(text));
  data->setData("x-kde-passwordManagerHint", "secret");
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void QtClipboard::clearContents() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

}  // namespace tallowmere::platform
