/*
 * Answers the application's questions from a configuration document and prepares what the loader
 * is given: the built-in document, the known feature names, the key and the environment. The
 * document's readers look entries up on each call and return nothing or false when one is missing.
 * `problem` runs decoding, the document's own check and two of these readers in turn, and stops at
 * the first failure. `hostOf` serves both the link check and the choice of environment.
 */
#include "core/Configuration/RemoteConfig.hpp"

#include "base/Base64.hpp"
#include "base/Files.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {

namespace {

// The host of "scheme://user@host:port/path", lower-cased by nobody: hosts are compared as given.
std::string_view hostOf(std::string_view address) {
  auto schemeEnd = address.find("://");
  if (schemeEnd == std::string_view::npos) return {};
  auto rest = address.substr(schemeEnd + 3);
  // Path, query and fragment are cut first, so an "@" inside them is not taken for the end of the
  // user part.
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  // A bracketed IPv6 host contains colons, so it is cut at the bracket instead. If "]" is missing,
  // npos + 1 wraps to 0 and the host is empty.
  if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

bool readsAsAddress(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // Leaves 0x21 to 0x7E: a space, a control character or a byte of a non-ASCII letter rejects
    // the whole text.
    if (byte <= 0x20 || byte >= 0x7F) return false;
  }
  return !hostOf(text).empty();
}

}  // namespace

const marlowgate::ConfigDocument& RemoteConfig::builtIn() {
  // Built once, on the first call; the returned reference stays valid until the program ends.
  static const marlowgate::ConfigDocument document = [] {
    marlowgate::ConfigDocument built;
    built.formatVersion = 1;
    built.kind = std::string(marlowgate::ConfigDocument::kindName);
    built.version = "2026-11-12.0";
    built.environment = std::string(marlowgate::ConfigDocument::anyEnvironment);
    built.issuedAt = "2026-11-12T00:00:00Z";
    built.minimumBuild = 0;
    built.models = {{"transcription", "gpt-4o-transcribe-diarize"}, {"nameSuggestions", ""}, {"promptVersion", ""}};
    return built;
  }();
  return document;
}

const std::set<std::string>& RemoteConfig::knownFeatures() { return knownFeatureLiterals(); }

const std::vector<std::string>& RemoteConfig::fieldPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out{"payload", "signature", "keyID"};
    for (const auto& path : marlowgate::ConfigDocument::fieldPaths()) out.push_back("payload." + path);
    // This section is read out of the document's `extra` by `transcriptionAllowance`, so its keys
    // are added here by hand.
    for (const char* key : {"perAccountMonthlySeconds", "perAccountDailySeconds", "allMonthlyCents", "alertShare",
                            "priceMillicentsPerMinute", "model", "previousModel", "maxPartBytes", "timeoutSeconds"})
      out.push_back(std::string("payload.transcription.") + key);
    return out;
  }();
  return paths;
}

std::optional<KillSwitch> RemoteConfig::killSwitch(TallowmereFeature feature) const {
  auto name = literal(feature);
  // The first matching entry wins if a feature is listed twice.
  for (const auto& entry : document.killSwitches) {
    if (entry.feature != name) continue;  // exact: "PDF_export" switches nothing off
    std::optional<std::string> link;
    // A link that does not read is dropped, but the feature stays switched off and its message is
    // kept.
    if (entry.link && readsAsAddress(*entry.link)) link = entry.link;
    return KillSwitch{feature, entry.message, link};
  }
  return std::nullopt;
}

bool RemoteConfig::flag(std::string_view name) const {
  auto found = document.flags.find(std::string(name));
  // An absent flag reads the same as one set to false.
  return found != document.flags.end() && found->second;
}

std::optional<std::string> RemoteConfig::transcriptionModel() const {
  auto found = document.models.find("transcription");
  if (found == document.models.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::optional<TranscriptionAllowance> RemoteConfig::transcriptionAllowance() const {
  auto found = document.extra.find("transcription");
  if (found == document.extra.end()) return std::nullopt;
  auto allowance = marlowgate::fromJSON<TranscriptionAllowance>(found->second);
  // A section that does not read gives the same result as a missing one; callers cannot tell them
  // apart.
  if (!allowance) return std::nullopt;
  return *allowance;
}

std::optional<base::Bytes> RemoteConfig::bundled(const std::filesystem::path& programFolder) {
  auto bytes = base::files::readFile(programFolder / bundledFileName);
  if (!bytes) return std::nullopt;
  return *std::move(bytes);
}

std::optional<base::Bytes> RemoteConfig::publicKey(const std::optional<std::string>& base64Text) {
  // Padding is required: 32 bytes make 44 characters, while the unpadded 43 are refused here.
  if (!base64Text || base64Text->size() % 4 != 0) return std::nullopt;
  auto bytes = base::base64::decode(*base64Text);
  if (!bytes || bytes->size() != 32) return std::nullopt;
  return bytes;
}

std::string RemoteConfig::environment(const std::optional<std::string>& serviceBaseURL,
                                      std::string_view stagingHostPrefix) {
  if (!serviceBaseURL) return "staging";
  // The comparison is case-sensitive. An address without "://" has an empty host, which matches no
  // non-empty prefix, so it counts as production.
  return hostOf(*serviceBaseURL).starts_with(stagingHostPrefix) ? "staging" : "production";
}

std::optional<std::string> RemoteConfig::problem(base::ByteView bytes) {
  auto document = marlowgate::ConfigDocument::decode(bytes);
  if (!document) return document.error().text();
  if (auto failure = document->problem(knownFeatures(), /*allowAnyEnvironment=*/true)) return failure->text();
  RemoteConfig config{*document};
  auto allowance = config.transcriptionAllowance();
  if (!allowance) return "the transcription section does not read";
  auto model = config.transcriptionModel();
  // A document names the transcription model in two places, and both must agree exactly.
  if (!model || *model != allowance->model) return "models.transcription differs from transcription.model";
  return std::nullopt;
}

}  // namespace tallowmere
