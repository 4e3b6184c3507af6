// The newest partners file each account's sharing pass has seen here.
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

std::optional<PartnersSeen> StoreShares::partnersSeen(const base::UUID& accountID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<PartnersSeen> {
    auto rows = db.rows("SELECT revision, digest FROM partnersSeen WHERE accountID = ?", {accountID.text()});
    if (!rows || rows->empty()) return std::nullopt;
    const auto& r = rows->front();
    auto revision = stored::readWhole(r[0]);
    auto digest = stored::readText(r[1]);
    if (!revision || !digest) return std::nullopt;
    return PartnersSeen{*revision, *digest};
  });
}

RecordStore::Outcome StoreShares::notePartnersSeen(const base::UUID& accountID, const PartnersSeen& seen) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // Two passes may note at once; the higher revision stays whatever the order. A revision known
    // only from another computer's word (no digest) takes the bytes once they are read here.
    auto done = db.run(
        "INSERT INTO partnersSeen (accountID, revision, digest) VALUES (?, ?, ?)\n"
        "ON CONFLICT(accountID) DO UPDATE SET revision = excluded.revision, digest = excluded.digest\n"
        "WHERE excluded.revision > partnersSeen.revision\n"
        "   OR (excluded.revision = partnersSeen.revision AND partnersSeen.digest = '' AND excluded.digest <> '')",
        {accountID.text(), seen.revision, seen.digest});
    if (!done) return std::unexpected(done.error());
    return false;
  });
}

}  // namespace tallowmere
