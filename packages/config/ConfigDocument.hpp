#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "packages/config/ConfigFailure.hpp"
#include "packages/formats/JSONValue.hpp"

namespace marlowgate {

class ObjectReader;
class ObjectWriter;

// The remote configuration as the maker's service publishes it: the lowest supported build, the
// features switched off, the models to use, flags and free-form sections. Every copy must pass
// `problem` before it is used.
struct ConfigDocument {
  static constexpr std::int64_t supportedFormatVersion = 1;
  static constexpr std::string_view kindName = "remote-config";
  // Longest required-update reason and kill-switch message, in characters a person sees.
  static constexpr std::size_t messageLimit = 240;
  static constexpr std::string_view anyEnvironment = "any";

  // One feature switched off, with the words shown in its place.
  struct KillSwitch {
    std::string feature;
    std::string message;
    std::optional<std::string> link;  // an https address, or absent
    bool operator==(const KillSwitch&) const = default;
  };

  enum class Key {
    formatVersion,
    kind,
    version,
    environment,
    issuedAt,
    minimumBuild,
    requiredReason,
    flags,
    models,
    killSwitches,
    introductions,
  };
  static constexpr std::array<std::string_view, 11> keys{
      "formatVersion",  "kind",  "version", "environment",  "issuedAt",      "minimumBuild",
      "requiredReason", "flags", "models",  "killSwitches", "introductions",
  };
  static constexpr std::string_view keyText(Key key) { return keys[static_cast<std::size_t>(key)]; }

  std::int64_t formatVersion = supportedFormatVersion;
  std::string kind{kindName};
  std::string version;
  std::string environment;
  std::string issuedAt;
  std::int64_t minimumBuild = 0;
  std::string requiredReason;
  std::map<std::string, bool> flags;
  std::map<std::string, std::string> models;
  std::vector<KillSwitch> killSwitches;
  JSONArray introductions;
  // Every other top-level member, kept as it came (the transcription allowance lives here).
  JSONObject extra;

  static const std::vector<std::string>& fieldPaths();

  // Refuses a newer format before anything else; failures name the first bad member in fixed words.
  [[nodiscard]] static std::expected<ConfigDocument, ConfigFailure> decode(base::ByteView bytes);
  // The document as pretty JSON text with sorted keys; nothing when a value cannot be written.
  std::optional<std::string> encode() const;
  JSONValue toJSON() const;

  // The first reason this document may not be used, or nothing. Without known features any
  // feature name passes.
  std::optional<ConfigFailure> problem(const std::optional<std::set<std::string>>& knownFeatures,
                                       bool allowAnyEnvironment) const;

  bool operator==(const ConfigDocument&) const = default;
};

void decode(ObjectReader& in, ConfigDocument::KillSwitch& record);
void encode(ObjectWriter& out, const ConfigDocument::KillSwitch& record);

}  // namespace marlowgate
