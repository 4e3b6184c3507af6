#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Sharing/PartnersAgreement.hpp"
#include "core/Sharing/ShareUnreadable.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

struct AccountKey;

// The account's own list of the accounts it shares with: each partner's pinned public key, the
// people of the library that stand for it, and this side's record of the every-meeting agreement.
// It lives on the service as one blob sealed under the account key, bound to the account and to
// the revision it will have there, so only the account's own devices read it and an old copy
// cannot be replayed as a newer one. A plain JSON object ("version", "partners"), no envelope.
struct PartnersFile {
  using Agreement = PartnersAgreement;
  static constexpr std::int64_t currentVersion = 1;
  static constexpr std::string_view kind = "partners";

  struct Partner {
    base::UUID accountID;
    std::string publicKey;  // the 65-byte point as base64url, exactly as it was presented
    std::string name;
    std::vector<base::UUID> personIDs;
    marlowgate::Timestamp pinnedAt;
    base::UUID viaShareID;
    std::optional<Agreement> agreement;

    // The pinned key as a P-256 point; none when the text does not decode to one.
    std::optional<base::Bytes> key() const;

    bool operator==(const Partner&) const = default;
  };

  // A known account presented with another key than the one pinned.
  struct PinMismatch {
    base::UUID accountID;
    bool operator==(const PinMismatch&) const = default;
  };

  struct Merged;

  std::int64_t version = currentVersion;
  std::vector<Partner> partners;

  PartnersFile() = default;
  explicit PartnersFile(std::vector<Partner> partners) : partners(std::move(partners)) {}

  const Partner* partner(const base::UUID& accountID) const;
  // A new account is appended whole. A known one must come with the very same key text; it then
  // gains only the person ids it lacks, and nothing else of its entry changes.
  [[nodiscard]] std::expected<void, PinMismatch> pin(const Partner& partner);
  // This copy wins on every field but the person ids; partners only in the other are appended.
  Merged merged(const PartnersFile& other) const;

  [[nodiscard]] std::expected<std::string, ShareUnreadable> encoded() const;
  // None for bytes that are not such a file, or a version newer than this program's.
  static std::optional<PartnersFile> decoded(std::string_view bytes);

  static base::Bytes additionalData(const base::UUID& accountID, std::int64_t revision);
  using SealFailure = std::variant<ShareUnreadable, SealingFailure>;
  [[nodiscard]] std::expected<SealedBytes, SealFailure> seal(const AccountKey& key, const base::UUID& accountID,
                                                             std::int64_t revision) const;
  [[nodiscard]] static std::expected<PartnersFile, ShareUnreadable> open(const SealedBytes& sealed,
                                                                         const AccountKey& key,
                                                                         const base::UUID& accountID,
                                                                         std::int64_t revision);

  static std::vector<std::string> fieldPaths();

  bool operator==(const PartnersFile&) const = default;
};

struct PartnersFile::Merged {
  PartnersFile file;
  std::vector<base::UUID> mismatched;
  bool operator==(const Merged&) const = default;
};

void decode(marlowgate::ObjectReader& in, PartnersFile& file);
void encode(marlowgate::ObjectWriter& out, const PartnersFile& file);
void decode(marlowgate::ObjectReader& in, PartnersFile::Partner& partner);
void encode(marlowgate::ObjectWriter& out, const PartnersFile::Partner& partner);

}  // namespace tallowmere
