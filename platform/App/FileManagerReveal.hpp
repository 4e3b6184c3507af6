#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tallowmere::platform {

// "Show in Files": the desktop's file manager shows a file selected in its folder, asked over the
// session bus (org.freedesktop.FileManager1, ShowItems). Where no file manager answers (none on the
// bus, or it fails), the folder that holds the file is opened instead. The call does not block:
// the answer comes back on the Qt event loop of the calling thread. Main thread only.
class FileManagerReveal {
 public:
  using OpenFolder = std::function<void(const std::filesystem::path& folder)>;

  // `busAddress` empty: the session bus. `openFolder` empty: the desktop's handler of folders.
  explicit FileManagerReveal(std::string busAddress = {}, OpenFolder openFolder = {});
  ~FileManagerReveal();
  FileManagerReveal(const FileManagerReveal&) = delete;
  FileManagerReveal& operator=(const FileManagerReveal&) = delete;

  void reveal(const std::filesystem::path& file);

 private:
  std::string busAddress_;
  std::string connection_;
  OpenFolder openFolder_;
};

}  // namespace tallowmere::platform
