#include "core/Transcription/Requests/ParsedReply.hpp"

#include <algorithm>

#include "core/Transcript/NameText.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

namespace {

ParsedReply::Segment segmentOf(const marlowgate::JSONValue& element) {
  ParsedReply::Segment segment;
  auto text = [&](std::string_view key) -> const std::string* {
    auto* member = element.member(key);
    return member ? member->string() : nullptr;
  };
  // A missing or non-numeric time becomes 0, so a start and end of 0 need not be real times.
  auto number = [&](std::string_view key) {
    auto* member = element.member(key);
    return member ? member->number().value_or(0) : 0.0;
  };
  const std::string* speaker = text("speaker");
  // Segments without a speaker all share the label "?" and so count as one speaker in `labels`.
  segment.speaker = speaker ? *speaker : "?";
  segment.start = number("start");
  segment.end = number("end");
  const std::string* words = text("text");
  segment.text = words ? NameText::trimmed(*words) : std::string();
  return segment;
}

}  // namespace

std::optional<ParsedReply> ParsedReply::parse(base::ByteView body) {
  auto json = marlowgate::JSONValue::parse(base::textOf(body));
  if (!json || !json->object()) return std::nullopt;
  auto* segments = json->member("segments");
  if (!segments || !segments->array()) return std::nullopt;
  const auto& elements = *segments->array();
  // One element that is not an object refuses the whole reply, while an empty array is accepted
  // and gives no segments.
  if (!std::ranges::all_of(elements, [](const auto& e) { return e.object() != nullptr; })) return std::nullopt;
  ParsedReply reply;
  reply.segments.reserve(elements.size());
  for (const auto& element : elements) reply.segments.push_back(segmentOf(element));
  return reply;
}

// Labels come in order of first appearance: segments by B, A, B give B, A.
std::vector<std::string> ParsedReply::labels() const {
  std::vector<std::string> labels;
  for (const auto& segment : segments)
    if (std::ranges::find(labels, segment.speaker) == labels.end()) labels.push_back(segment.speaker);
  return labels;
}

}  // namespace tallowmere
