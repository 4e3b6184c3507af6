#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/Codec.hpp"
#include "packages/formats/FieldPath.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {

class ObjectReader;

// A record type is readable when its namespace declares `void decode(ObjectReader&, Record&)`.
template <typename T>
concept ReadableRecord = requires(ObjectReader& in, T& record) {
  decode(in, record);
};

// Reads the members of one JSON object into a record. Each member's JSON form follows from its C++
// type: bool, integers (a whole number only: 2.5 never truncates), double, string, base::UUID,
// Timestamp, LocalDateTime and Seconds as their texts or numbers, enums with `base::EnumTexts`, nested
// records, vector, map<string, …>, JSONValue, JSONObject. A std::optional member is optional
// (absent or null reads as nothing); every other member is required.
//
// The first failure is kept with its path ("field_missing" for a missing or null member,
// "wrong_type" for anything else); after it, further reads do nothing.
class ObjectReader {
 public:
  ObjectReader(const JSONObject& object, CodingState& state, const FieldPath& at)
      : object_(object), state_(state), at_(at) {}

  template <typename T>
  void field(std::string_view key, T& member);
  // With a hand-made codec for the member or, in a list, map or optional, for each element.
  template <typename T, typename E>
  void field(std::string_view key, T& member, const Codec<E>& codec);
  // An absent or null member reads as `fallback`.
  template <typename T, typename D>
  void fieldOr(std::string_view key, T& member, D&& fallback);

  // The raw member, or nullptr when absent.
  const JSONValue* value(std::string_view key) const { return find(key); }
  bool has(std::string_view key) const { return find(key) != nullptr; }
  const JSONObject& object() const { return object_; }
  // Reports a member that reads but breaks a rule of the record ("wrong_type" unless told otherwise).
  void fail(std::string_view key, FormatFailure failure = FormatFailure::wrongType) {
    state_.fail(failure, at_.member(key));
  }
  bool failed() const { return state_.failed(); }

 private:
  // Hands the member's value and path to `read`; an absent member resets an optional one and is
  // missing otherwise.
  template <typename T, typename Read>
  void readMember(std::string_view key, T& member, Read&& read);
  const JSONValue* find(std::string_view key) const {
    auto found = object_.find(key);
    return found == object_.end() ? nullptr : &found->second;
  }

  const JSONObject& object_;
  CodingState& state_;
  const FieldPath& at_;
};

namespace coding {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsTextMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsTextMap<std::map<std::string, T, C, A>> : std::true_type {};

template <typename T>
bool readInteger(const JSONValue& value, T& out) {
  using Limits = std::numeric_limits<T>;
  if (auto* integer = value.integer()) {
    if constexpr (std::is_signed_v<T>) {
      if (*integer < Limits::min() || *integer > Limits::max()) return false;
    } else {
      if (*integer < 0 || static_cast<std::uint64_t>(*integer) > Limits::max()) return false;
    }
    out = static_cast<T>(*integer);
    return true;
  }
  if (auto* floating = value.floating()) {
    // A whole number written with a fraction (2.0) is accepted; 2.5 is not silently cut.
    double number = *floating;
    if (!std::isfinite(number) || std::trunc(number) != number) return false;
    if (number < static_cast<double>(Limits::min()) || number >= std::ldexp(1.0, Limits::digits)) return false;
    out = static_cast<T>(number);
    return true;
  }
  return false;
}

template <typename T>
void readValue(const JSONValue& value, T& out, CodingState& state, const FieldPath& at);

// Reads `value` into `out` where the codec codes E and `out` is E or holds Es.
template <typename T, typename E>
void readWith(const JSONValue& value, T& out, const Codec<E>& codec, CodingState& state, const FieldPath& at) {
  if constexpr (IsOptional<T>::value) {
    if (value.isNull()) {
      out.reset();
      return;
    }
    out.emplace();
    readWith(value, *out, codec, state, at);
  } else if (value.isNull()) {
    state.fail(FormatFailure::fieldMissing, at);
  } else if constexpr (std::is_same_v<T, E>) {
    auto read = codec.read(value);
    if (read)
      out = std::move(*read);
    else
      state.fail(FormatFailure::wrongType, at);
  } else if constexpr (IsVector<T>::value) {
    auto* array = value.array();
    if (!array) return state.fail(FormatFailure::wrongType, at);
    out.clear();
    out.resize(array->size());
    for (std::size_t i = 0; i < array->size() && !state.failed(); ++i)
      readWith((*array)[i], out[i], codec, state, at.element(i));
  } else if constexpr (IsTextMap<T>::value) {
    auto* object = value.object();
    if (!object) return state.fail(FormatFailure::wrongType, at);
    out.clear();
    for (const auto& [key, member] : *object) {
      if (state.failed()) break;
      readWith(member, out[key], codec, state, at.member(key));
    }
  } else {
    static_assert(std::is_same_v<T, E>, "the codec codes neither the member nor its elements");
  }
}

template <typename T>
void readValue(const JSONValue& value, T& out, CodingState& state, const FieldPath& at) {
  auto wrong = [&] { state.fail(FormatFailure::wrongType, at); };
  if constexpr (IsOptional<T>::value) {
    if (value.isNull()) {
      out.reset();
      return;
    }
    // Made from a value, not emplaced: clang decides whether a nested struct with member
    // initializers is default-constructible while its enclosing class is still incomplete, and
    // keeps that "no" for `emplace()`.
    out = typename T::value_type{};
    readValue(value, *out, state, at);
  } else if constexpr (std::is_same_v<T, JSONValue>) {
    out = value;
  } else if (value.isNull()) {
    state.fail(FormatFailure::fieldMissing, at);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (auto* flag = value.boolean())
      out = *flag;
    else
      wrong();
  } else if constexpr (std::is_integral_v<T>) {
    if (!readInteger(value, out)) wrong();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (auto number = value.number())
      out = static_cast<T>(*number);
    else
      wrong();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (auto* text = value.string())
      out = *text;
    else
      wrong();
  } else if constexpr (std::is_same_v<T, Seconds>) {
    if (auto number = value.number())
      out = Seconds(*number);
    else
      wrong();
  } else if constexpr (std::is_same_v<T, base::UUID> || std::is_same_v<T, Timestamp> ||
                       std::is_same_v<T, LocalDateTime>) {
    auto* text = value.string();
    auto read = text ? T::fromText(*text) : std::nullopt;
    if (read)
      out = *read;
    else
      wrong();
  } else if constexpr (base::HasEnumTexts<T>) {
    auto* text = value.string();
    auto read = text ? base::fromText<T>(*text) : std::nullopt;
    if (read)
      out = *read;
    else
      wrong();
  } else if constexpr (std::is_same_v<T, JSONObject>) {
    if (auto* object = value.object())
      out = *object;
    else
      wrong();
  } else if constexpr (IsVector<T>::value) {
    auto* array = value.array();
    if (!array) return wrong();
    out.clear();
    out.resize(array->size());
    for (std::size_t i = 0; i < array->size() && !state.failed(); ++i)
      readValue((*array)[i], out[i], state, at.element(i));
  } else if constexpr (IsTextMap<T>::value) {
    auto* object = value.object();
    if (!object) return wrong();
    out.clear();
    for (const auto& [key, member] : *object) {
      if (state.failed()) break;
      readValue(member, out[key], state, at.member(key));
    }
  } else if constexpr (ReadableRecord<T>) {
    auto* object = value.object();
    if (!object) return wrong();
    ObjectReader in(*object, state, at);
    decode(in, out);
  } else {
    static_assert(ReadableRecord<T>, "no JSON form for this type: declare decode(ObjectReader&, T&) beside it");
  }
}

}  // namespace coding

template <typename T, typename Read>
void ObjectReader::readMember(std::string_view key, T& member, Read&& read) {
  if (state_.failed()) return;
  FieldPath at = at_.member(key);
  if (const JSONValue* found = find(key)) return read(*found, at);
  if constexpr (coding::IsOptional<T>::value)
    member.reset();
  else
    state_.fail(FormatFailure::fieldMissing, at);
}

template <typename T>
void ObjectReader::field(std::string_view key, T& member) {
  readMember(key, member,
             [&](const JSONValue& found, const FieldPath& at) { coding::readValue(found, member, state_, at); });
}

template <typename T, typename E>
void ObjectReader::field(std::string_view key, T& member, const Codec<E>& codec) {
  readMember(key, member,
             [&](const JSONValue& found, const FieldPath& at) { coding::readWith(found, member, codec, state_, at); });
}

template <typename T, typename D>
void ObjectReader::fieldOr(std::string_view key, T& member, D&& fallback) {
  if (state_.failed()) return;
  const JSONValue* found = find(key);
  if (!found || found->isNull()) {
    member = std::forward<D>(fallback);
    return;
  }
  coding::readValue(*found, member, state_, at_.member(key));
}

}  // namespace marlowgate
