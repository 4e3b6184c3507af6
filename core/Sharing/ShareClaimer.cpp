/*
 * Turns a map of sealed parts into an opened share, or refuses it as a whole. The manifest is
 * opened first and its list drives the rest: each listed part is checked against its entry,
 * decrypted under its own name and held until the loop ends. Only then are the details, the
 * transcript and the images moved into the result, so a failure at any part hands out nothing.
 */
#include "core/Sharing/ShareClaimer.hpp"

#include <set>
#include <string_view>

#include "base/Bytes.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Sharing/ShareCipher.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::ShareClaimer {

namespace {

constexpr std::string_view claimerImagePrefix = "image/";

std::unexpected<ShareUnreadable> claimerRefused() { return std::unexpected(ShareUnreadable{}); }

// Versions count from 1, so zero and negative numbers are refused along with newer ones.
bool claimerVersionIn(std::int64_t version, std::int64_t current) { return version >= 1 && version <= current; }

}  // namespace

// Judges only what the manifest declares; the part's bytes are not looked at.
bool readable(const ShareManifest::Part& part) {
  switch (part.kind) {
    case ShareManifest::Part::Kind::details:
      return part.formatKind == FileKinds::detailsName &&
             claimerVersionIn(part.formatVersion, FileKinds::recordingDetails().currentVersion);
    case ShareManifest::Part::Kind::transcript:
      return part.formatKind == FileKinds::transcript().name &&
             claimerVersionIn(part.formatVersion, FileKinds::transcript().currentVersion);
    case ShareManifest::Part::Kind::image:
      return part.formatKind == "image" && part.formatVersion == 1 && part.name.starts_with(claimerImagePrefix);
  }
  // Reached only by a kind value that has no case above.
  return false;
}

std::expected<Opened, ShareUnreadable> open(const Parts& parts, const base::UUID& shareID, const ShareKey& key) {
  auto sealedManifest = parts.find("manifest");
  if (sealedManifest == parts.end()) return claimerRefused();
  auto manifestBytes = ShareCipher::open(sealedManifest->second, shareID, "manifest", key);
  if (!manifestBytes) return claimerRefused();
  auto loaded = marlowgate::VersionedFile::decode(base::textViewOf(*manifestBytes), ShareManifest::kind());
  // The manifest also names its share inside, and that must agree with the share asked for.
  if (!loaded || loaded->record.shareID != shareID) return claimerRefused();

  Opened opened{std::move(loaded->record), {}, {}, {}};
  std::set<std::string, std::less<>> seen;
  std::map<std::string, base::Bytes, std::less<>> plaintexts;
  for (const auto& part : opened.manifest.parts) {
    // One name in two places would leave it open which bytes count: refused.
    if (!seen.insert(part.name).second) return claimerRefused();
    auto sealed = parts.find(part.name);
    // The size in the manifest is that of the sealed part, 32 bytes more than its plaintext. These
    // checks come before the costlier decryption.
    if (sealed == parts.end() || static_cast<std::int64_t>(sealed->second.size()) != part.size || !readable(part))
      return claimerRefused();
    auto plaintext = ShareCipher::open(sealed->second, shareID, part.name, key);
    if (!plaintext) return claimerRefused();
    plaintexts.emplace(part.name, std::move(*plaintext));
  }
  auto details = plaintexts.find("details");
  auto transcript = plaintexts.find("transcript");
  if (details == plaintexts.end() || transcript == plaintexts.end()) return claimerRefused();
  opened.details = std::move(details->second);
  opened.transcript = std::move(transcript->second);
  for (const auto& part : opened.manifest.parts) {
    if (part.kind != ShareManifest::Part::Kind::image) continue;
    // `readable` has already required the prefix, so the cut stays within the name.
    auto id = base::UUID::fromText(std::string_view(part.name).substr(claimerImagePrefix.size()));
    if (!id) continue;
    // The lookup cannot fail, as the loop above stored a plaintext for every listed name, and
    // names are unique, so none is moved from twice.
    opened.images.push_back({*id, std::move(plaintexts.at(part.name))});
  }
  return opened;
}

}  // namespace tallowmere::ShareClaimer
