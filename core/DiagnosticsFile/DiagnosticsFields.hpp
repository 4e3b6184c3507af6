#pragma once

#include <array>
#include <string_view>
#include <tuple>

// A diagnostics record names its fields once, as `fields`: each JSON key beside the member that
// holds it, in declaration order. Its writer writes that list (DiagnosticsWriting.hpp) and its key
// list, from which the file's field paths are made, is read off it, so the three cannot differ.
namespace tallowmere::diagnostics {

template <typename Record, typename Value>
struct Field {
  std::string_view key;
  Value Record::*member;
};

template <typename Record, typename Value>
constexpr Field<Record, Value> field(std::string_view key, Value Record::*member) {
  return {key, member};
}

template <typename... Fields>
constexpr std::array<std::string_view, sizeof...(Fields)> keysOf(const std::tuple<Fields...>& fields) {
  return std::apply([](const auto&... each) { return std::array<std::string_view, sizeof...(Fields)>{each.key...}; },
                    fields);
}

}  // namespace tallowmere::diagnostics
