#include "packages/logging/KeptLog.hpp"

#include <algorithm>

#include "base/Files.hpp"
#include "packages/formats/JSONLinesFile.hpp"

namespace marlowgate {
namespace {

const JSONLinesKind<LogLine>& keptLogKind() {
  static const JSONLinesKind<LogLine> kind{KeptLog::kindName, KeptLog::kindVersion, {}};
  return kind;
}

// The newest `count` of `lines`, oldest first.
template <typename Lines>
std::vector<LogLine> newest(const Lines& lines, std::size_t count) {
  std::size_t from = lines.size() > count ? lines.size() - count : 0;
  return std::vector<LogLine>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
}

}  // namespace

KeptLog::KeptLog(std::filesystem::path url, base::UUID userID) : url_(std::move(url)), userID_(userID) {
  // In the body, once every member holds its starting value: opening sets the line count.
  opening_ = open();
}

KeptLog::~KeptLog() { queue_.shutdown(); }

KeptLog::Opening KeptLog::open() {
  auto loaded = JSONLinesFile::load(url_, keptLogKind());
  if (loaded) {
    linesInFile_ = static_cast<std::int64_t>(loaded->lines.size());
    return {Opening::State::found, std::nullopt};
  }
  const FormatFailure failure = loaded.error().failure;
  if (failure == FormatFailure::newerVersion) return {Opening::State::newerVersion, std::nullopt};
  // "Not found" also stands for a file that is there but cannot be read; only a file that is
  // truly absent is new. Any other file is replaced, and the opening says why, so that the
  // lines it held are not lost without a word.
  if (failure == FormatFailure::notFound && !base::files::exists(url_)) return {Opening::State::created, std::nullopt};
  [[maybe_unused]] auto replaced = JSONLinesFile::replace(std::vector<LogLine>{}, url_, keptLogKind(), userID_);
  return {Opening::State::startedAfresh, failure};
}

void KeptLog::append(LogLine line) {
  bool first = false;
  {
    std::lock_guard guard(pendingLock_);
    first = pending_.empty();
    pending_.push_back(std::move(line));
  }
  // One write takes every line appended until it runs: a burst of lines (a scan that removes
  // thousands of folders) costs a few writes and trims instead of one file access a line.
  if (first) queue_.async([this] { writePending(); });
}

void KeptLog::writePending() {
  std::vector<LogLine> lines;
  {
    std::lock_guard guard(pendingLock_);
    lines.swap(pending_);
  }
  if (lines.empty()) return;
  if (!isWritingToDisk()) {
    for (auto& line : lines) memory_.push_back(std::move(line));
    while (memory_.size() > static_cast<std::size_t>(kept)) memory_.pop_front();
    return;
  }
  if (linesInFile_ + static_cast<std::int64_t>(lines.size()) > trimAbove) {
    if (trimWith(lines)) return;
  } else if (JSONLinesFile::append(lines, url_, keptLogKind(), userID_)) {
    linesInFile_ += static_cast<std::int64_t>(lines.size());
    return;
  }
  // A line that cannot be written fails the whole batch: each is then tried alone, so that only
  // that line is missing.
  for (const auto& line : lines) appendOnQueue(line);
}

void KeptLog::appendOnQueue(const LogLine& line) {
  if (!JSONLinesFile::append(std::vector<LogLine>{line}, url_, keptLogKind(), userID_)) return;
  if (++linesInFile_ > trimAbove) trimWith({});
}

// The file rewritten as the newest 2000 of its lines and `lines` after them: a batch that passes
// the bound is appended and trimmed in one rewrite. A failed trim leaves the count above the bound,
// so the next append tries again.
bool KeptLog::trimWith(const std::vector<LogLine>& lines) {
  auto loaded = JSONLinesFile::load(url_, keptLogKind());
  if (!loaded) return false;
  auto& all = loaded->lines;
  all.insert(all.end(), lines.begin(), lines.end());
  auto keep = newest(all, kept);
  if (!JSONLinesFile::replace(keep, url_, keptLogKind(), userID_)) return false;
  linesInFile_ = static_cast<std::int64_t>(keep.size());
  return true;
}

std::vector<LogLine> KeptLog::recent(int count) {
  const auto wanted = static_cast<std::size_t>(std::clamp(count, 0, kept));
  return queue_.sync([this, wanted] {
    if (wanted == 0) return std::vector<LogLine>{};
    if (!isWritingToDisk()) return newest(memory_, wanted);
    auto loaded = JSONLinesFile::load(url_, keptLogKind());
    return loaded ? newest(loaded->lines, wanted) : std::vector<LogLine>{};
  });
}

void KeptLog::flush() {
  queue_.sync([] {});
}

}  // namespace marlowgate
