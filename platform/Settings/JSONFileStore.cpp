/*
 * Serves typed settings from an in-memory map and rewrites the whole JSON file after a change. The
 * constructor loads the file once and settles there whether later writes may replace it. Typed
 * reads go through `value`, which copies an entry out under the lock; typed writes and removals go
 * through `put`, which holds the same lock over both the map change and the file write, so files
 * are written in the order of the changes.
 */
#include "platform/Settings/JSONFileStore.hpp"

#include <cmath>
#include <cstdlib>

#include "base/Base64.hpp"
#include "base/Files.hpp"
#include "platform/App/DebugInstance.hpp"

namespace tallowmere::platform {

namespace {

using marlowgate::JSONObject;
using marlowgate::JSONValue;

constexpr const char* kind = "settings";
constexpr std::int64_t formatVersion = 1;

// The values member of a settings document, or none when the text is not one.
std::optional<JSONObject> valuesOf(const std::string& text) {
  auto document = JSONValue::parse(text);
  if (!document || !document->object()) return std::nullopt;
  auto* kindMember = document->member("kind");
  auto* values = document->member("values");
  if (!kindMember || !kindMember->string() || *kindMember->string() != kind) return std::nullopt;
  if (!values || !values->object()) return std::nullopt;
  // Copied out, because `document` ends with this call.
  return *values->object();
}

}  // namespace

// Runs without the lock: no other thread can hold the store while it is being constructed.
JSONFileStore::JSONFileStore(std::filesystem::path file) : file_(std::move(file)) { load(); }

// A relative or empty variable is passed over: XDG_CONFIG_HOME="conf" falls through to HOME, and
// with neither absolute there is no default file.
std::optional<std::filesystem::path> JSONFileStore::defaultFile() {
  const auto folder = DebugInstance::named("tallowmere", '-');
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::filesystem::path(config) / folder / "settings.json";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".config" / folder / "settings.json";
  return std::nullopt;
}

void JSONFileStore::load() {
  auto text = base::files::readText(file_);
  if (!text) {
    // No file yet: start empty, the first write makes it. A file that is there but could not be
    // read (no descriptor left, an I/O error) is not written over with only this run's values.
    leaveFileAlone_ = !text.error().isNotFound();
    return;
  }
  if (auto values = valuesOf(*text)) {
    values_ = std::move(*values);
    return;
  }
  // Set before the move is tried, so it stays true even when the move fails.
  startedAfresh_ = true;
  auto aside = file_;
  aside += ".unreadable";
  leaveFileAlone_ = !base::files::moveItem(file_, aside).has_value();
}

std::optional<JSONValue> JSONFileStore::value(std::string_view key) const {
  std::lock_guard guard(lock_);
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  // A copy, so the typed readers can look into it after the lock is released.
  return found->second;
}

// An empty `value` removes the key. The map changes before the file is written and is not rolled
// back if that fails; the next successful write carries the change, since each one holds all
// values. Storing an equal value still writes.
void JSONFileStore::put(std::string_view key, std::optional<JSONValue> value) {
  std::lock_guard guard(lock_);
  if (value)
    values_.insert_or_assign(std::string(key), std::move(*value));
  else if (auto found = values_.find(key); found != values_.end())
    values_.erase(found);
  else
    return;  // removing a missing key changes nothing
  if (leaveFileAlone_) {
    lastWriteSucceeded_ = false;
    return;
  }

  JSONObject document{{"kind", kind}, {"formatVersion", formatVersion}, {"values", values_}};
  auto text = JSONValue(std::move(document)).print(marlowgate::JSONStyle::pretty);
  // Stops at the first failure: without text or a folder, no write is tried.
  lastWriteSucceeded_ = text && base::files::makeFolders(file_.parent_path()) &&
                        base::files::writeAtomically(file_, std::string_view(*text));
}

bool JSONFileStore::lastWriteSucceeded() const {
  std::lock_guard guard(lock_);
  return lastWriteSucceeded_;
}

// A stored 1 or 1.0 reads as true and 0 as false; 2 or 0.5 gives none.
std::optional<bool> JSONFileStore::boolean(std::string_view key) const {
  auto stored = value(key);
  if (!stored) return std::nullopt;
  if (auto* flag = stored->boolean()) return *flag;
  if (auto* integer = stored->integer(); integer && (*integer == 0 || *integer == 1)) return *integer == 1;
  if (auto* floating = stored->floating(); floating && (*floating == 0.0 || *floating == 1.0)) return *floating == 1.0;
  return std::nullopt;
}

std::optional<std::int64_t> JSONFileStore::integer(std::string_view key) const {
  auto stored = value(key);
  if (!stored) return std::nullopt;
  if (auto* integer = stored->integer()) return *integer;
  if (auto* floating = stored->floating()) {
    // Checked before the cast, which is undefined for a double out of range: 3.0 gives 3, while
    // 3.5 gives none.
    double number = *floating;
    // Whole and within the range of a 64-bit integer (2^63 itself is out of range).
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0)
      return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

std::optional<std::string> JSONFileStore::string(std::string_view key) const {
  auto stored = value(key);
  if (!stored || !stored->string()) return std::nullopt;
  return *stored->string();
}

std::optional<base::Bytes> JSONFileStore::data(std::string_view key) const {
  auto stored = value(key);
  if (!stored || !stored->object()) return std::nullopt;
  auto* encoded = stored->member("data");
  if (!encoded || !encoded->string()) return std::nullopt;
  return base::base64::decode(*encoded->string());
}

void JSONFileStore::setBoolean(bool value, std::string_view key) { put(key, JSONValue(value)); }
void JSONFileStore::setInteger(std::int64_t value, std::string_view key) {
  put(key, JSONValue(static_cast<long long>(value)));
}
void JSONFileStore::setString(std::string_view value, std::string_view key) { put(key, JSONValue(value)); }
// The object around the text keeps bytes apart from strings: 01 02 03 is stored as {"data":
// "AQID"}, which `string` does not return and `data` decodes.
void JSONFileStore::setData(base::ByteView value, std::string_view key) {
  put(key, JSONValue(JSONObject{{"data", base::base64::encode(value)}}));
}
void JSONFileStore::remove(std::string_view key) { put(key, std::nullopt); }

}  // namespace tallowmere::platform
