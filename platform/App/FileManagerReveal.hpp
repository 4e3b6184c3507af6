#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/App/SessionBus.hpp"

namespace tallowmere::platform {

// "Show in Files": the desktop's file manager shows files selected in their folder, asked over the
// session bus (org.freedesktop.FileManager1, ShowItems). Where no file manager answers (none on the
// bus, or it fails), a folder opens instead: the one holding the first file, or the first path
// itself when it is a folder. The call does not block: the answer comes back on the Qt event loop
// of the calling thread. Main thread only.
class FileManagerReveal {
 public:
  using OpenFolder = std::function<void(const std::filesystem::path& folder)>;

  // `busAddress` empty: the session bus. `openFolder` empty: the desktop's handler of folders.
  explicit FileManagerReveal(std::string busAddress = {}, OpenFolder openFolder = {});
  FileManagerReveal(const FileManagerReveal&) = delete;
  FileManagerReveal& operator=(const FileManagerReveal&) = delete;

  void reveal(const std::vector<std::filesystem::path>& files);
  void reveal(const std::filesystem::path& file) { reveal(std::vector{file}); }

 private:
  OpenFolder openFolder_;
  OwnBusConnection bus_;  // last: closed before the rest goes
};

}  // namespace tallowmere::platform
