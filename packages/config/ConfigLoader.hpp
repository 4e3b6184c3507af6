#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "packages/config/ConfigDocument.hpp"
#include "packages/config/ConfigFailure.hpp"

namespace marlowgate {

// Where the configuration in force came from.
enum class ConfigSource { bundled, kept, fetched };
std::string_view toText(ConfigSource source);

// What the caller's fetch produced; the loader itself never touches the network.
struct FetchOutcome {
  enum class Case { envelope, failed, notModified };
  Case kind = Case::notModified;
  base::Bytes bytes;   // for `envelope`
  std::string reason;  // for `failed`: "unreachable", "not_published"

  static FetchOutcome envelope(base::Bytes bytes) { return {Case::envelope, std::move(bytes), {}}; }
  static FetchOutcome failed(std::string reason) { return {Case::failed, {}, std::move(reason)}; }
  static FetchOutcome notModified() { return {Case::notModified, {}, {}}; }
  bool operator==(const FetchOutcome&) const = default;
};

// One refused copy.
struct ConfigProblem {
  ConfigSource source = ConfigSource::bundled;
  ConfigFailure failure;
  bool operator==(const ConfigProblem&) const = default;
};

// The outcome of one decision.
struct ConfigResolution {
  ConfigDocument document;
  ConfigSource source = ConfigSource::bundled;
  std::vector<ConfigProblem> problems;  // in the order tried: fetched before kept
  bool deletedKeptCopy = false;         // the kept file was refused and its removal attempted
  std::optional<std::string> fetchFailure;
  bool operator==(const ConfigResolution&) const = default;
};

// Decides which configuration the application runs with: a fetched copy that verifies (which then
// replaces the kept file), else the kept copy that verifies, else the built-in document. Without a
// public key nothing but the built-in document is ever used.
class ConfigLoader {
 public:
  // Fails when the built-in bytes are not a valid document (which may say "any" environment).
  [[nodiscard]] static std::expected<ConfigLoader, ConfigFailure> make(
      base::ByteView bundled, std::filesystem::path keptURL, std::optional<base::Bytes> publicKey,
      std::string environment, std::optional<std::set<std::string>> knownFeatures);

  bool canFetch() const { return publicKey_.has_value(); }
  // The version of the kept copy when it opens cleanly; never removes anything.
  std::optional<std::string> keptVersion() const;
  // Checks one envelope completely: size, shape, signature, document, validity, environment.
  [[nodiscard]] std::expected<ConfigDocument, ConfigFailure> open(base::ByteView bytes) const;
  // Decides with what a fetch produced (nothing when no fetch was made).
  ConfigResolution resolve(const std::optional<FetchOutcome>& outcome) const;
  // Calls `fetch` once when the loader can fetch, else decides without calling it.
  ConfigResolution resolve(const std::function<FetchOutcome()>& fetch) const;

  const ConfigDocument& bundled() const { return bundled_; }
  const std::filesystem::path& keptURL() const { return keptURL_; }
  const std::optional<base::Bytes>& publicKey() const { return publicKey_; }
  const std::string& environment() const { return environment_; }
  const std::optional<std::set<std::string>>& knownFeatures() const { return knownFeatures_; }

 private:
  ConfigLoader() = default;

  ConfigDocument bundled_;
  std::filesystem::path keptURL_;
  std::optional<base::Bytes> publicKey_;
  std::string environment_;
  std::optional<std::set<std::string>> knownFeatures_;
};

}  // namespace marlowgate
