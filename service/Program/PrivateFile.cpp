/*
 * Opens a secret's file once and judges and reads it through that one descriptor, so the file
 * checked is the file read even if the path changes meaning in between. Both public functions open
 * with privateFileOpen, give the descriptor to a handle that closes it on every return, and pass
 * it to privateFileChecked. A failure names the path and the reason.
 */
#include "service/Program/PrivateFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "base/Text.hpp"

namespace tallowmere::service {

namespace {

constexpr std::size_t mostSecretBytes = 4096;

struct PrivateFileHandle {
  int descriptor = -1;
  ~PrivateFileHandle() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

std::expected<void, std::string> privateFileChecked(int descriptor, const std::filesystem::path& path) {
  struct stat facts {};
  if (::fstat(descriptor, &facts) != 0) return std::unexpected(path.string() + " cannot be read");
  if (!S_ISREG(facts.st_mode)) return std::unexpected(path.string() + " is not a plain file");
  if (facts.st_uid != ::geteuid()) return std::unexpected(path.string() + " belongs to another user");
  // 077 covers the group and other bits: 0600 and 0400 pass, while 0640 leaves 040 and is refused.
  if ((facts.st_mode & 077) != 0)
    return std::unexpected(path.string() + " may be read by others: it holds a key, so make it 0600");
  return {};
}

// The caller owns the descriptor returned. O_NONBLOCK keeps the open from waiting on a FIFO, which
// privateFileChecked then turns away as not a plain file.
std::expected<int, std::string> privateFileOpen(const std::filesystem::path& path) {
  // O_NOFOLLOW: a link in place of the file is refused, not followed to whatever it names.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return std::unexpected(path.string() + (errno == ELOOP ? " is a link" : " cannot be opened"));
  return descriptor;
}

}  // namespace

std::expected<void, std::string> checkPrivateFile(const std::filesystem::path& path) {
  auto opened = privateFileOpen(path);
  if (!opened) return std::unexpected(opened.error());
  PrivateFileHandle file{*opened};
  return privateFileChecked(file.descriptor, path);
}

std::expected<std::string, std::string> readPrivateSecret(const std::filesystem::path& path) {
  auto opened = privateFileOpen(path);
  if (!opened) return std::unexpected(opened.error());
  PrivateFileHandle file{*opened};
  if (auto checked = privateFileChecked(file.descriptor, path); !checked) return std::unexpected(checked.error());
  std::string text;
  std::array<char, 1024> buffer{};
  for (;;) {
    const auto count = ::read(file.descriptor, buffer.data(), buffer.size());
    if (count < 0) return std::unexpected(path.string() + " cannot be read");
    if (count == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(count));
    // Tested after each append, so at most 4096 + 1024 bytes are held. Line ends count towards the
    // limit, as they are stripped only afterwards.
    if (text.size() > mostSecretBytes) return std::unexpected(path.string() + " is too long to be a key");
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return std::unexpected(path.string() + " is empty");
  if (!base::isVisibleASCII(text)) return std::unexpected(path.string() + " holds more than one line of visible text");
  return text;
}

}  // namespace tallowmere::service
