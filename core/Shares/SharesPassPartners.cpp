#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/PartnersRollbackGuard.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

constexpr int partnersWritesAtMost = 3;

}  // namespace

SharesResult<PartnersRead> SharesPass::readPartners() {
  return onActor([&]() -> SharesResult<PartnersRead> {
    auto row = call<PartnersRow>([&](const std::string& token) { return setup_.service->shares().partners(token); });
    if (!row) return std::unexpected(row.error());
    const PartnersRollbackGuard guard(setup_.store, setup_.accountID);
    if (!guard.admits(*row) && !learnedOnly(*row)) {
      // An older file, or none, handed back as current would undo what was changed since (a
      // pause, a stop, a pin): nothing of it is read, and every step that needs the file waits.
      const auto answered = std::to_string(row->revision) + "/" +
                            (row->sealed ? PartnersRollbackGuard::digest(*row->sealed) : std::string());
      if (refusedPartners_.insert(answered).second)
        setup_.log->error(LogCategories::sharing, ErrorCode::shareUnreadable,
                          {{"kind", marlowgate::LogValue::token("partners_older_than_seen")}});
      return std::unexpected(ServiceError(ServiceBadAnswer{}));
    }
    if (!row->sealed) return PartnersRead{PartnersFile(), row->revision};
    auto opened = PartnersFile::open(*row->sealed, setup_.accountKey, setup_.accountID, row->revision);
    if (!opened) return std::unexpected(ShareRefusal::unreadable);
    guard.noteOpened(*row);
    return PartnersRead{std::move(*opened), row->revision};
  });
}

bool SharesPass::learnedOnly(const PartnersRow& row) const {
  // Another computer of the account said it had this revision, and its bytes are not known here:
  // any copy that opens at that revision is the one (the seal binds it to the revision).
  const auto seen = setup_.store ? setup_.store->shares().partnersSeen(setup_.accountID) : std::nullopt;
  return seen && seen->digest.empty() && row.sealed && row.revision == seen->revision;
}

bool SharesPass::partnersBehind() {
  const auto seen = setup_.store ? setup_.store->shares().partnersSeen(setup_.accountID) : std::nullopt;
  if (!seen || !seen->digest.empty()) return false;
  // Known only from another computer's word: read it, and bring the agreements' states here up to
  // it before anything is shared on them. The service keeping this computer on an older copy
  // keeps it behind.
  return !mirrorAgreements();
}

SharesResult<PartnersFile> SharesPass::changePartners(const PartnersEdit& edit) {
  return onActor([&]() -> SharesResult<PartnersFile> {
    // Another device may write between our read and write; the base revision makes the service
    // refuse a write over a file we did not see, and the edit is applied again to the newer one.
    for (int attempt = 1;; ++attempt) {
      auto read = readPartners();
      if (!read) return std::unexpected(read.error());
      if (auto edited = edit(read->file); !edited) return std::unexpected(edited.error());
      auto sealed = read->file.seal(setup_.accountKey, setup_.accountID, read->revision + 1);
      if (!sealed) return std::unexpected(ShareRefusal::unreadable);
      auto written = call<std::int64_t>([&](const std::string& token) {
        return setup_.service->shares().writePartners(token, *sealed, read->revision);
      });
      if (written) {
        PartnersRollbackGuard(setup_.store, setup_.accountID).noteWritten(read->revision + 1, *sealed);
        return std::move(read->file);
      }
      // Held by name: the call's error converts to a failure, and the refusal points into it.
      const SharesFailure failure = written.error();
      const auto* refused = refusalOf(failure);
      if (!refused || refused->code != "partners.conflict") return std::unexpected(written.error());
      if (attempt == partnersWritesAtMost) return std::unexpected(ServiceError(ServiceBadAnswer{}));
    }
  });
}

SharesDone SharesPass::changeAgreementRecord(const base::UUID& accountID, const AgreementEdit& edit) {
  auto changed = changePartners([&](PartnersFile& file) -> SharesDone {
    for (auto& partner : file.partners) {
      if (partner.accountID != accountID) continue;
      auto agreement = partner.agreement.value_or(PartnersAgreement{});
      edit(agreement);
      partner.agreement = std::move(agreement);
      break;
    }
    return {};
  });
  if (!changed) return std::unexpected(changed.error());
  return {};
}

}  // namespace tallowmere
