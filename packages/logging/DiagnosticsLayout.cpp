#include "packages/logging/DiagnosticsLayout.hpp"

namespace marlowgate {
namespace {

// The value printed on its own, then moved one level in: every line after its first gains the
// indentation of a top-level member. JSON strings cannot hold a raw newline, so every newline in
// the printed text is one of the layout's own.
std::string valueText(const std::optional<JSONValue>& value) {
  auto printed = value ? value->print(JSONStyle::pretty) : std::nullopt;
  if (!printed) return "null";
  std::string text;
  text.reserve(printed->size() + printed->size() / 8);
  for (char c : *printed) {
    text.push_back(c);
    if (c == '\n') text.append("  ");
  }
  return text;
}

}  // namespace

std::string DiagnosticsLayout::text(const std::vector<DiagnosticsItem>& opening,
                                    const std::vector<DiagnosticsItem>& sections) {
  std::string text = "{\n";
  bool first = true;
  for (const auto* items : {&opening, &sections}) {
    for (const DiagnosticsItem& item : *items) {
      if (!first) text.append(",\n");
      first = false;
      // The name is the caller's own, written as given.
      text.append("  \"").append(item.name).append("\" : ").append(valueText(item.value));
    }
  }
  text.append("\n}\n");
  return text;
}

}  // namespace marlowgate
