/*
 * Turns JSON bytes into a configuration record and back, and judges whether a record may be used.
 * Decoding parses the text, refuses a higher format version, then runs a member list that the
 * writer shares; an error left in the CodingState is turned into a ConfigFailure with fixed words.
 * Top-level members outside that list travel through `extra`, so writing a decoded document puts
 * them back. Decoding looks at shape only: the rules on values are in problem(), which callers run
 * as a separate step.
 */
#include "packages/config/ConfigDocument.hpp"

#include <algorithm>

#include "base/Bytes.hpp"
#include "base/HttpsAddress.hpp"
#include "packages/config/PerceivedLength.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace marlowgate {

// One field list serves both directions: Record is deduced as const when writing and as mutable
// when reading, so the two sides cannot drift apart.
template <typename Coder, typename Record>
void codeConfigDocumentKillSwitch(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, feature, message, link);
}

void decode(ObjectReader& in, ConfigDocument::KillSwitch& record) { codeConfigDocumentKillSwitch(in, record); }
void encode(ObjectWriter& out, const ConfigDocument::KillSwitch& record) { codeConfigDocumentKillSwitch(out, record); }

namespace {

using Key = ConfigDocument::Key;

// Decides what lands in `extra`: a name found in `keys` is left to codeKnownMembers().
bool isKnownKey(std::string_view key) {
  return std::find(ConfigDocument::keys.begin(), ConfigDocument::keys.end(), key) != ConfigDocument::keys.end();
}

// The known members, for both sides.
template <typename Coder, typename Record>
void codeKnownMembers(Coder& coder, Record& record) {
  // keyText() indexes `keys` by the enum's value, so both must keep the same order: Key::version
  // is 2 and keys[2] is "version". A new member needs an entry in the enum, in the array and here.
  // With the array entry alone it would be neither read nor put in `extra`, and so would be lost.
  coder.field(ConfigDocument::keyText(Key::formatVersion), record.formatVersion);
  coder.field(ConfigDocument::keyText(Key::kind), record.kind);
  coder.field(ConfigDocument::keyText(Key::version), record.version);
  coder.field(ConfigDocument::keyText(Key::environment), record.environment);
  coder.field(ConfigDocument::keyText(Key::issuedAt), record.issuedAt);
  coder.field(ConfigDocument::keyText(Key::minimumBuild), record.minimumBuild);
  coder.field(ConfigDocument::keyText(Key::requiredReason), record.requiredReason);
  coder.field(ConfigDocument::keyText(Key::flags), record.flags);
  coder.field(ConfigDocument::keyText(Key::models), record.models);
  coder.field(ConfigDocument::keyText(Key::killSwitches), record.killSwitches);
  coder.field(ConfigDocument::keyText(Key::introductions), record.introductions);
}

void readDocument(ObjectReader& in, ConfigDocument& document) {
  // This may leave an error in the shared state and still return; decode() looks at the state
  // once, after the whole pass, and then drops the half-filled document.
  codeKnownMembers(in, document);
  for (const auto& [key, value] : in.object())
    if (!isKnownKey(key)) document.extra.emplace(key, value);
}

// Splits "killSwitches[1].link" into its names and positions.
std::vector<std::string> pathSteps(std::string_view path) {
  std::vector<std::string> steps;
  std::string current;
  for (char c : path) {
    if (c == '.' || c == '[' || c == ']') {
      // Two separators in a row leave nothing between them. In "killSwitches[1].link" the '['
      // stores "killSwitches", the ']' stores "1", and the '.' finds an empty name and stores
      // nothing.
      if (!current.empty()) steps.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last name has no separator after it, so "link" is stored here.
  if (!current.empty()) steps.push_back(current);
  return steps;
}

// The value at a path, or nullptr when some step on the way is absent.
const JSONValue* valueAt(const JSONValue& root, const std::vector<std::string>& steps) {
  const JSONValue* at = &root;
  for (const auto& step : steps) {
    if (auto* array = at->array()) {
      // Inside an array the step is a position in decimal; one at or past the end counts as
      // absent, like a missing member.
      std::size_t index = std::stoul(step);
      if (index >= array->size()) return nullptr;
      at = &(*array)[index];
    } else {
      at = at->member(step);
      if (!at) return nullptr;
    }
  }
  return at;
}

std::string joined(const std::vector<std::string>& steps) {
  std::string out;
  for (const auto& step : steps) out += (out.empty() ? "" : ".") + step;
  return out;
}

// The reader reports a missing member and a null one alike; the words tell them apart.
ConfigFailure failureOf(const FieldError& error, const JSONValue& root) {
  auto steps = pathSteps(error.path);
  // A member that is there but null is found by valueAt() and falls through to the wrong-type
  // words. For killSwitches[1].feature the answer is "missing feature" when absent, and "wrong
  // type at killSwitches.1.feature" when null.
  if (error.failure == FormatFailure::fieldMissing && !steps.empty() && !valueAt(root, steps))
    return ConfigFailure::unreadable("missing " + steps.back());
  if (error.failure == FormatFailure::fieldMissing || error.failure == FormatFailure::wrongType)
    return ConfigFailure::unreadable("wrong type at " + joined(steps));
  return ConfigFailure::unreadable("not a document");
}

// A plain range test also takes negative char values, which std::isdigit does not accept.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "^\d{4}-\d{2}-\d{2}\.\d+$": a date, a point and a serial number.
bool isVersionText(std::string_view text) {
  // Ten characters of date, the point and at least one digit make 12, as in "2024-05-01.7". This
  // also keeps the fixed positions below in range, and rules out an empty serial number, which
  // all_of would accept.
  if (text.size() < 12) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : !isDigit(text[i])) return false;
  }
  if (text[10] != '.') return false;
  return std::all_of(text.begin() + 11, text.end(), isDigit);
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid. "[]"
// stands for any position in the array.
const std::vector<std::string>& ConfigDocument::fieldPaths() {
  static const std::vector<std::string> paths{
      "formatVersion",
      "kind",
      "version",
      "environment",
      "issuedAt",
      "minimumBuild",
      "requiredReason",
      "flags",
      "models",
      "killSwitches[].feature",
      "killSwitches[].message",
      "killSwitches[].link",
      "introductions",
  };
  return paths;
}

std::expected<ConfigDocument, ConfigFailure> ConfigDocument::decode(base::ByteView bytes) {
  auto parsed = JSONValue::parse(base::textViewOf(bytes));
  if (!parsed || !parsed->object()) return std::unexpected(ConfigFailure::unreadable("not a JSON object"));
  // Checked before the members are read, so a newer file whose members changed shape is reported
  // as newerFormat and not as unreadable; ConfigLoader keeps a file on disk only for the first. A
  // format version that is absent or no integer is left to the reader below.
  if (auto* found = parsed->member(keyText(Key::formatVersion)))
    if (auto* version = found->integer(); version && *version > supportedFormatVersion)
      return std::unexpected(ConfigFailure::newerFormat(*version));

  CodingState state;
  ConfigDocument document;
  FieldPath root;
  ObjectReader in(*parsed->object(), state, root);
  readDocument(in, document);
  if (state.error) return std::unexpected(failureOf(*state.error, *parsed));
  return document;
}

JSONValue ConfigDocument::toJSON() const {
  CodingState state;
  FieldPath root;
  ObjectWriter out(state, root);
  // Known members go last so that they win over a free-form member of the same name.
  for (const auto& [key, value] : extra) out.raw(key, value);
  codeKnownMembers(out, *this);
  return out.take();
}

std::optional<std::string> ConfigDocument::encode() const { return toJSON().print(JSONStyle::pretty); }

std::optional<ConfigFailure> ConfigDocument::problem(const std::optional<std::set<std::string>>& knownFeatures,
                                                     bool allowAnyEnvironment) const {
  // decode() turns away higher numbers only; here the number must be equal, which also covers
  // records filled in by code.
  if (formatVersion != supportedFormatVersion) return ConfigFailure::newerFormat(formatVersion);
  if (kind != kindName) return ConfigFailure::unreadable("kind is " + kind);
  if (!isVersionText(version)) return ConfigFailure::unreadable("version does not read as a date and a number");
  // "any" passes only if the caller allows it: ConfigLoader does so for the built-in document and
  // not for a signed one.
  bool environmentKnown =
      environment == "staging" || environment == "production" || (allowAnyEnvironment && environment == anyEnvironment);
  if (!environmentKnown) return ConfigFailure::unreadable("environment " + environment);
  if (minimumBuild < 0) return ConfigFailure::unreadable("minimumBuild below 0");
  // Exactly 240 perceived characters still pass, however many bytes they take.
  if (perceivedLength(requiredReason) > messageLimit) return ConfigFailure::unreadable("requiredReason too long");
  for (const auto& killSwitch : killSwitches) {
    if (perceivedLength(killSwitch.message) > messageLimit)
      return ConfigFailure::unreadable("a kill switch's message is too long");
    if (killSwitch.link && !base::isHttpsAddress(*killSwitch.link))
      return ConfigFailure::unreadable("a kill switch's link is not https");
  }
  // An absent set skips the name check, while an empty set refuses every kill switch. The check
  // comes last, so the failures above are the same with or without a set.
  if (!knownFeatures) return std::nullopt;
  for (const auto& killSwitch : killSwitches)
    if (!knownFeatures->contains(killSwitch.feature))
      return ConfigFailure::unreadable("unknown feature " + killSwitch.feature);
  return std::nullopt;
}

}  // namespace marlowgate
