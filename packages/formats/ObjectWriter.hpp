#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include "packages/formats/ObjectReader.hpp"

namespace marlowgate {

class ObjectWriter;

// A record type is writable when its namespace declares `void encode(ObjectWriter&, const Record&)`.
template <typename T>
concept WritableRecord = requires(ObjectWriter& out, const T& record) {
  encode(out, record);
};

// Writes the members of one record into a JSON object, each in the form its C++ type implies (the
// same forms ObjectReader reads). An empty std::optional member is left out, never written as null.
// A double that is not finite cannot be written: the first such member fails the whole value with
// "could_not_write" and its path.
class ObjectWriter {
 public:
  ObjectWriter(CodingState& state, const FieldPath& at) : state_(state), at_(at) {}

  template <typename T>
  void field(std::string_view key, const T& member);
  template <typename T, typename E>
  void field(std::string_view key, const T& member, const Codec<E>& codec);
  // The reader's `fieldOr`: the fallback is only for documents that lack the member, so a writer
  // always writes it. Lets one list of fields serve both sides.
  template <typename T, typename D>
  void fieldOr(std::string_view key, const T& member, D&&) {
    field(key, member);
  }
  // A member written as it stands (for free-form values and hand-made layouts).
  void raw(std::string_view key, JSONValue value) { object_.insert_or_assign(std::string(key), std::move(value)); }
  void fail(std::string_view key, FormatFailure failure = FormatFailure::couldNotWrite) {
    state_.fail(failure, at_.member(key));
  }
  bool failed() const { return state_.failed(); }

  JSONObject& object() { return object_; }
  JSONObject take() { return std::move(object_); }

 private:
  JSONObject object_;
  CodingState& state_;
  const FieldPath& at_;
};

namespace coding {

template <typename T>
JSONValue writeValue(const T& value, CodingState& state, const FieldPath& at);

template <typename T, typename E>
JSONValue writeWith(const T& value, const Codec<E>& codec, CodingState& state, const FieldPath& at) {
  if constexpr (IsOptional<T>::value) {
    return value ? writeWith(*value, codec, state, at) : JSONValue();
  } else if constexpr (std::is_same_v<T, E>) {
    auto written = codec.write(value);
    if (!written) state.fail(FormatFailure::couldNotWrite, at);
    return written ? std::move(*written) : JSONValue();
  } else if constexpr (IsVector<T>::value) {
    JSONArray array;
    array.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) array.push_back(writeWith(value[i], codec, state, at.element(i)));
    return array;
  } else if constexpr (IsTextMap<T>::value) {
    JSONObject object;
    for (const auto& [key, member] : value) object.emplace(key, writeWith(member, codec, state, at.member(key)));
    return object;
  } else {
    static_assert(std::is_same_v<T, E>, "the codec codes neither the member nor its elements");
  }
}

template <typename T>
JSONValue writeValue(const T& value, CodingState& state, const FieldPath& at) {
  if constexpr (IsOptional<T>::value) {
    return value ? writeValue(*value, state, at) : JSONValue();
  } else if constexpr (std::is_same_v<T, JSONValue> || std::is_same_v<T, JSONObject> ||
                       std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    return JSONValue(value);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
        state.fail(FormatFailure::couldNotWrite, at);
        return JSONValue();
      }
    }
    return JSONValue(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, Seconds>) {
    double number;
    if constexpr (std::is_same_v<T, Seconds>)
      number = value.value;
    else
      number = static_cast<double>(value);
    if (!std::isfinite(number)) state.fail(FormatFailure::couldNotWrite, at);
    return JSONValue(number);
  } else if constexpr (std::is_same_v<T, Timestamp> || std::is_same_v<T, LocalDateTime>) {
    // A moment beyond the years 1 to 9999 has a text that no reader accepts: refuse to write it.
    LocalDateTime local;
    if constexpr (std::is_same_v<T, Timestamp>)
      local = value.local();
    else
      local = value;
    if (!LocalDateTime::fromFields(local.year, local.month, local.day, local.hour, local.minute, local.second))
      state.fail(FormatFailure::couldNotWrite, at);
    return JSONValue(value.text());
  } else if constexpr (std::is_same_v<T, base::UUID>) {
    return JSONValue(value.text());
  } else if constexpr (base::HasEnumTexts<T>) {
    return JSONValue(base::toText(value));
  } else if constexpr (IsVector<T>::value) {
    JSONArray array;
    array.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) array.push_back(writeValue(value[i], state, at.element(i)));
    return array;
  } else if constexpr (IsTextMap<T>::value) {
    JSONObject object;
    for (const auto& [key, member] : value) object.emplace(key, writeValue(member, state, at.member(key)));
    return object;
  } else if constexpr (WritableRecord<T>) {
    ObjectWriter out(state, at);
    encode(out, value);
    return out.take();
  } else {
    static_assert(WritableRecord<T>, "no JSON form for this type: declare encode(ObjectWriter&, const T&) beside it");
  }
}

}  // namespace coding

template <typename T>
void ObjectWriter::field(std::string_view key, const T& member) {
  if constexpr (coding::IsOptional<T>::value) {
    if (!member) return;
  }
  object_.insert_or_assign(std::string(key), coding::writeValue(member, state_, at_.member(key)));
}

template <typename T, typename E>
void ObjectWriter::field(std::string_view key, const T& member, const Codec<E>& codec) {
  if constexpr (coding::IsOptional<T>::value) {
    if (!member) return;
  }
  object_.insert_or_assign(std::string(key), coding::writeWith(member, codec, state_, at_.member(key)));
}

}  // namespace marlowgate
