#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/Store/StoreLog.hpp"

namespace tallowmere::testing {

// Keeps every line the store logs, for tests to read back.
class MemoryStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine& line) override {
    std::lock_guard guard(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> codes() const {
    std::lock_guard guard(mutex_);
    std::vector<std::string> codes;
    for (const auto& line : lines_) codes.emplace_back(line.code.text());
    return codes;
  }
  long count(std::string_view code) const {
    auto all = codes();
    return std::ranges::count(all, std::string(code));
  }
  // The value under `key` of the last line with `code`.
  std::optional<StoreLogValue> value(std::string_view code, std::string_view key) const {
    std::lock_guard guard(mutex_);
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
      if (line->code.text() != code) continue;
      for (const auto& entry : line->values)
        if (entry.key.text() == key) return entry.value;
      return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<StoreLogLine> lines_;
};

}  // namespace tallowmere::testing
