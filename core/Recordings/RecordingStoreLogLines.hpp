#pragma once

#include <functional>

#include "core/Recordings/RecordingStoreLog.hpp"
#include "packages/logging/LogLevel.hpp"
#include "packages/logging/LogLine.hpp"

namespace tallowmere {

// The recording store's lines as the structured log writes them: code, category, level and
// values in their order. `record` is the log's own record operation (`Log::record`).
class RecordingStoreLogLines final : public RecordingStoreLog {
 public:
  using Record = std::function<void(marlowgate::LogLevel, marlowgate::LogCategory, marlowgate::LogCode,
                                    const marlowgate::LogValues&)>;
  explicit RecordingStoreLogLines(Record record) : record_(std::move(record)) {}

  void foldersUnreachable(std::int64_t folders) override;
  void userIDMismatch(std::int64_t files) override;
  void scanned(const Scanned& facts) override;
  void unreadable(marlowgate::FormatFailure reason, const std::optional<marlowgate::LocalDateTime>& started) override;
  void recovered(double lengthSeconds) override;
  void unstartedRemoved(const std::optional<marlowgate::LocalDateTime>& started, bool removed) override;

 private:
  Record record_;
};

}  // namespace tallowmere
