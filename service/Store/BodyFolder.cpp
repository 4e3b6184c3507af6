#include "service/Store/BodyFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "base/UUID.hpp"
#include "service/Store/DataFolderLock.hpp"
#include "service/Store/PrivateFolder.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

namespace {

// The size of a body file, refusing anything but a plain file (never through a link).
StoreResult<std::size_t> bodyFolderFileSize(const std::filesystem::path& file) {
  base::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be opened"});
  struct stat facts {};
  if (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
    return std::unexpected(StoreFailure{"body " + file.filename().string() + " is not a file"});
  return static_cast<std::size_t>(facts.st_size);
}

// Writes the body whole to a fresh file beside its place (a spare one made ahead, when there is
// one), piece by piece from its own buffers (a body of many pieces, such as a recording joined
// from its parts, is never copied into memory), syncs it and renames it into place; the folder's
// entry is synced by the caller.
StoreResult<void> bodyFolderWriteFile(const std::filesystem::path& file, SpareFiles& spares,
                                      const std::function<bool(const std::function<bool(base::ByteView)>&)>& visit) {
  auto fresh = file.parent_path() / ("." + file.filename().string() + "." + base::UUID::random().text());
  const auto failed = [&](const std::string& what) {
    const int number = errno;
    ::unlink(fresh.c_str());
    return std::unexpected(
        StoreFailure{"body " + file.filename().string() + " cannot be " + what + ": " + std::strerror(number),
                     number == ENOSPC || number == EDQUOT});
  };
  base::FileDescriptor fd;
  if (auto spare = spares.take()) {
    fd = base::FileDescriptor(::open(spare->c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() >= 0)
      fresh = std::move(*spare);
    else
      ::unlink(spare->c_str());
  }
  if (fd.get() < 0)
    fd = base::FileDescriptor(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return failed("made");
  // Straight from the bytes' own buffers (a body of many pieces is never joined in memory).
  bool wrote = true;
  const bool read = visit([&](base::ByteView piece) {
    if (auto written = base::writeAll(fd.get(), piece.data(), piece.size()); !written) {
      errno = written.error().number;  // for the failure's words
      return wrote = false;
    }
    return true;
  });
  if (!wrote) return failed("written");
  if (!read) return failed("read");
  if (::fsync(fd.get()) != 0) return failed("synced");
  if (::rename(fresh.c_str(), file.c_str()) != 0) return failed("renamed");
  return {};
}

}  // namespace

struct BodyFolder::Files final : SharedBytes::Keeper {
  explicit Files(std::filesystem::path in) : folder(std::move(in)) {}

  std::string placeOf(const std::string& name) const override { return (folder / name).string(); }

  // Whether the body's file holds bytes of its digest, read once for this process.
  Reading whole(const std::string& digest, std::size_t size) const override {
    {
      std::lock_guard held(lock);
      if (checked.contains(digest)) return Reading::done;
    }
    return hashesTo(digest, size) ? Reading::done : Reading::unreadable;
  }

  // A folder is always at hand: a file that cannot be read is the body's fault.
  Reading read(const std::string& digest, std::size_t at, std::size_t count, std::uint8_t* out) const override {
    base::FileDescriptor fd(::open((folder / digest).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return Reading::unreadable;
    const auto got = base::readAllAt(fd.get(), out, count, static_cast<std::int64_t>(at));
    return got && *got == count ? Reading::done : Reading::unreadable;
  }

  // The same read now, a window at a time, and remembered when it does.
  bool hashesTo(const std::string& digest, std::size_t size) const {
    if (stateRows::digestOf(SharedBytes::inFile(placeOf(digest), size)) != digest) return false;
    remember(digest);
    return true;
  }

  void remember(const std::string& digest) const {
    std::lock_guard held(lock);
    checked.insert(digest);
  }

  const std::filesystem::path folder;
  mutable std::mutex lock;
  mutable std::set<std::string> checked;  // the digests whose files were read whole and matched, or written here
};

BodyFolder::BodyFolder(std::shared_ptr<Files> files)
    : folder_(files->folder),
      files_(std::move(files)),
      syncs_(std::make_shared<Syncs>()),
      spares_(std::make_shared<SpareFiles>(folder_, spareFiles)) {}

bool isBodyDigest(const std::string& name) {
  return name.size() == 64 &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

StoreResult<BodyFolder> BodyFolder::open(const std::filesystem::path& folder) {
  if (auto kept = makePrivateFolder(folder); !kept) return std::unexpected(StoreFailure{kept.error()});
  return BodyFolder(std::make_shared<Files>(folder));
}

StoreResult<void> BodyFolder::write(const std::vector<ServiceBody>& bodies) const {
  bool wrote = false;
  bool named = false;
  std::vector<std::string> written;
  for (const auto& body : bodies) {
    if (!isBodyDigest(body.digest)) return std::unexpected(StoreFailure{"a body without a digest"});
    const auto file = folder_ / body.digest;
    // Bytes kept in their file already were written, synced and named before they were kept so;
    // bytes a request is writing ahead are, once it is done (never written twice at once).
    if (body.bytes.keptPlace() == file.string()) continue;
    awaitWriteAhead(body.digest);
    if (body.bytes.keptPlace() == file.string()) continue;
    named = true;
    struct stat facts {};
    // The same digest is the same bytes: a body kept already is kept.
    if (::lstat(file.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
        static_cast<std::size_t>(facts.st_size) == body.bytes.size())
      continue;
    if (auto put = bodyFolderWriteFile(file, *spares_, [&](const auto& take) { return body.bytes.visit(take); }); !put)
      return put;
    wrote = true;
    written.push_back(body.digest);
  }
  // The new names are on the disk before any row names them (one written ahead on another thread
  // may be in place and its name not yet synced: the folder is synced whenever a body not yet
  // kept in its file is named).
  if (wrote || named) {
    if (auto synced = syncNames(renamedNow(written.size())); !synced) return synced;
  }
  // What this process wrote is whole (a file found in place is checked when it is read).
  for (const auto& digest : written) files_->remember(digest);
  // Every body is in its file now: whoever holds it reads it from there and its memory goes.
  for (const auto& body : bodies) body.bytes.keepBy(files_, body.digest);
  return {};
}

StoreResult<void> BodyFolder::writeAhead(const SharedBytes& bytes) const {
  const auto digest = stateRows::keptDigestOf(bytes);
  {
    std::lock_guard held(syncs_->lock);
    syncs_->writingAhead.insert(digest);
  }
  auto written = writeAheadNow(digest, bytes);
  std::lock_guard held(syncs_->lock);
  syncs_->writingAhead.erase(syncs_->writingAhead.find(digest));
  syncs_->ended.notify_all();
  return written;
}

void BodyFolder::awaitWriteAhead(const std::string& digest) const {
  std::unique_lock held(syncs_->lock);
  syncs_->ended.wait(held, [&] { return !syncs_->writingAhead.contains(digest); });
}

StoreResult<void> BodyFolder::writeAheadNow(const std::string& digest, const SharedBytes& bytes) const {
  const auto file = folder_ / digest;
  struct stat facts {};
  // A body in place already may have been renamed there by a write whose sync has not ended: the
  // sync below covers it too.
  const bool inPlace = ::lstat(file.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
                       static_cast<std::size_t>(facts.st_size) == bytes.size();
  if (!inPlace)
    if (auto put = bodyFolderWriteFile(file, *spares_, [&](const auto& take) { return bytes.visit(take); }); !put)
      return put;
  if (auto synced = syncNames(renamedNow(inPlace ? 0 : 1)); !synced) return synced;
  // What this process wrote is whole (a file found in place is checked when it is read).
  if (!inPlace) files_->remember(digest);
  bytes.keepBy(files_, digest);
  return {};
}

std::uint64_t BodyFolder::renamedNow(std::size_t more) const {
  std::lock_guard held(syncs_->lock);
  return syncs_->renamed += more;
}

StoreResult<void> BodyFolder::syncNames(std::uint64_t renamed) const {
  std::unique_lock held(syncs_->lock);
  while (syncs_->syncedUpTo < renamed) {
    if (syncs_->syncing) {
      syncs_->ended.wait(held);
      continue;
    }
    syncs_->syncing = true;
    const auto covers = syncs_->renamed;
    held.unlock();
    auto synced = base::files::syncFolder(folder_);
    held.lock();
    syncs_->syncing = false;
    if (synced) syncs_->syncedUpTo = std::max(syncs_->syncedUpTo, covers);
    syncs_->ended.notify_all();
    if (!synced)
      return std::unexpected(StoreFailure{"the bodies folder cannot be synced: " + synced.error().message()});
  }
  return {};
}

StoreResult<SharedBytes> BodyFolder::read(const std::string& digest) const {
  if (!isBodyDigest(digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  const auto file = folder_ / digest;
  auto size = bodyFolderFileSize(file);
  if (!size) return std::unexpected(size.error());
  // Read from its file whenever it is asked for, never held: checked here a window at a time.
  if (!files_->hashesTo(digest, *size))
    return std::unexpected(StoreFailure{"body " + digest + " does not match its digest"});
  return SharedBytes::keptBy(files_, digest, *size);
}

StoreResult<SharedBytes> BodyFolder::readKept(const std::string& digest) const {
  if (!isBodyDigest(digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  auto size = bodyFolderFileSize(folder_ / digest);
  if (!size) return std::unexpected(size.error());
  // Checked when first read, by the folder's keeper, which may outlive the store.
  return SharedBytes::keptBy(files_, digest, *size);
}

StoreResult<void> BodyFolder::keepOnly(const std::set<std::string>& named) const {
  auto names = base::files::listFolder(folder_);
  if (!names) return std::unexpected(StoreFailure{"the bodies cannot be listed: " + names.error().message()});
  bool removed = false;
  for (const auto& name : *names) {
    // A shared folder's lock stays: removed, the next service would lock a file of its own beside it.
    if (named.contains(name) || name == DataFolderLock::fileName) continue;
    if (auto gone = base::files::removeItem(folder_ / name); !gone)
      return std::unexpected(StoreFailure{"body " + name + " cannot be removed: " + gone.error().message()});
    removed = true;
  }
  if (removed) (void)base::files::syncFolder(folder_);
  return {};
}

StoreResult<void> BodyFolder::drop(const std::set<std::string>& digests) const {
  bool removed = false;
  for (const auto& digest : digests) {
    if (!isBodyDigest(digest)) continue;
    if (::unlink((folder_ / digest).c_str()) == 0)
      removed = true;
    else if (errno != ENOENT)
      return std::unexpected(StoreFailure{"body " + digest + " cannot be removed: " + std::strerror(errno)});
  }
  if (removed) (void)base::files::syncFolder(folder_);
  return {};
}

}  // namespace tallowmere::service
