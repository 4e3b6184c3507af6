// The one place in the program that parses and prints JSON text: everything else goes through
// JSONValue, so the heavy JSON libraries are compiled once.
#include "packages/formats/JSONValue.hpp"

#include <simdjson.h>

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

// The fast path of `parse`: simdjson reads a document several times faster than the event parser
// (a first launch reads two documents of about 100 KB for every record of a library). It answers
// nothing for any text it refuses, which the event parser then reads again, so that every refusal
// and its place, and every text only that parser takes (a byte-order mark, a number beyond a
// double), stay as they were. What both take, both read to the same value.
bool buildFrom(simdjson::dom::element element, JSONValue& out, std::size_t depth) {
  switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
      if (depth >= JSONValue::maximumDepth) return false;
      JSONObject members;
      for (auto [key, member] : simdjson::dom::object(element)) {
        JSONValue value;
        if (!buildFrom(member, value, depth + 1)) return false;
        // Stored documents list their keys in order, so each goes at the end; a repeated key keeps
        // its last value.
        members.insert_or_assign(members.end(), std::string(key), std::move(value));
      }
      out = JSONValue(std::move(members));
      return true;
    }
    case simdjson::dom::element_type::ARRAY: {
      if (depth >= JSONValue::maximumDepth) return false;
      const auto elements = simdjson::dom::array(element);
      JSONArray values;
      values.reserve(elements.size());
      for (auto member : elements)
        if (!buildFrom(member, values.emplace_back(), depth + 1)) return false;
      out = JSONValue(std::move(values));
      return true;
    }
    case simdjson::dom::element_type::INT64:
      out = JSONValue(std::int64_t{element.get_int64().value_unsafe()});
      return true;
    case simdjson::dom::element_type::UINT64:
      // Only a number past the signed range is unsigned here: a double, as the event parser makes it.
      out = JSONValue(static_cast<double>(element.get_uint64().value_unsafe()));
      return true;
    case simdjson::dom::element_type::DOUBLE:
      out = JSONValue(element.get_double().value_unsafe());
      return true;
    case simdjson::dom::element_type::STRING:
      out = JSONValue(std::string(element.get_string().value_unsafe()));
      return true;
    case simdjson::dom::element_type::BOOL:
      out = JSONValue(element.get_bool().value_unsafe());
      return true;
    case simdjson::dom::element_type::NULL_VALUE:
      out = JSONValue();
      return true;
  }
  return false;
}

std::optional<JSONValue> fastRead(std::string_view text) {
  if (text.empty()) return std::nullopt;  // an empty view may have no bytes at all to copy from
  // A thread keeps one parser's buffers from document to document; a very large document gets a
  // parser of its own, so that no thread holds that much room for good.
  constexpr std::size_t keptParserBytes = 1024 * 1024;
  thread_local simdjson::dom::parser kept;
  std::optional<simdjson::dom::parser> own;
  auto& parser = text.size() <= keptParserBytes ? kept : own.emplace();
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
  JSONValue value;
  if (!buildFrom(root, value, 0)) return std::nullopt;
  return value;
}

}  // namespace

std::expected<JSONValue, JSONSyntaxError> JSONValue::parse(std::string_view text) {
  if (auto fast = fastRead(text)) return std::move(*fast);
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
