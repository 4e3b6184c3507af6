#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/Wire.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::Wire {

// Reads the members of one answer object by the service's rules: a required member that is
// missing, null or of another JSON type, and an optional member of another JSON type, make the
// whole body unreadable (`failed`); an optional member that is absent or null is none; members
// nobody asks for are ignored.
class Reader {
 public:
  explicit Reader(const marlowgate::JSONObject& object) : object_(object) {}

  std::string text(std::string_view key);
  bool flag(std::string_view key);
  std::int64_t integer(std::string_view key);
  const marlowgate::JSONObject* object(std::string_view key);
  const marlowgate::JSONArray* array(std::string_view key);

  std::optional<std::string> optionalText(std::string_view key);
  std::optional<bool> optionalFlag(std::string_view key);
  std::optional<std::int64_t> optionalInteger(std::string_view key);
  const marlowgate::JSONObject* optionalObject(std::string_view key);
  const marlowgate::JSONArray* optionalArray(std::string_view key);

  // Optional text members that carry a value in the wire's conventions (`id`, `moment`, `bytes`):
  // a text that does not convert is none, as an absent member is, and leaves the body readable;
  // another JSON type fails the body as it does for every optional member.
  std::optional<base::UUID> optionalID(std::string_view key);
  std::optional<Moment> optionalMoment(std::string_view key);
  std::optional<base::Bytes> optionalBytes(std::string_view key);

  // A member that reads but breaks a rule of the body.
  void fail() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  // The member, or nullptr when absent or null; a missing required one fails the body.
  const marlowgate::JSONValue* present(std::string_view key, bool required);
  // An optional member as `convert` reads its value (none for another JSON type): absent or null
  // is none, and another JSON type fails the body.
  template <typename Convert>
  auto optionalMember(std::string_view key, Convert convert)
      -> std::invoke_result_t<Convert, const marlowgate::JSONValue&>;

  const marlowgate::JSONObject& object_;
  bool failed_ = false;
};

// A JSON integer (a whole number written with a fraction too), else none.
std::optional<std::int64_t> integerOf(const marlowgate::JSONValue& value);

// Every body is read through here: `body` as one object, its members read by `read` through an
// `In` (a `Reader`, or a reader that wraps one), which answers the value or none. The answer is
// none, whatever `read` made of it, when the body is not one JSON object or a member broke the
// rules above.
template <typename In = Reader, typename Read>
auto readAnswer(base::ByteView body, Read read) -> std::invoke_result_t<Read, In&> {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  In in(*object);
  auto answer = read(in);
  if (in.failed()) return std::nullopt;
  return answer;
}

// Each element of `list` read as an object by `read`; none when one is not an object or does not
// read, so that no list is taken in part.
template <typename Read>
auto everyObject(const marlowgate::JSONArray& list, Read read)
    -> std::optional<std::vector<typename std::invoke_result_t<Read, const marlowgate::JSONObject&>::value_type>> {
  std::vector<typename std::invoke_result_t<Read, const marlowgate::JSONObject&>::value_type> all;
  for (const auto& element : list) {
    auto each = element.object() ? read(*element.object()) : std::nullopt;
    if (!each) return std::nullopt;
    all.push_back(std::move(*each));
  }
  return all;
}

}  // namespace tallowmere::Wire
