#include "core/Transcription/Requests/ParsedReply.hpp"

#include <algorithm>
#include <array>

#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

namespace {

// White space and line breaks, ASCII and Unicode, in their UTF-8 forms.
constexpr std::array<std::string_view, 23> blanks{
    " ",            "\t",           "\n",           "\r",           "\v",           "\f",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE3\x80\x80"};

std::string trimmed(std::string_view text) {
  bool changed = true;
  while (changed && !text.empty()) {
    changed = false;
    for (auto blank : blanks) {
      if (text.starts_with(blank)) {
        text.remove_prefix(blank.size());
        changed = true;
      }
      if (text.ends_with(blank)) {
        text.remove_suffix(blank.size());
        changed = true;
      }
    }
  }
  return std::string(text);
}

ParsedReply::Segment segmentOf(const marlowgate::JSONValue& element) {
  ParsedReply::Segment segment;
  auto text = [&](std::string_view key) -> const std::string* {
    auto* member = element.member(key);
    return member ? member->string() : nullptr;
  };
  auto number = [&](std::string_view key) {
    auto* member = element.member(key);
    return member ? member->number().value_or(0) : 0.0;
  };
  const std::string* speaker = text("speaker");
  segment.speaker = speaker ? *speaker : "?";
  segment.start = number("start");
  segment.end = number("end");
  const std::string* words = text("text");
  segment.text = words ? trimmed(*words) : std::string();
  return segment;
}

}  // namespace

std::optional<ParsedReply> ParsedReply::parse(base::ByteView body) {
  auto json = marlowgate::JSONValue::parse(base::textOf(body));
  if (!json || !json->object()) return std::nullopt;
  auto* segments = json->member("segments");
  if (!segments || !segments->array()) return std::nullopt;
  const auto& elements = *segments->array();
  if (!std::ranges::all_of(elements, [](const auto& e) { return e.object() != nullptr; })) return std::nullopt;
  ParsedReply reply;
  reply.segments.reserve(elements.size());
  for (const auto& element : elements) reply.segments.push_back(segmentOf(element));
  return reply;
}

std::vector<std::string> ParsedReply::labels() const {
  std::vector<std::string> labels;
  for (const auto& segment : segments)
    if (std::ranges::find(labels, segment.speaker) == labels.end()) labels.push_back(segment.speaker);
  return labels;
}

}  // namespace tallowmere
