#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

namespace tallowmere::platform {

// Where the updater keeps installed versions, under one root (by default
// "~/.local/lib/tallowmere"):
//
//   versions/<build>/bin/tallowmere     one relocatable tree per build
//   versions/<build>.partial/           an unpack under way (removed at the next start)
//   current -> versions/<build>         the version that starts; switched by renaming a new link over it
//
// Only a copy running from inside "versions/" replaces itself; a copy built from source or
// installed by the package manager never touches its own files.
class InstallLayout {
 public:
  explicit InstallLayout(std::filesystem::path root) : root_(std::move(root)) {}
  // "$HOME/.local/lib/tallowmere"; none without a home folder.
  static std::optional<InstallLayout> forHome();

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path versions() const { return root_ / "versions"; }
  std::filesystem::path current() const { return root_ / "current"; }
  std::filesystem::path version(std::int64_t build) const;
  // The program of the current version: what the autostart entry and a relaunch start.
  std::filesystem::path currentProgram() const { return current() / "bin" / "tallowmere"; }

  // Whether `executable` lies inside one of the installed versions.
  bool holds(const std::filesystem::path& executable) const;
  // Removes what an unpack cut short left behind.
  void removePartials() const;
  // Unpacks an archive into "versions/<build>.partial", then renames it into place. The tree must
  // hold "bin/tallowmere". A version already there is replaced only when it is not the current one.
  enum class Failure { unpackRefused, unpackFailed, incomplete, notMoved };
  std::expected<std::filesystem::path, Failure> stage(const std::filesystem::path& archive, std::int64_t build) const;
  // Points "current" at a staged version in one rename.
  bool switchTo(std::int64_t build) const;
  // The build "current" points at; none when there is no such link.
  std::optional<std::int64_t> currentBuild() const;

 private:
  std::filesystem::path root_;
};

}  // namespace tallowmere::platform
