/*
 * Turns the members of one parsed JSON object into C++ values and remembers in one flag whether a
 * member broke the rules. Lookups go through `present`, which treats an absent member and a null
 * alike. The optional accessors convert what it finds, and the required ones build on them, asking
 * again only when nothing came back. A failed read still returns a fallback and reading goes on,
 * so the values count only once `failed` has been checked, as `readAnswer` does after its
 * callback.
 */
#include "core/Service/WireReader.hpp"

#include <cmath>

namespace tallowmere::Wire {

std::optional<std::int64_t> integerOf(const marlowgate::JSONValue& value) {
  if (auto* integer = value.integer()) return *integer;
  if (auto* floating = value.floating()) {
    const double number = *floating;
    // The lower bound is -2^63, which a double holds exactly and which fits; the upper one is
    // 2^63, one past the largest integer, so it is excluded. The cast would be undefined outside
    // that range. 2.0 reads as 2, while 2.5 gives none.
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9.223372036854775808e18 &&
        number < 9.223372036854775808e18)
      return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

const marlowgate::JSONValue* Reader::present(std::string_view key, bool required) {
  auto found = object_.find(key);
  if (found == object_.end() || found->second.isNull()) {
    if (required) failed_ = true;
    return nullptr;
  }
  return &found->second;
}

std::string Reader::text(std::string_view key) {
  auto value = optionalText(key);
  // Called only for its effect on the flag: a missing or null member fails here, while one of
  // another type has already failed inside `optionalText`. An empty text is a value and passes.
  if (!value) present(key, true);
  return value.value_or("");
}

bool Reader::flag(std::string_view key) {
  auto value = optionalFlag(key);
  if (!value) present(key, true);
  return value.value_or(false);
}

std::int64_t Reader::integer(std::string_view key) {
  auto value = optionalInteger(key);
  if (!value) present(key, true);
  return value.value_or(0);
}

// The pointer leads into the object the reader refers to, so it must not outlive that object.
const marlowgate::JSONObject* Reader::object(std::string_view key) {
  auto* value = optionalObject(key);
  if (!value) present(key, true);
  return value;
}

const marlowgate::JSONArray* Reader::array(std::string_view key) {
  auto* value = optionalArray(key);
  if (!value) present(key, true);
  return value;
}

namespace {

// A member's value of its JSON type, copied; none for another type.
template <typename T>
std::optional<T> wireReaderCopy(const T* value) {
  return value ? std::optional<T>(*value) : std::nullopt;
}

}  // namespace

template <typename Convert>
auto Reader::optionalMember(std::string_view key, Convert convert)
    -> std::invoke_result_t<Convert, const marlowgate::JSONValue&> {
  auto* value = present(key, false);
  if (!value) return {};
  auto converted = convert(*value);
  // Tests whether a conversion came back, not what it holds: a flag that reads as false arrives as
  // a filled optional and passes.
  if (!converted) failed_ = true;
  return converted;
}

std::optional<std::string> Reader::optionalText(std::string_view key) {
  return optionalMember(key, [](const marlowgate::JSONValue& value) { return wireReaderCopy(value.string()); });
}

std::optional<bool> Reader::optionalFlag(std::string_view key) {
  return optionalMember(key, [](const marlowgate::JSONValue& value) { return wireReaderCopy(value.boolean()); });
}

std::optional<std::int64_t> Reader::optionalInteger(std::string_view key) { return optionalMember(key, integerOf); }

const marlowgate::JSONObject* Reader::optionalObject(std::string_view key) {
  return optionalMember(key, [](const marlowgate::JSONValue& value) { return value.object(); });
}

const marlowgate::JSONArray* Reader::optionalArray(std::string_view key) {
  return optionalMember(key, [](const marlowgate::JSONValue& value) { return value.array(); });
}

// The conversion happens outside `optionalMember`, so a text that is no id gives none without
// setting the flag.
std::optional<base::UUID> Reader::optionalID(std::string_view key) {
  auto text = optionalText(key);
  return text ? id(*text) : std::nullopt;
}

std::optional<Moment> Reader::optionalMoment(std::string_view key) {
  auto text = optionalText(key);
  return text ? moment(*text) : std::nullopt;
}

std::optional<base::Bytes> Reader::optionalBytes(std::string_view key) {
  auto text = optionalText(key);
  return text ? bytes(*text) : std::nullopt;
}

}  // namespace tallowmere::Wire
