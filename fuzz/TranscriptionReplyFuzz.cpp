// A provider's answer over any bytes: every text read is trimmed of Unicode white space at both
// ends, and the labels are the speakers, each once, in the order they first speak.
#include <algorithm>
#include <set>

#include "core/Transcript/NameText.hpp"
#include "core/Transcription/Requests/ParsedReply.hpp"
#include "fuzz/FuzzTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tallowmere::fuzz::require;
  const auto reply = tallowmere::ParsedReply::parse(base::ByteView(data, size));
  if (!reply) return 0;
  for (const auto& segment : reply->segments)
    require(tallowmere::NameText::trimmed(segment.text) == segment.text, "a segment's text is trimmed");
  const auto labels = reply->labels();
  require(std::set<std::string>(labels.begin(), labels.end()).size() == labels.size(), "each label once");
  if (!reply->segments.empty())
    require(!labels.empty() && labels.front() == reply->segments.front().speaker, "first speaker first");
  return 0;
}
