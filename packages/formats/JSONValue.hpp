#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marlowgate {

class JSONValue;
using JSONArray = std::vector<JSONValue>;
// Sorted by key, so every writer of this package sorts object members for free.
using JSONObject = std::map<std::string, JSONValue, std::less<>>;

struct JSONNull {
  bool operator==(const JSONNull&) const = default;
};

// How printed JSON is laid out. Both sort keys, leave "/" unescaped and never add a final newline.
enum class JSONStyle {
  pretty,   // indented: stored documents
  compact,  // one line: JSON-lines records
};

// Where a text stopped being JSON.
struct JSONSyntaxError {
  std::size_t byteOffset = 0;
  bool operator==(const JSONSyntaxError&) const = default;
};

// An open JSON value. Type-strict: int 1 and double 1.0 are different values, a NaN differs from
// itself, objects compare as maps. Numbers parse as `int` when they fit a signed 64-bit integer,
// otherwise as `double`.
class JSONValue {
 public:
  enum class Type { boolean, integer, floating, string, array, object, null };
  using Storage = std::variant<bool, std::int64_t, double, std::string, JSONArray, JSONObject, JSONNull>;

  // Documents nested deeper than this are refused by `parse`, so that no file can exhaust the stack,
  // and by `print`, so that what is written reads back.
  static constexpr std::size_t maximumDepth = 512;

  JSONValue() : storage_(JSONNull{}) {}
  JSONValue(std::nullptr_t) : storage_(JSONNull{}) {}
  JSONValue(JSONNull) : storage_(JSONNull{}) {}
  JSONValue(bool value) : storage_(value) {}
  JSONValue(int value) : storage_(std::int64_t{value}) {}
  JSONValue(long value) : storage_(std::int64_t{value}) {}
  JSONValue(long long value) : storage_(std::int64_t{value}) {}
  JSONValue(double value) : storage_(value) {}
  JSONValue(std::string value) : storage_(std::move(value)) {}
  JSONValue(std::string_view value) : storage_(std::string(value)) {}
  JSONValue(const char* value) : storage_(std::string(value)) {}
  JSONValue(JSONArray value) : storage_(std::move(value)) {}
  JSONValue(JSONObject value) : storage_(std::move(value)) {}

  [[nodiscard]] static std::expected<JSONValue, JSONSyntaxError> parse(std::string_view text);
  // Nothing when a double anywhere inside is not finite (JSON has no form for it), or when the value
  // nests deeper than `maximumDepth` containers. Invalid UTF-8
  // in strings is written as U+FFFD instead of failing.
  std::optional<std::string> print(JSONStyle style) const;

  Type type() const { return static_cast<Type>(storage_.index()); }
  bool isNull() const { return type() == Type::null; }
  bool isNumber() const { return type() == Type::integer || type() == Type::floating; }

  // Each answers the payload when the value is of that case, else nullptr / nothing.
  const bool* boolean() const { return std::get_if<bool>(&storage_); }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage_); }
  const double* floating() const { return std::get_if<double>(&storage_); }
  const std::string* string() const { return std::get_if<std::string>(&storage_); }
  const JSONArray* array() const { return std::get_if<JSONArray>(&storage_); }
  const JSONObject* object() const { return std::get_if<JSONObject>(&storage_); }
  std::string* string() { return std::get_if<std::string>(&storage_); }
  JSONArray* array() { return std::get_if<JSONArray>(&storage_); }
  JSONObject* object() { return std::get_if<JSONObject>(&storage_); }
  // An int or a double as a double.
  std::optional<double> number() const;
  // The member `key` of an object, or nullptr (also when this is not an object).
  const JSONValue* member(std::string_view key) const;

  const Storage& storage() const { return storage_; }
  bool operator==(const JSONValue&) const = default;

 private:
  Storage storage_;
};

}  // namespace marlowgate
