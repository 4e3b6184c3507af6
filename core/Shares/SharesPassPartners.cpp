#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Shares/PartnersCheckpointCalls.hpp"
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
    // A computer that never read the file here (new to the account) would take whatever copy it is
    // served first: the account's checkpoint names the newest first. No file at all pins no
    // partner, and so makes no standing share.
    if (row->revision > 0 && setup_.store && !setup_.store->shares().partnersSeen(setup_.accountID) &&
        !heldToCheckpoint())
      return std::unexpected(ServiceError(ServiceBadAnswer{}));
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
  if (!heldToCheckpoint()) return true;
  const auto seen = setup_.store ? setup_.store->shares().partnersSeen(setup_.accountID) : std::nullopt;
  if (!seen || !seen->digest.empty()) return false;
  // Known only from another computer's word: read it, and bring the agreements' states here up to
  // it before anything is shared on them. The service keeping this computer on an older copy
  // keeps it behind.
  if (mirrorAgreements()) return false;
  sayStandingWaits("partners_behind_account", seen->revision);
  return true;
}

bool SharesPass::heldToCheckpoint() {
  if (!setup_.store) return true;
  PartnersCheckpointCalls checkpoints(*this);
  auto read = checkpoints.read();
  const auto seen = setup_.store->shares().partnersSeen(setup_.accountID);
  if (!read) {
    sayStandingWaits("partners_checkpoint_unread", seen ? seen->revision : 0);
    return false;
  }
  if (!read->checkpoint) {
    if (checkpoints.seenHere()) {
      sayStandingWaits("partners_checkpoint_withheld", seen ? seen->revision : 0);
      return false;
    }
    // None yet: an account from before checkpoints. The file known here sets it up.
    if (seen) (void)checkpoints.raise(*seen);
    return true;
  }
  const auto& checkpoint = *read->checkpoint;
  if (!seen || checkpoint.partnersRevision > seen->revision) {
    // Another computer of the account wrote that file: none older is taken here, whatever the
    // service answers for the file itself. Noted without its digest, so the file is read and
    // mirrored before anything is shared.
    (void)setup_.store->shares().notePartnersSeen(setup_.accountID, PartnersSeen{checkpoint.partnersRevision, {}});
    return true;
  }
  if (checkpoint.partnersRevision == seen->revision && !seen->digest.empty() &&
      checkpoint.partnersDigest != seen->digest) {
    // Two files at one revision: the service took a write it should have refused.
    sayStandingWaits("partners_checkpoint_differs", seen->revision);
    return false;
  }
  // This computer knows a newer file than the checkpoint names (its own write whose checkpoint
  // did not go up, or a service serving an older checkpoint): it brings the checkpoint up.
  if (checkpoint.partnersRevision < seen->revision) (void)checkpoints.raise(*seen);
  return true;
}

void SharesPass::sayStandingWaits(marlowgate::LogToken cause, std::int64_t revision) {
  if (!setup_.log || !standingWaitsSaid_.insert(std::string(cause.text()) + "/" + std::to_string(revision)).second)
    return;
  setup_.log->error(LogCategories::sharing, ErrorCode::sharePaused, {{"kind", marlowgate::LogValue::token(cause)}});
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
        // The account's other computers take no older file once the checkpoint names this one.
        // Should it not go up now, the next standing share made here raises it first.
        (void)PartnersCheckpointCalls(*this).raise({read->revision + 1, PartnersRollbackGuard::digest(*sealed)});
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
