#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "packages/formats/FormatFailure.hpp"
#include "packages/logging/KeptLogOpening.hpp"
#include "packages/logging/LogLine.hpp"

namespace marlowgate {

// The recent log lines, kept across launches in a JSON-lines file (kind "kept-log", version 1)
// so that a diagnostics file can include them. Every file access after construction runs on
// its own serial queue, in the order lines were appended, so recording never waits for the
// disk; the lines queued while the queue was busy are written together. The file holds between
// 2000 and 2500 lines once full: it is rewritten with the newest 2000 whenever it passes 2500. A file written by a
// newer version is left alone and lines are kept in memory for this run only.
class KeptLog {
 public:
  static constexpr int kept = 2000;       // lines after a trim, and the most `recent` gives
  static constexpr int trimAbove = 2500;  // a file with more lines than this is trimmed
  static constexpr const char* kindName = "kept-log";
  static constexpr std::int64_t kindVersion = 1;

  using Opening = KeptLogOpening;

  KeptLog(std::filesystem::path url, base::UUID userID);
  ~KeptLog();  // runs the appends already queued
  KeptLog(const KeptLog&) = delete;
  KeptLog& operator=(const KeptLog&) = delete;

  const Opening& opening() const { return opening_; }
  const std::filesystem::path& url() const { return url_; }
  bool isWritingToDisk() const { return opening_.state != Opening::State::newerVersion; }

  // Queues the line and returns at once.
  void append(LogLine line);
  // The newest `count` lines (at most 2000), oldest first, after everything queued so far.
  // Empty when the file cannot be read. Not from the kept log's own queue.
  std::vector<LogLine> recent(int count);
  // Returns once everything queued before the call has run.
  void flush();

 private:
  Opening open();
  void writePending();
  void appendOnQueue(const LogLine& line);
  bool trimWith(const std::vector<LogLine>& lines);

  const std::filesystem::path url_;
  const base::UUID userID_;
  Opening opening_;
  std::int64_t linesInFile_ = 0;  // only on the queue
  std::deque<LogLine> memory_;    // only on the queue, in memory-only mode
  std::mutex pendingLock_;
  std::vector<LogLine> pending_;                            // appended, not yet taken by the queue
  base::SerialQueue queue_{"marlowgate.logging.kept-log"};  // last: stops first, while the rest lives
};

}  // namespace marlowgate
