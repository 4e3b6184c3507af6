#pragma once

#include <filesystem>
#include <optional>

#include "base/Bytes.hpp"

namespace tallowmere {

// Access to the recording folders the person chose, kept as bookmarks in the settings. The store
// relies on `resolve` giving nothing for a folder that is gone, is not a folder or lies in a
// Trash, and on bookmarks from `makeBookmark` still resolving after a restart.
class FolderAccess {
 public:
  using Path = std::filesystem::path;
  virtual ~FolderAccess() = default;

  virtual std::optional<Path> resolve(base::ByteView bookmark) const = 0;
  // A fresh bookmark when the old one is stale; nothing otherwise.
  virtual std::optional<base::Bytes> renewed(base::ByteView bookmark) const = 0;
  virtual std::optional<base::Bytes> makeBookmark(const Path& folder) const = 0;
  // True when access was started and must be ended with `stopAccess`.
  virtual bool startAccess(const Path& folder) = 0;
  virtual void stopAccess(const Path& folder) = 0;
};

// With it every chosen folder is unreachable and everything lives in the own storage folder.
class NoFolderAccess final : public FolderAccess {
 public:
  std::optional<Path> resolve(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> renewed(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> makeBookmark(const Path&) const override { return std::nullopt; }
  bool startAccess(const Path&) override { return false; }
  void stopAccess(const Path&) override {}
};

}  // namespace tallowmere
