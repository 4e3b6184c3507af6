#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "core/Configuration/TallowmereFeature.hpp"
#include "core/Configuration/TranscriptionAllowance.hpp"
#include "packages/config/ConfigDocument.hpp"

namespace tallowmere {

// The application's view of the configuration document in force. The rest of the application reads
// this, never the document: which features are switched off, which model transcribes, the lowest
// supported build.
struct RemoteConfig {
  marlowgate::ConfigDocument document;

  static constexpr std::string_view fileKind = marlowgate::ConfigDocument::kindName;
  static constexpr std::int64_t fileVersion = marlowgate::ConfigDocument::supportedFormatVersion;
  // The build setting that holds the public key, as base64 of its 32 bytes.
  static constexpr std::string_view publicKeyInfoKey = "TMConfigPublicKey";
  // The name of the built-in document installed beside the program.
  static constexpr std::string_view bundledFileName = "RemoteConfig.json";

  // The document the application starts with, and uses when nothing else is available.
  static const marlowgate::ConfigDocument& builtIn();
  // The only names a kill switch may carry.
  static const std::set<std::string>& knownFeatures();
  static const std::vector<std::string>& fieldPaths();

  std::optional<KillSwitch> killSwitch(TallowmereFeature feature) const;
  std::optional<KillSwitch> openAIKillSwitch() const { return killSwitch(TallowmereFeature::openAITranscription); }
  std::optional<KillSwitch> localKillSwitch() const { return killSwitch(TallowmereFeature::localTranscription); }
  std::optional<KillSwitch> screenshotKillSwitch() const { return killSwitch(TallowmereFeature::screenshotReading); }
  std::optional<KillSwitch> namesKillSwitch() const { return killSwitch(TallowmereFeature::nameSuggestions); }
  int killSwitchCount() const { return static_cast<int>(document.killSwitches.size()); }
  bool flag(std::string_view name) const;
  // Nothing when absent or empty.
  std::optional<std::string> transcriptionModel() const;
  std::optional<TranscriptionAllowance> transcriptionAllowance() const;
  const marlowgate::JSONArray& introductions() const { return document.introductions; }
  std::int64_t minimumBuild() const { return document.minimumBuild; }
  const std::string& requiredReason() const { return document.requiredReason; }

  // Readers of what the build and the installation provide, used once at launch.
  // The bytes of the built-in document in `programFolder`, or nothing.
  static std::optional<base::Bytes> bundled(const std::filesystem::path& programFolder);
  // The key only when the text is base64 of exactly 32 bytes.
  static std::optional<base::Bytes> publicKey(const std::optional<std::string>& base64Text);
  // The key this build was made with (the cache setting TALLOWMERE_CONFIG_PUBLIC_KEY).
  static std::optional<base::Bytes> buildPublicKey();
  // "staging" without a service address or when its host begins with the staging prefix;
  // "production" otherwise.
  static std::string environment(const std::optional<std::string>& serviceBaseURL,
                                 std::string_view stagingHostPrefix = buildStagingHostPrefix());
  static std::string_view buildStagingHostPrefix();

  // A full check of a document's bytes before it is published; stricter than the document's own
  // check. The running application does not call it.
  static std::optional<std::string> problem(base::ByteView bytes);

  bool operator==(const RemoteConfig&) const = default;
};

}  // namespace tallowmere
