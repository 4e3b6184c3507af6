#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packages/events/EventDocumentation.hpp"

namespace tallowmere {

// The JSON document of each vocabulary version: the envelope fields an event of that version
// carries and, for every event of every platform, its name, the platforms that send it and its
// properties with their types and words. The service checks the events it receives against them.
// Versions 1 to 7 come from their frozen tables, the live version from the descriptions.
namespace VocabularyJSON {

inline constexpr std::array<std::int64_t, 8> versions{1, 2, 3, 4, 5, 6, 7, 8};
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

  Entry(std::string name, std::vector<std::string> platforms,
        const std::vector<marlowgate::EventDocumentation::Property>& properties);
  bool operator==(const Entry&) const = default;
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

// The document of a version; any number other than 1 to 7 gives the live table under that number.
std::string text(std::int64_t version);

}  // namespace VocabularyJSON

}  // namespace tallowmere
