#pragma once

#include <memory>

#include "core/Store/StoreLog.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

// The record store's lines written into the process's log, category storage.
class LogStoreLines final : public StoreLog {
 public:
  explicit LogStoreLines(std::shared_ptr<marlowgate::Log> log) : log_(std::move(log)) {}
  void record(const StoreLogLine& line) override;

 private:
  std::shared_ptr<marlowgate::Log> log_;
};

}  // namespace tallowmere
