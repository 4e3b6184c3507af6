#include "core/App/RecoveryKeyFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/FileDescriptor.hpp"
#include "base/Hex.hpp"
#include "base/Random.hpp"
#include "core/Account/RecoveryKey.hpp"

namespace tallowmere::RecoveryKeyFile {

namespace {

std::unexpected<base::files::FileError> keyFileFailure(const char* operation, const std::filesystem::path& path,
                                                       int code) {
  return std::unexpected(base::files::FileError{code, operation, path.string()});
}

}  // namespace

std::string text(const RecoveryKey& key, std::string_view keepSentence) { return key.fileText(keepSentence); }

base::files::FileResult<void> save(const std::filesystem::path& to, std::string_view text) {
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = to.parent_path() / ("." + to.filename().string() + ".tmp-" + base::hex::encode(base::randomBytes(4)));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno != EEXIST) return keyFileFailure("create temporary file for", to, errno);
  }
  if (fd < 0) return keyFileFailure("create temporary file for", to, EEXIST);
  base::FileDescriptor file(fd);
  const auto abandon = [&](const char* operation) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return keyFileFailure(operation, to, code);
  };
  // The process's umask may only take bits away; set the mode outright all the same.
  if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0) return abandon("set mode of");
  std::size_t written = 0;
  while (written < text.size()) {
    const auto step = ::write(file.get(), text.data() + written, text.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) return abandon("write");
    written += static_cast<std::size_t>(step);
  }
  if (::fsync(file.get()) != 0) return abandon("flush");
  if (auto closed = file.close(); !closed) return abandon("close");
  if (::rename(temporary.c_str(), to.c_str()) != 0) return abandon("replace");
  return {};
}

}  // namespace tallowmere::RecoveryKeyFile
