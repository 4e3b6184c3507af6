/*
 * Maps build numbers to folders under one root and moves a new version through three states:
 * unpacked, in place, current. stage() does its work in a ".partial" sibling and renames it at the
 * end, so a numbered folder only appears once its tree is complete. switchTo() then repoints the
 * link, and currentBuild() reads that link back, which is also how stage() knows which build it
 * must not replace. No state is kept but the root path, so the answers come from the disk each
 * time.
 */
#include "platform/Updates/InstallLayout.hpp"

#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "core/Updates/UpdateFeed.hpp"
#include "platform/Updates/ArchiveUnpack.hpp"

namespace tallowmere::platform {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::optional<InstallLayout> InstallLayout::forHome() {
  const char* home = std::getenv("HOME");
  // A relative HOME is refused too, since the root would then depend on the working directory.
  if (!home || !*home || *home != '/') return std::nullopt;
  return InstallLayout(fs::path(home) / ".local" / "lib" / "tallowmere");
}

fs::path InstallLayout::version(std::int64_t build) const { return versions() / std::to_string(build); }

bool InstallLayout::holds(const fs::path& executable) const {
  std::error_code error;
  const auto program = fs::canonical(executable, error);
  if (error) return false;
  const auto folder = fs::canonical(versions(), error);
  if (error) return false;
  // Both paths are canonical by now, so a program started through "current" counts as well:
  // "current/bin/tallowmere" resolves to "versions/150/bin/tallowmere", which gives
  // "150/bin/tallowmere" here. A program elsewhere gives a path beginning with "..".
  const auto relative = program.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

void InstallLayout::removePartials() const {
  std::error_code error;
  // With no "versions" folder the iterator starts at its end and nothing is removed.
  for (const auto& entry : fs::directory_iterator(versions(), error))
    if (entry.path().extension() == ".partial") fs::remove_all(entry.path(), error);
}

std::expected<fs::path, InstallLayout::Failure> InstallLayout::stage(const fs::path& archive,
                                                                     std::int64_t build) const {
  std::error_code error;
  const auto finished = version(build);
  fs::path partial = finished;
  partial += ".partial";
  // A leftover of the same build has to go first: create_directory returns false for a folder that
  // exists, and that ends the staging below.
  fs::remove_all(partial, error);
  fs::create_directories(versions(), error);
  if (!fs::create_directory(partial, error)) return std::unexpected(Failure::notMoved);
  fs::permissions(partial, fs::perms::owner_all, error);
  auto fail = [&](Failure failure) {
    fs::remove_all(partial, error);
    return std::unexpected(failure);
  };
  if (auto unpacked = ArchiveUnpack::unpack(archive, partial); !unpacked)
    return fail(unpacked.error() == ArchiveUnpack::Failure::refusedEntry ? Failure::unpackRefused
                                                                         : Failure::unpackFailed);
  if (!fs::is_regular_file(partial / "bin" / "tallowmere", error)) return fail(Failure::incomplete);
  // A rename cannot replace a folder that has content, so an old copy of this build is removed
  // first, unless "current" points at it.
  if (fs::exists(finished, error)) {
    if (currentBuild() == build) return fail(Failure::notMoved);
    fs::remove_all(finished, error);
  }
  fs::rename(partial, finished, error);
  if (error) return fail(Failure::notMoved);
  return finished;
}

bool InstallLayout::switchTo(std::int64_t build) const {
  std::error_code error;
  if (!fs::is_directory(version(build), error)) return false;
  const auto link = root_ / "current.new";
  // A link left by an interrupted switch would make create_symlink fail.
  fs::remove(link, error);
  // The target is relative to the root, as in "versions/150", so the link holds even if the whole
  // root is moved.
  fs::create_symlink(fs::path("versions") / std::to_string(build), link, error);
  if (error) return false;
  // rename(2) replaces the old link in one step: a start at any moment finds one version or the other.
  if (::rename(link.c_str(), current().c_str()) != 0) {
    fs::remove(link, error);
    return false;
  }
  return true;
}

std::optional<std::int64_t> InstallLayout::currentBuild() const {
  std::error_code error;
  const auto target = fs::read_symlink(current(), error);
  if (error) return std::nullopt;
  // Only the last part of the target counts: "versions/150" gives 150.
  return UpdateFeed::buildNumber(target.filename().native());
}

}  // namespace tallowmere::platform
