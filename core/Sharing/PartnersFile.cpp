/*
 * Turns the partners list into JSON text and into a blob sealed under the account key, and back
 * again, and holds each partner to the key first pinned for it. Sealing encodes the list and then
 * encrypts it; opening decrypts first, so JSON is parsed only after the tag has verified. Both
 * directions build the associated data from the account id and the revision, so a blob opens only
 * with the pair it was sealed with. Merging two copies goes through the same pinning step as
 * adding one partner, so both follow one key rule.
 */
#include "core/Sharing/PartnersFile.hpp"

#include <algorithm>

#include "core/Account/AccountKey.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Service/Wire.hpp"
#include "core/Sharing/P256.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {

// One field list serves both directions: the coder is the reader when decoding and the writer when
// encoding, so the two cannot drift apart.
template <typename Coder, typename Record>
void codePartnersFile(Coder& coder, Record& file) {
  MARLOWGATE_FIELDS(coder, file, version, partners);
}

template <typename Coder, typename Record>
void codePartnersFilePartner(Coder& coder, Record& partner) {
  MARLOWGATE_FIELDS(coder, partner, accountID, publicKey, name, personIDs, pinnedAt, viaShareID, agreement);
}

// The prefix "partners[].agreement.asks" gives "partners[].agreement.asks[].id" and its three
// siblings.
std::vector<std::string> partnersAskPaths(const std::string& prefix) {
  return {prefix + "[].id", prefix + "[].kind", prefix + "[].proof", prefix + "[].madeAt"};
}

}  // namespace

std::optional<base::Bytes> PartnersFile::Partner::key() const {
  // The text is checked at each call and not when it is pinned, so an entry can be listed and
  // still yield no key.
  auto bytes = Wire::bytes(publicKey);
  if (!bytes || !P256::isPublicKey(*bytes)) return std::nullopt;
  return bytes;
}

// The pointer leads into `partners`, so a later `pin` that appends may leave it dangling. Null
// means the account is not listed.
const PartnersFile::Partner* PartnersFile::partner(const base::UUID& accountID) const {
  auto found = std::ranges::find(partners, accountID, &Partner::accountID);
  return found == partners.end() ? nullptr : &*found;
}

std::expected<void, PartnersFile::PinMismatch> PartnersFile::pin(const Partner& presented) {
  auto found = std::ranges::find(partners, presented.accountID, &Partner::accountID);
  if (found == partners.end()) {
    partners.push_back(presented);
    return {};
  }
  // Compared as text: the same key in another alphabet or padding is another presentation.
  if (found->publicKey != presented.publicKey) return std::unexpected(PinMismatch{presented.accountID});
  // Reached only when the key text matched, so a mismatch leaves the entry untouched. With A and B
  // known, a presented B, C, C adds C once and gives A, B, C.
  for (const auto& person : presented.personIDs)
    if (std::ranges::find(found->personIDs, person) == found->personIDs.end()) found->personIDs.push_back(person);
  return {};
}

PartnersFile::Merged PartnersFile::merged(const PartnersFile& other) const {
  // Starts from a copy of this file, so on a mismatch the key pinned here stays, the other entry's
  // person ids are not taken, and the loop goes on to the next partner. The result depends on
  // which side is asked: names and keys come from this one.
  Merged result{*this, {}};
  for (const auto& partner : other.partners)
    if (!result.file.pin(partner)) result.mismatched.push_back(partner.accountID);
  return result;
}

std::expected<std::string, ShareUnreadable> PartnersFile::encoded() const {
  auto text = marlowgate::encodeJSON(*this, marlowgate::JSONStyle::pretty);
  if (!text) return std::unexpected(ShareUnreadable{});
  return *text + "\n";
}

std::optional<PartnersFile> PartnersFile::decoded(std::string_view bytes) {
  auto file = marlowgate::decodeJSON<PartnersFile>(bytes);
  // While the current version is 1, a file of version 2 is refused here, before its contents are
  // used.
  if (!file || file->version > currentVersion) return std::nullopt;
  return std::move(*file);
}

// Revision 7 gives "tallowmere/partners/v1|<account id>|7". Any change to this text, even in the
// case of the id, makes blobs sealed before it unreadable.
base::Bytes PartnersFile::additionalData(const base::UUID& accountID, std::int64_t revision) {
  return base::bytesOf("tallowmere/partners/v1|" + lowerIDText(accountID) + "|" + std::to_string(revision));
}

std::expected<SealedBytes, PartnersFile::SealFailure> PartnersFile::seal(const AccountKey& key,
                                                                         const base::UUID& accountID,
                                                                         std::int64_t revision) const {
  auto plaintext = encoded();
  if (!plaintext) return std::unexpected(SealFailure{ShareUnreadable{}});
  // AES-GCM must not use a nonce twice under one key, so each seal draws a new one. Sealing the
  // same list twice therefore gives different bytes, and a digest holds only for the very blob
  // that was sent.
  auto nonce = AESGCM::randomNonce();
  SealedBytes sealed;
  auto done = AESGCM::sealAppending(key.bytes(), nonce, additionalData(accountID, revision), base::bytesOf(*plaintext),
                                    sealed.ciphertext);
  if (!done) return std::unexpected(SealFailure{done.error()});
  sealed.nonce.assign(nonce.begin(), nonce.end());
  return sealed;
}

std::expected<PartnersFile, ShareUnreadable> PartnersFile::open(const SealedBytes& sealed, const AccountKey& key,
                                                                const base::UUID& accountID, std::int64_t revision) {
  // A tag of 16 bytes and at least one byte of ciphertext, so 17 is the shortest accepted. This
  // also keeps the subtraction below from wrapping round.
  if (sealed.ciphertext.size() < AESGCM::tagCount + 1 || sealed.nonce.size() != AESGCM::nonceCount)
    return std::unexpected(ShareUnreadable{});
  base::ByteView all(sealed.ciphertext);
  auto body = all.first(all.size() - AESGCM::tagCount);
  base::Bytes plaintext;
  if (!AESGCM::openAppending(key.bytes(), sealed.nonce, additionalData(accountID, revision), body,
                             all.last(AESGCM::tagCount), plaintext))
    return std::unexpected(ShareUnreadable{});
  auto file = decoded(base::textOf(plaintext));
  if (!file) return std::unexpected(ShareUnreadable{});
  return std::move(*file);
}

// Written out by hand: a field added to the lists above needs its path here too.
std::vector<std::string> PartnersFile::fieldPaths() {
  const std::string partner = "partners[].";
  const std::string agreement = partner + "agreement.";
  std::vector<std::string> paths = {"version"};
  for (auto key : {"accountID", "publicKey", "name", "personIDs", "pinnedAt", "viaShareID"})
    paths.push_back(partner + key);
  auto add = [&paths](std::vector<std::string> more) { paths.insert(paths.end(), more.begin(), more.end()); };
  add(partnersAskPaths(agreement + "asks"));
  add(partnersAskPaths(agreement + "otherAsks"));
  for (auto key : {"askID", "kind", "askProof", "agreeProof", "at"}) paths.push_back(agreement + "agreements[]." + key);
  for (auto key :
       {"otherAgreedAt", "otherAgreedAskID", "otherAckedAt", "pausedByMeAt", "stoppedAt", "serviceStoppedAt"})
    paths.push_back(agreement + key);
  add(partnersAskPaths(agreement + "putAwayAsks"));
  return paths;
}

void decode(marlowgate::ObjectReader& in, PartnersFile& file) { codePartnersFile(in, file); }
void encode(marlowgate::ObjectWriter& out, const PartnersFile& file) { codePartnersFile(out, file); }
void decode(marlowgate::ObjectReader& in, PartnersFile::Partner& partner) { codePartnersFilePartner(in, partner); }
void encode(marlowgate::ObjectWriter& out, const PartnersFile::Partner& partner) {
  codePartnersFilePartner(out, partner);
}

}  // namespace tallowmere
