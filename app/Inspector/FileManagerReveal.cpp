/*
 * Asks the desktop over the session bus to select files and returns at once. A heap-allocated call
 * object receives the reply or the error; on an error it opens the folder itself, and in both
 * cases it deletes itself.
 */
#include "app/Inspector/FileManagerReveal.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace tallowmere::app {

void FileManagerReveal::show(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return;
  QStringList uris;
  for (const auto& file : files) uris << QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
  // A directory at the front is its own fallback; for a plain file it is the parent, so /a/b.wav
  // falls back to /a.
  const auto folder = std::filesystem::is_directory(files.front()) ? files.front() : files.front().parent_path();
  // It has no parent, so one of its two slots must run or it is never freed.
  auto* call = new FileManagerCall(folder);
  auto bus = QDBusConnection::sessionBus();
  auto message = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                "org.freedesktop.FileManager1", "ShowItems");
  message << uris << QString();
  // The answer comes back on the main thread; either way the call then goes.
  if (!bus.isConnected() || !bus.callWithCallback(message, call, SLOT(shown()), SLOT(refused()), 3000))
    QMetaObject::invokeMethod(call, "refused", Qt::QueuedConnection);
}

void FileManagerCall::shown() { deleteLater(); }

void FileManagerCall::refused() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder_.string())));
  deleteLater();
}

}  // namespace tallowmere::app
