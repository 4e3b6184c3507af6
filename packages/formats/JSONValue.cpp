// The one place in the program that parses and prints JSON text: everything else goes through
// JSONValue, so the heavy JSON library is compiled once.
#include "packages/formats/JSONValue.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace marlowgate {

namespace {

// Builds a JSONValue straight from the parser's events, without an intermediate library tree.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return put(JSONValue()); }
  bool boolean(bool value) override { return put(JSONValue(value)); }
  bool number_integer(number_integer_t value) override { return put(JSONValue(std::int64_t{value})); }
  bool number_unsigned(number_unsigned_t value) override {
    // 2^63 and above do not fit a signed integer: they become doubles, as every other number that
    // does not fit.
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return put(JSONValue(static_cast<double>(value)));
    return put(JSONValue(static_cast<std::int64_t>(value)));
  }
  bool number_float(number_float_t value, const string_t&) override { return put(JSONValue(double{value})); }
  bool string(string_t& value) override { return put(JSONValue(std::move(value))); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(JSONValue(JSONObject{})); }
  bool key(string_t& value) override {
    key_ = std::move(value);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(JSONValue(JSONArray{})); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    errorOffset_ = position;
    return false;
  }

  std::optional<JSONValue> take() { return std::move(root_); }
  std::size_t errorOffset() const { return errorOffset_; }

 private:
  // Places a finished value into the open container, or makes it the root.
  JSONValue* place(JSONValue value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &*root_;
    }
    JSONValue* parent = stack_.back();
    if (auto* array = parent->array()) return &array->emplace_back(std::move(value));
    auto& slot = (*parent->object())[key_];  // a repeated key keeps its last value
    slot = std::move(value);
    return &slot;
  }
  bool put(JSONValue value) {
    place(std::move(value));
    return true;
  }
  bool open(JSONValue container) {
    if (stack_.size() >= JSONValue::maximumDepth) return false;
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::optional<JSONValue> root_;
  std::vector<JSONValue*> stack_;
  std::string key_;
  std::size_t errorOffset_ = 0;
};

// Also false for nesting deeper than `parse` takes, so that whatever is printed reads back: the
// outermost container is at depth 0.
bool allFinite(const JSONValue& value, std::size_t depth) {
  if ((value.array() || value.object()) && depth >= JSONValue::maximumDepth) return false;
  if (auto* number = value.floating()) return std::isfinite(*number);
  if (auto* array = value.array()) {
    for (const auto& element : *array)
      if (!allFinite(element, depth + 1)) return false;
  } else if (auto* object = value.object()) {
    for (const auto& [key, member] : *object)
      if (!allFinite(member, depth + 1)) return false;
  }
  return true;
}

nlohmann::json toLibrary(const JSONValue& value) {
  switch (value.type()) {
    case JSONValue::Type::boolean:
      return *value.boolean();
    case JSONValue::Type::integer:
      return *value.integer();
    case JSONValue::Type::floating:
      return *value.floating();
    case JSONValue::Type::string:
      return *value.string();
    case JSONValue::Type::array: {
      auto out = nlohmann::json::array();
      out.get_ref<nlohmann::json::array_t&>().reserve(value.array()->size());
      for (const auto& element : *value.array()) out.push_back(toLibrary(element));
      return out;
    }
    case JSONValue::Type::object: {
      auto out = nlohmann::json::object();
      for (const auto& [key, member] : *value.object()) out.emplace(key, toLibrary(member));
      return out;
    }
    case JSONValue::Type::null:
      break;
  }
  return nullptr;
}

}  // namespace

std::expected<JSONValue, JSONSyntaxError> JSONValue::parse(std::string_view text) {
  Builder builder;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  auto root = builder.take();
  if (!ok || !root) return std::unexpected(JSONSyntaxError{builder.errorOffset()});
  return std::move(*root);
}

std::optional<std::string> JSONValue::print(JSONStyle style) const {
  // The library would print NaN and infinities as null, silently changing the value.
  if (!allFinite(*this, 0)) return std::nullopt;
  int indent = style == JSONStyle::pretty ? 2 : -1;
  return toLibrary(*this).dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

std::optional<double> JSONValue::number() const {
  if (auto* value = integer()) return static_cast<double>(*value);
  if (auto* value = floating()) return *value;
  return std::nullopt;
}

const JSONValue* JSONValue::member(std::string_view key) const {
  auto* members = object();
  if (!members) return nullptr;
  auto found = members->find(key);
  return found == members->end() ? nullptr : &found->second;
}

}  // namespace marlowgate
