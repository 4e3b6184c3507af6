/*
 * Chooses the configuration to run with and looks after the kept file. make() admits a built-in
 * document first, so resolve() has one to fall back on. Fetched and kept bytes go through the same
 * open(), which verifies the signature before it decodes the document. The kept file holds the
 * signed envelope, not the decoded document, so it is verified again at each reading.
 */
#include "packages/config/ConfigLoader.hpp"

#include "base/Files.hpp"
#include "packages/config/ConfigVerifier.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/config/SignedEnvelope.hpp"

namespace marlowgate {

std::string_view toText(ConfigSource source) {
  switch (source) {
    case ConfigSource::bundled:
      return "bundled";
    case ConfigSource::kept:
      return "kept";
    case ConfigSource::fetched:
      return "fetched";
  }
  return "bundled";
}

std::expected<ConfigLoader, ConfigFailure> ConfigLoader::make(base::ByteView bundled, std::filesystem::path keptURL,
                                                              std::optional<base::Bytes> publicKey,
                                                              std::string environment,
                                                              std::optional<std::set<std::string>> knownFeatures) {
  auto document = ConfigDocument::decode(bundled);
  if (!document) return std::unexpected(document.error());
  if (auto problem = document->problem(knownFeatures, /*allowAnyEnvironment=*/true)) return std::unexpected(*problem);
  ConfigLoader loader;
  loader.bundled_ = *std::move(document);
  loader.keptURL_ = std::move(keptURL);
  // A key of the wrong size is dropped without a failure: the loader is still made, canFetch()
  // answers false, and resolve() stays with the built-in document.
  if (publicKey && publicKey->size() == ed25519::publicKeySize) loader.publicKey_ = std::move(publicKey);
  loader.environment_ = std::move(environment);
  loader.knownFeatures_ = std::move(knownFeatures);
  return loader;
}

std::expected<ConfigDocument, ConfigFailure> ConfigLoader::open(base::ByteView bytes) const {
  if (!publicKey_) return std::unexpected(ConfigFailure::signatureInvalid());
  auto envelope = SignedEnvelope::decode(bytes);
  if (!envelope) return std::unexpected(envelope.error());
  auto payload = ConfigVerifier::verify(*envelope, *publicKey_);
  if (!payload) return std::unexpected(payload.error());
  auto document = ConfigDocument::decode(*payload);
  if (!document) return std::unexpected(document.error());
  // A signed copy must name a real environment, and ours.
  if (auto problem = document->problem(knownFeatures_, /*allowAnyEnvironment=*/false)) return std::unexpected(*problem);
  // problem() accepts both "staging" and "production"; this line makes a loader for one refuse a
  // correctly signed copy for the other.
  if (document->environment != environment_) return std::unexpected(ConfigFailure::wrongEnvironment());
  return document;
}

std::optional<std::string> ConfigLoader::keptVersion() const {
  if (!publicKey_) return std::nullopt;
  auto bytes = base::files::readFile(keptURL_);
  if (!bytes) return std::nullopt;
  auto document = open(*bytes);
  if (!document) return std::nullopt;
  return document->version;
}

ConfigResolution ConfigLoader::resolve(const std::optional<FetchOutcome>& outcome) const {
  ConfigResolution resolution{bundled_, ConfigSource::bundled, {}, false, std::nullopt};
  // Returns before any file access, so without a key the kept file is neither read nor removed.
  if (!canFetch()) return resolution;

  if (outcome) {
    switch (outcome->kind) {
      case FetchOutcome::Case::envelope:
        // `document` stays in scope in the else branch, which takes the error from it. A refused
        // envelope is noted and the kept copy is tried next.
        if (auto document = open(outcome->bytes)) {
          // The bytes are kept exactly as received; failing to keep them does not change the decision.
          (void)base::files::makeFolders(keptURL_.parent_path());
          (void)base::files::writeAtomically(keptURL_, base::ByteView(outcome->bytes));
          return {*std::move(document), ConfigSource::fetched, {}, false, std::nullopt};
        } else {
          resolution.problems.push_back({ConfigSource::fetched, document.error()});
        }
        break;
      case FetchOutcome::Case::failed:
        // A failed fetch is not a refused copy, so it goes here and not into `problems`; the kept
        // copy is still tried.
        resolution.fetchFailure = outcome->reason;
        break;
      case FetchOutcome::Case::notModified:
        break;
    }
  }

  // A kept file that cannot be read adds no problem, and the built-in document stands.
  if (auto bytes = base::files::readFile(keptURL_)) {
    auto document = open(*bytes);
    if (document) {
      resolution.document = *std::move(document);
      resolution.source = ConfigSource::kept;
      return resolution;
    }
    resolution.problems.push_back({ConfigSource::kept, document.error()});
    // A copy from a newer program may become readable after an update; every other refusal is final.
    if (document.error().kind != ConfigFailure::Case::newerFormat) {
      (void)base::files::removeItem(keptURL_);
      resolution.deletedKeptCopy = true;
    }
  }
  return resolution;
}

ConfigResolution ConfigLoader::resolve(const std::function<FetchOutcome()>& fetch) const {
  // The explicit optional type selects the overload above; a bare {} could also mean an empty
  // function.
  if (!canFetch()) return resolve(std::optional<FetchOutcome>{});
  return resolve(std::optional<FetchOutcome>(fetch()));
}

}  // namespace marlowgate
