/*
 * Asks the desktop's file manager over D-Bus to show files, and gives the bus connection a
 * fallback that opens a folder instead. The constructor fills in `openFolder_` when it is empty,
 * so `reveal` can pass it on unchecked.
 */
#include "platform/App/FileManagerReveal.hpp"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include "platform/App/SessionBus.hpp"

namespace tallowmere::platform {
namespace {

// A file manager that is started by the call itself may take a while to answer.
constexpr int fileManagerAnswerMs = 10'000;

}  // namespace

FileManagerReveal::FileManagerReveal(std::string busAddress, OpenFolder openFolder)
    : openFolder_(std::move(openFolder)), bus_(std::move(busAddress), "file-manager") {
  if (!openFolder_)
    openFolder_ = [](const std::filesystem::path& folder) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
}

void FileManagerReveal::reveal(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return;
  const auto& first = files.front();
  // A path that does not exist is no directory, so its parent is used: /a/b.wav gives /a.
  const auto folder = std::filesystem::is_directory(first) ? first : first.parent_path();
  QStringList addresses;
  for (const auto& file : files)
    addresses << QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded);
  auto call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                             "org.freedesktop.FileManager1", "ShowItems");
  // The files' addresses and no start-up notification identifier.
  call.setArguments({addresses, QString()});
  // The fallback holds copies of the function and the folder, because it may run after `reveal`
  // has returned.
  bus_.callOrElse(call, fileManagerAnswerMs, [open = openFolder_, folder] { open(folder); });
}

}  // namespace tallowmere::platform
