/*
 * Gathers the live event descriptions, prints them as a JSON vocabulary document and reads such
 * documents back. On the way out, text() has liveEntries() collect descriptions by platform,
 * merged() folds equal ones into one entry, and print() lays out the result. On the way in, read()
 * relies on the decode overloads. Both directions share the Document, Entry and JSONProperty
 * types, so a change to a field has to be made in the printing and the decoding alike.
 */
#include "core/Events/VocabularyJSON.hpp"

#include <algorithm>
#include <variant>

#include "base/Overloaded.hpp"
#include "core/Events/ServiceEvent.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Events/WebEvent.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {

namespace {

using JSONDoc = marlowgate::EventDocumentation;

// The comma goes before each item but the first, so an empty list gives an empty string, which the
// callers' brackets turn into [].
std::string quotedList(const std::vector<std::string>& texts) {
  std::string list;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) list += ", ";
    list += "\"" + texts[i] + "\"";
  }
  return list;
}

std::vector<VocabularyJSON::JSONProperty> jsonProperties(const std::vector<JSONDoc::Property>& properties) {
  std::vector<VocabularyJSON::JSONProperty> converted;
  for (const auto& property : properties) converted.push_back(VocabularyJSON::jsonProperty(property));
  return converted;
}

}  // namespace

// Found by the reader through the types' own namespace.
namespace VocabularyJSON {

void decode(marlowgate::ObjectReader& in, JSONProperty& property) {
  MARLOWGATE_FIELDS(in, property, name, type, words);
  // A property has words exactly when its type is "word": a "count" with words fails, and so does
  // a "word" without them. The check waits until the fields were read without failure, as type and
  // words mean nothing before that.
  if (!in.failed() && property.words.has_value() != (property.type == "word")) in.fail("words");
}

void decode(marlowgate::ObjectReader& in, Entry& entry) { MARLOWGATE_FIELDS(in, entry, name, platforms, properties); }

void decode(marlowgate::ObjectReader& in, Document& document) {
  MARLOWGATE_FIELDS(in, document, version, envelope, events);
}

}  // namespace VocabularyJSON

// Laid out line by line, nothing escaped: names and words are the vocabulary's own literals.
std::string VocabularyJSON::print(const Document& document) {
  const auto& entries = document.events;
  std::vector<std::string> lines{"{", "  \"version\": " + std::to_string(document.version) + ",",
                                 "  \"envelope\": [" + quotedList(document.envelope) + "],", "  \"events\": ["};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    std::string first = "    {\"name\": \"" + entry.name + "\", \"platforms\": [" + quotedList(entry.platforms) +
                        "], \"properties\": [";
    // JSON allows no comma after the last item, so of three entries only the first two get one.
    // The properties below follow the same rule.
    const std::string comma = i + 1 < entries.size() ? "," : "";
    // An entry without properties closes on its own line. Otherwise each property takes a line and
    // the closing brackets another.
    if (entry.properties.empty()) {
      lines.push_back(first + "]}" + comma);
      continue;
    }
    lines.push_back(first);
    for (std::size_t p = 0; p < entry.properties.size(); ++p)
      lines.push_back("      " + entry.properties[p].json() + (p + 1 < entry.properties.size() ? "," : ""));
    lines.push_back("    ]}" + comma);
  }
  lines.emplace_back("  ]");
  lines.emplace_back("}");
  std::string text;
  // Each line gets a newline, the last one too, so a byte-for-byte comparison must expect the text
  // to end in one.
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::expected<VocabularyJSON::Document, marlowgate::FieldError> VocabularyJSON::read(std::string_view text) {
  return marlowgate::decodeJSON<Document>(text);
}

std::string VocabularyJSON::JSONProperty::json() const {
  std::string text = "{\"name\": \"" + name + "\", \"type\": \"" + type + "\"";
  // The key is left out when there are no words, not written as null or [], in step with the check
  // in decode. A word property "method" with the one word "email" gives {"name": "method", "type":
  // "word", "words": ["email"]}.
  if (words) text += ", \"words\": [" + quotedList(*words) + "]";
  return text + "}";
}

// The parameters hide the members of the same names, so the moves take from the parameters.
VocabularyJSON::Entry::Entry(std::string name, std::vector<std::string> platforms,
                             const std::vector<JSONDoc::Property>& properties)
    : name(std::move(name)), platforms(std::move(platforms)), properties(jsonProperties(properties)) {}

// std::visit needs a case for each alternative, so a new property type must be given its JSON name
// here. Only OneOf fills in words, which keeps the rule that decode checks.
VocabularyJSON::JSONProperty VocabularyJSON::jsonProperty(const JSONDoc::Property& property) {
  return std::visit(base::Overloaded{
                        [&](const JSONDoc::OneOf& oneOf) {
                          return JSONProperty{property.name, "word", oneOf.words};
                        },
                        [&](const JSONDoc::Count&) {
                          return JSONProperty{property.name, "count", std::nullopt};
                        },
                        [&](const JSONDoc::Flag&) {
                          return JSONProperty{property.name, "flag", std::nullopt};
                        },
                        [&](const JSONDoc::UUIDType&) {
                          return JSONProperty{property.name, "uuid", std::nullopt};
                        },
                    },
                    property.type);
}

std::vector<VocabularyJSON::Entry> VocabularyJSON::merged(
    const std::vector<std::pair<std::string, JSONDoc>>& described) {
  std::vector<Entry> entries;
  for (const auto& [platform, description] : described) {
    Entry candidate(description.name, {platform}, description.properties);
    // Entries are the same only if name and properties both match. An event described alike for
    // "web" and "service" becomes one entry with both platforms, while one name with differing
    // properties stays as two entries. The first description fixes the entry's place, and
    // platforms follow in the order met.
    auto same = std::ranges::find_if(entries, [&](const Entry& entry) {
      return entry.name == candidate.name && entry.properties == candidate.properties;
    });
    if (same != entries.end())
      same->platforms.push_back(platform);
    else
      entries.push_back(std::move(candidate));
  }
  return entries;
}

const std::vector<JSONDoc>& VocabularyJSON::sharedRecorded() {
  // Made once, on the first call, and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<JSONDoc> shared{
      {"account_created", "", {{"method", JSONDoc::OneOf{{"email"}}, ""}}},
      {"export_completed",
       "",
       {{"format", JSONDoc::OneOf{{"markdown", "pdf", "everything", "everything_transcripts_only"}}, ""},
        {"with_recording", JSONDoc::Flag{}, ""}}},
  };
  return shared;
}

const std::vector<std::string>& VocabularyJSON::envelopeV2() {
  static const std::vector<std::string> envelope{"eventID",    "name",          "at",        "utcOffsetMinutes",
                                                 "installID",  "accountID",     "platform",  "vocabularyVersion",
                                                 "appVersion", "build",         "osVersion", "machineClass",
                                                 "locale",     "configVersion", "appID"};
  return envelope;
}

// The order of these loops decides the order of the printed entries and of the platforms within a
// merged one, so moving a loop changes the document's text.
std::vector<VocabularyJSON::Entry> VocabularyJSON::liveEntries() {
  std::vector<std::pair<std::string, JSONDoc>> described;
  for (auto kind : TallowmereEvent::allKinds())
    described.emplace_back(livePlatform, TallowmereEvent::documentation(kind));
  for (const auto& shared : sharedRecorded()) described.emplace_back(livePlatform, shared);
  for (auto event : allWebEvents()) described.emplace_back("web", documentation(event));
  for (auto event : allServiceEvents()) described.emplace_back("service", documentation(event));
  return merged(described);
}

// The version sets only the number printed. The envelope and entries are the current ones whatever
// is passed, so an older number doesn't bring back that version's rows.
std::string VocabularyJSON::text(std::int64_t version) { return print(Document{version, envelopeV2(), liveEntries()}); }

}  // namespace tallowmere
