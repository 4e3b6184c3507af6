/*
 * Does the byte-level work for files that hold an envelope line and then one JSON record per line,
 * while the templates in the header add the record type. Reading starts in split, which checks the
 * head before it hands out the lines; lines of an older version then go through upgradeLine.
 * Writing either replaces the file with a new head and lines or adds bytes at the end. appendBytes
 * does not look at the head, so appendableHead has to pass first.
 */
#include "packages/formats/JSONLinesFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"

namespace marlowgate::JSONLinesFile::detail {

namespace {

constexpr std::size_t headLimit = 4096;

// The answer may be shorter than `size`, and 0 means the end of the file, so callers that want
// more bytes loop.
ssize_t readSome(int fd, char* buffer, std::size_t size) {
  ssize_t got;
  // A signal that arrives before any byte is read gives EINTR, which is no failure of the file.
  do got = ::read(fd, buffer, size);
  while (got < 0 && errno == EINTR);
  return got;
}

// Ledgers and logs live in folders the person (or another program) can put anything into: a pipe
// under the name would hold the reader for ever, and a link would send the appends elsewhere. So a
// file is opened without waiting and without following a link, and used only when it is a plain
// file; anything else is as good as unreadable (the caller replaces or refuses it).
int openPlainFile(const Path& location, int flags) {
  // Without O_CREAT a missing file fails here instead of appearing empty. O_NOFOLLOW concerns only
  // the last part of the path.
  int fd = ::open(location.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // fstat asks about the open descriptor, so the answer holds for the file in use even if the name
  // now leads elsewhere.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::optional<std::string> readPlainFile(const Path& location) {
  base::FileDescriptor file(openPlainFile(location, O_RDONLY));
  if (file.get() < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = readSome(file.get(), buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    // Tested before the bytes are added: a file of exactly readLimit bytes is accepted, a longer
    // one gives nothing rather than a cut text.
    if (bytes.size() + static_cast<std::size_t>(got) > base::files::readLimit) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool exists(const Path& location) {
  std::error_code error;
  // symlink_status looks at the link itself, so a link to nothing still counts as existing.
  return std::filesystem::symlink_status(location, error).type() != std::filesystem::file_type::not_found && !error;
}

std::expected<Pieces, FormatReadError> split(const Path& location, const std::string& name, std::int64_t currentVersion,
                                             const std::vector<UpgradeStep>& steps) {
  auto text = readPlainFile(location);
  if (!text) return std::unexpected(FormatReadError{FormatFailure::notFound, std::nullopt});
  Pieces pieces{std::move(*text), {}, {}};
  std::string_view rest = pieces.bytes;
  std::vector<std::string_view> all;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    // Without a final newline `end` is npos and substr takes all that is left, so an unterminated
    // last line still counts.
    std::string_view piece = rest.substr(0, end);
    if (!piece.empty()) all.push_back(piece);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (all.empty()) return std::unexpected(FormatReadError{FormatFailure::noEnvelope, std::nullopt});
  auto envelope = FormatEnvelope::read(all.front());
  if (!envelope) return std::unexpected(FormatReadError{envelope.error(), std::nullopt});
  // Tested before the version, because version numbers of another kind mean nothing here.
  if (envelope->kind != name) return std::unexpected(FormatReadError{FormatFailure::wrongType, *envelope});
  if (envelope->formatVersion > currentVersion)
    return std::unexpected(FormatReadError{FormatFailure::newerVersion, *envelope});
  // Every version on the way needs a step: a file at 1 with currentVersion 3 needs steps from 1
  // and from 2. For a current file the loop does not run.
  for (std::int64_t version = envelope->formatVersion; version < currentVersion; ++version) {
    bool present = false;
    for (const auto& step : steps) present = present || (step.from == version && step.apply);
    if (!present) return std::unexpected(FormatReadError{FormatFailure::upgradeFailed, *envelope});
  }
  pieces.envelope = std::move(*envelope);
  pieces.lines.assign(all.begin() + 1, all.end());
  return pieces;
}

std::expected<std::optional<JSONValue>, FormatFailure> upgradeLine(std::string_view line, std::int64_t foundVersion,
                                                                   const std::vector<UpgradeStep>& steps) {
  auto value = JSONValue::parse(line);
  if (!value || !value->object()) return std::optional<JSONValue>();
  // Steps run in list order, so the list must be ascending by `from`. For a line found at version
  // 2, a step from 1 is passed over and those from 2 and 3 run.
  for (const auto& step : steps) {
    if (step.from < foundVersion || !step.apply) continue;
    if (!step.apply(*value->object())) return std::unexpected(FormatFailure::upgradeFailed);
  }
  // The printed text is dropped; this only finds out whether the value can be written, which fails
  // if a step left a NaN or too deep a nesting.
  if (!value->print(JSONStyle::compact)) return std::unexpected(FormatFailure::upgradeFailed);
  return std::optional<JSONValue>(std::move(*value));
}

std::expected<FormatEnvelope, FormatFailure> headEnvelope(const Path& location) {
  base::FileDescriptor file(openPlainFile(location, O_RDONLY));
  if (file.get() < 0) return std::unexpected(FormatFailure::notFound);
  std::string head(headLimit, '\0');
  std::size_t filled = 0;
  while (filled < headLimit) {
    // One read may bring less than was asked for, so each goes on behind the bytes already there.
    ssize_t got = readSome(file.get(), head.data() + filled, headLimit - filled);
    if (got < 0) return std::unexpected(FormatFailure::noEnvelope);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled == 0) return std::unexpected(FormatFailure::noEnvelope);
  // Cuts off the unused zero bytes, which would otherwise follow a short head without a newline.
  head.resize(filled);
  return FormatEnvelope::read(std::string_view(head).substr(0, head.find('\n')));
}

std::expected<void, FormatFailure> replaceBytes(const std::string& lineBytes, const Path& location,
                                                const std::string& name, std::int64_t currentVersion,
                                                const base::UUID& userID) {
  auto existing = headEnvelope(location);
  // Only a readable head with a newer version stops the write. A missing file, or one whose head
  // cannot be read, goes on to be written.
  if (existing && existing->formatVersion > currentVersion) return std::unexpected(FormatFailure::newerVersion);
  // The head never carries an "id".
  auto head = encodeJSON(FormatEnvelope{currentVersion, name, userID, std::nullopt}, JSONStyle::compact);
  if (!head) return std::unexpected(FormatFailure::couldNotWrite);
  // `lineBytes` must already carry a newline after each record; when it is empty the file is just
  // a head.
  std::string bytes = std::move(*head) + '\n' + lineBytes;
  if (!base::files::writeAtomically(location, std::string_view(bytes)))
    return std::unexpected(FormatFailure::couldNotWrite);
  return {};
}

std::expected<FormatEnvelope, FormatFailure> appendableHead(const Path& location, const std::string& name,
                                                            std::int64_t currentVersion) {
  auto head = headEnvelope(location);
  if (!head) return std::unexpected(head.error());
  if (head->kind != name) return std::unexpected(FormatFailure::wrongType);
  // An older version passes, and the caller compares versions and upgrades the file before it
  // appends.
  if (head->formatVersion > currentVersion) return std::unexpected(FormatFailure::newerVersion);
  return head;
}

std::expected<void, FormatFailure> appendBytes(const std::string& lineBytes, const Path& location) {
  // Opened for reading too, because the last byte is inspected before anything is written.
  base::FileDescriptor file(openPlainFile(location, O_RDWR));
  if (file.get() < 0) return std::unexpected(FormatFailure::couldNotWrite);
  off_t end = ::lseek(file.get(), 0, SEEK_END);
  if (end < 0) return std::unexpected(FormatFailure::couldNotWrite);
  // An empty file has no last byte, and end - 1 would be a negative offset.
  if (end > 0) {
    // A line torn by an interrupted append must not swallow the first new record.
    char last = 0;
    if (::lseek(file.get(), end - 1, SEEK_SET) < 0) return std::unexpected(FormatFailure::couldNotWrite);
    ssize_t got = readSome(file.get(), &last, 1);
    if (got < 0) return std::unexpected(FormatFailure::couldNotWrite);
    // Writing must start at the end even if the read got nothing or the file has grown since.
    if (::lseek(file.get(), 0, SEEK_END) < 0) return std::unexpected(FormatFailure::couldNotWrite);
    // After a torn `{"a":1` the newline closes that line, so only the torn record is lost to the
    // reader.
    if ((got != 1 || last != '\n') && !base::writeAll(file.get(), "\n"))
      return std::unexpected(FormatFailure::couldNotWrite);
  }
  if (!base::writeAll(file.get(), lineBytes)) return std::unexpected(FormatFailure::couldNotWrite);
  return {};
}

}  // namespace marlowgate::JSONLinesFile::detail
