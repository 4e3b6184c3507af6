#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packages/events/EventDocumentation.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace tallowmere {

// The JSON document of each vocabulary version: the envelope fields an event of that version
// carries and, for every event of every platform, its name, the platforms that send it and its
// properties with their types and words. The service checks the events it receives against them.
// Only the live version is written from the descriptions; the earlier versions are kept as the
// documents written in their time (resources/events), frozen and checked against their digests.
namespace VocabularyJSON {

inline constexpr std::int64_t liveVersion = 8;
// The versions before the live one, each kept only as its document.
inline constexpr std::array<std::int64_t, 7> frozenVersions{1, 2, 3, 4, 5, 6, 7};
// The platform this application's events are listed under in the live document: what its
// envelope writes. The frozen versions keep the platform of their time.
inline constexpr const char* livePlatform = "linux";

struct JSONProperty {
  std::string name;
  std::string type;                               // "count", "flag", "uuid" or "word"
  std::optional<std::vector<std::string>> words;  // exactly for "word", possibly empty

  // One line: {"name": "minutes", "type": "count"}; words after the type.
  std::string json() const;
  bool operator==(const JSONProperty&) const = default;
};

struct Entry {
  std::string name;
  std::vector<std::string> platforms;
  std::vector<JSONProperty> properties;

  Entry() = default;
  Entry(std::string name, std::vector<std::string> platforms,
        const std::vector<marlowgate::EventDocumentation::Property>& properties);
  bool operator==(const Entry&) const = default;
};

// A whole vocabulary document, as printed by `text` and read back by `read`.
struct Document {
  std::int64_t version = 0;
  std::vector<std::string> envelope;
  std::vector<Entry> events;
  bool operator==(const Document&) const = default;
};

JSONProperty jsonProperty(const marlowgate::EventDocumentation::Property& property);

// One entry per name and distinct property list, in order of first appearance; a description that
// matches an earlier entry adds its platform there.
std::vector<Entry> merged(const std::vector<std::pair<std::string, marlowgate::EventDocumentation>>& described);

// The two shared events as this application records them, with its own words.
const std::vector<marlowgate::EventDocumentation>& sharedRecorded();
const std::vector<std::string>& envelopeV2();

// The live table: this application's events, the shared ones it records, the web app's and the
// service's, merged.
std::vector<Entry> liveEntries();

// The live table printed as the document of `version` (the live version, unless a test asks).
std::string text(std::int64_t version = liveVersion);
// The document's text, laid out line by line as every kept document is.
std::string print(const Document& document);
// A kept document read back; a property's words are present exactly for "word".
std::expected<Document, marlowgate::FieldError> read(std::string_view text);

}  // namespace VocabularyJSON

}  // namespace tallowmere
