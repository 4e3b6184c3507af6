#include "service/Store/BodyFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "service/Store/PrivateFolder.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

namespace {

// A body file read whole, refusing anything but a plain file (never through a link).
StoreResult<base::Bytes> bodyFolderReadFile(const std::filesystem::path& file) {
  base::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be opened"});
  struct stat facts {};
  if (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
    return std::unexpected(StoreFailure{"body " + file.filename().string() + " is not a file"});
  base::Bytes bytes(static_cast<std::size_t>(facts.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto count = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::unexpected(StoreFailure{"body " + file.filename().string() + " cannot be read"});
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

}  // namespace

bool isBodyDigest(const std::string& name) {
  return name.size() == 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

StoreResult<BodyFolder> BodyFolder::open(const std::filesystem::path& folder) {
  if (auto kept = makePrivateFolder(folder); !kept) return std::unexpected(StoreFailure{kept.error()});
  return BodyFolder(folder);
}

StoreResult<void> BodyFolder::write(const ServiceBody& body) const {
  if (!isBodyDigest(body.digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  const auto file = folder_ / body.digest;
  struct stat facts {};
  // The same digest is the same bytes: a body kept already is kept.
  if (::lstat(file.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
      static_cast<std::size_t>(facts.st_size) == body.bytes.size())
    return {};
  auto written = base::files::writeAtomically(file, body.bytes.copy(), base::files::Durability::synced);
  if (!written)
    return std::unexpected(StoreFailure{"body " + body.digest + " cannot be written: " + written.error().message()});
  return {};
}

StoreResult<SharedBytes> BodyFolder::read(const std::string& digest) const {
  if (!isBodyDigest(digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  auto bytes = bodyFolderReadFile(folder_ / digest);
  if (!bytes) return std::unexpected(bytes.error());
  SharedBytes shared(std::move(*bytes));
  if (stateRows::digestOf(shared) != digest)
    return std::unexpected(StoreFailure{"body " + digest + " does not match its digest"});
  return shared;
}

StoreResult<void> BodyFolder::keepOnly(const std::set<std::string>& named) const {
  auto names = base::files::listFolder(folder_);
  if (!names) return std::unexpected(StoreFailure{"the bodies cannot be listed: " + names.error().message()});
  bool removed = false;
  for (const auto& name : *names) {
    if (named.contains(name)) continue;
    if (auto gone = base::files::removeItem(folder_ / name); !gone)
      return std::unexpected(StoreFailure{"body " + name + " cannot be removed: " + gone.error().message()});
    removed = true;
  }
  if (removed) (void)base::files::syncFolder(folder_);
  return {};
}

}  // namespace tallowmere::service
