/*
 * Gives the copy tests folder access over plain paths, so a test can make a folder unreachable by
 * renaming it and bring it back the same way.
 */
#pragma once

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Recordings/FolderAccess.hpp"

namespace tallowmere::testing {

// Bookmarks are path texts; a folder resolves while it exists. Notes the threads that reach it.
class PathFolders final : public FolderAccess {
 public:
  std::optional<std::filesystem::path> resolve(base::ByteView bookmark) const override {
    std::filesystem::path path(base::textOf(bookmark));
    std::error_code error;
    // The error-code form answers false for a missing path instead of throwing; a plain file there
    // is refused too.
    if (!std::filesystem::is_directory(path, error)) return std::nullopt;
    return path;
  }
  std::optional<base::Bytes> renewed(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> makeBookmark(const std::filesystem::path& folder) const override {
    return base::bytesOf(folder.string());
  }
  bool startAccess(const std::filesystem::path&) override {
    // The copier calls this from its own thread, so the list is guarded while it grows.
    std::lock_guard guard(lock);
    threads.push_back(std::this_thread::get_id());
    return true;
  }
  void stopAccess(const std::filesystem::path&) override {}

  std::mutex lock;
  std::vector<std::thread::id> threads;
};

}  // namespace tallowmere::testing
