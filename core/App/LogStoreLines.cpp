/*
 * Translates each store line into the log's own value types, keeping keys and their order, then
 * records it under the storage category with its level and code unchanged.
 */
#include "core/App/LogStoreLines.hpp"

#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

void LogStoreLines::record(const StoreLogLine& line) {
  using marlowgate::LogValue;
  marlowgate::LogValues values;
  values.reserve(line.values.size());
  for (const auto& entry : line.values) {
    switch (entry.value.kind) {
      case StoreLogValue::Kind::count:
        values.push_back({entry.key, LogValue::count(entry.value.value)});
        break;
      case StoreLogValue::Kind::flag:
        // Any nonzero number becomes true.
        values.push_back({entry.key, LogValue::flag(entry.value.value != 0)});
        break;
      case StoreLogValue::Kind::status:
        // Status values are narrowed to 32 bits.
        values.push_back({entry.key, LogValue::status(static_cast<std::int32_t>(entry.value.value))});
        break;
    }
  }
  log_->record(line.level, LogCategories::storage, line.code, values);
}

}  // namespace tallowmere
