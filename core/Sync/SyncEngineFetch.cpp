// Fetching received objects: the sealed bytes from storage or through a lookup, opened with the
// account key; and the refusal of versions older than the one this computer sent.
#include "core/Account/ObjectCipher.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Sharing/PartnersCheckpoint.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/AccountMarks.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

SyncFailure fetchFailure(const ServiceError& error) { return error; }

// An image is read only up to the largest the service takes; documents whole.
// A cut answer is read again once at once.
ServiceResult<std::optional<base::Bytes>> fetchSealed(ServiceClient& service, SyncObjectKind kind,
                                                      const std::string& url, const std::stop_token& stop) {
  return askedAgainWhenCut(
      [&] {
        if (kind == SyncObjectKind::image)
          return service.objects().getObjectUpTo(
              url, SyncEngine::imageLimit + static_cast<std::int64_t>(ObjectCipher::overhead));
        return service.objects().getObject(url);
      },
      stop);
}

}  // namespace

std::string SyncEngine::refusedOlderName(SyncObjectKind kind) {
  auto name = documentFileName(kind);
  return name.substr(0, name.size() - 5) + ".refused-older.json";
}

void SyncEngine::countRefusedOlder() {
  setup_.log->error(LogCategories::cloudSync, ErrorCode::syncOlderVersionRefused);
  counter_.change([](SyncCounts& counts) { ++counts.olderVersionsRefused; });
  ++refusalsMet_;
}

void SyncEngine::refuseLookedUp() { countRefusedOlder(); }

std::optional<base::Bytes> SyncEngine::open(const SyncObjectRow& row, base::ByteView sealed) {
  if (!row.formatKind || !row.formatVersion) return std::nullopt;
  ObjectBinding binding{setup_.accountID, row.recordID,    std::string(base::toText(row.kind)),
                        row.objectID,     *row.formatKind, *row.formatVersion,
                        row.updatedAt};
  auto opened = ObjectCipher::open(sealed, binding, setup_.accountKey);
  if (!opened) {
    setup_.log->error(LogCategories::cloudSync, ErrorCode::syncUnreadable);
    counter_.change([](SyncCounts& counts) { ++counts.objectsUnreadable; });
    return std::nullopt;
  }
  if (row.kind != SyncObjectKind::details && row.kind != SyncObjectKind::transcript) return std::move(*opened);
  auto taken = AccountMarks::takenFrom(*opened);
  learn(taken.marks);
  auto named = ReplacedEdit::takenFrom(taken.document);
  if (named.replaced && named.replaced->device == setup_.deviceID)
    replacedHere_.insert_or_assign({row.kind, row.objectID, row.updatedAt}, named.replaced->updatedAt);
  return std::move(named.document);
}

AccountMarks SyncEngine::marksHere() const {
  AccountMarks marks;
  if (!setup_.store) return marks;
  if (auto seen = setup_.store->shares().partnersSeen(setup_.accountID)) marks.partnersRevision = seen->revision;
  return marks;
}

void SyncEngine::learn(const AccountMarks& marks) const {
  // Opened under the account key, so another computer of this account wrote it: a partners file
  // that computer read or wrote exists, and the sharing pass here takes none older. The bytes of
  // that file are not known here yet; the store keeps only the higher revision.
  if (!setup_.store || !marks.partnersRevision) return;
  (void)setup_.store->shares().notePartnersSeen(setup_.accountID, PartnersSeen{*marks.partnersRevision, {}});
}

void SyncEngine::learnFromCheckpoint(const SyncObjectRow& row) {
  if (row.isTombstone() || !row.downloadURL || row.objectID != PartnersCheckpoint::objectID(setup_.accountID)) return;
  auto sealed = askedAgainWhenCut(
      [&] { return setup_.service->objects().getObjectUpTo(*row.downloadURL, PartnersCheckpoint::mostSealedBytes); },
      stop_);
  if (!sealed || !*sealed || static_cast<std::int64_t>((*sealed)->size()) > PartnersCheckpoint::mostSealedBytes) return;
  if (auto opened = PartnersCheckpoint::open(**sealed, setup_.accountKey, setup_.accountID))
    learn(AccountMarks{opened->partnersRevision});
}

SyncResult<std::optional<base::Bytes>> SyncEngine::fetch(const SyncObjectRow& row) {
  if (row.downloadURL) {
    auto bytes = fetchSealed(*setup_.service, row.kind, *row.downloadURL, stop_);
    if (!bytes) return std::unexpected(fetchFailure(bytes.error()));
    if (*bytes) return open(row, **bytes);
  }
  // No address, or storage turned it down: ask the service for the object as it is now.
  auto current = call<SyncObjectRow>(
      [&](const std::string& token) { return setup_.service->objects().object(token, row.kind, row.objectID); });
  if (!current) return std::unexpected(fetchFailure(current.error()));
  if (current->deletedAt || !current->downloadURL) return std::optional<base::Bytes>{};
  if (current->kind != row.kind || current->objectID != row.objectID || current->recordID != row.recordID) {
    refuseLookedUp();
    return std::optional<base::Bytes>{};
  }
  if (current->updatedAt == row.updatedAt) {
    auto bytes = fetchSealed(*setup_.service, current->kind, *current->downloadURL, stop_);
    if (!bytes) return std::unexpected(fetchFailure(bytes.error()));
    if (!*bytes) return std::optional<base::Bytes>{};
    return open(*current, **bytes);
  }
  auto asked = marlowgate::Timestamp::fromText(row.updatedAt);
  auto found = marlowgate::Timestamp::fromText(current->updatedAt);
  if (!asked || !found || asked->millisecondsSince1970 >= found->millisecondsSince1970) {
    refuseLookedUp();
    return std::optional<base::Bytes>{};
  }
  // A newer version is on the service: its own row will bring it.
  return std::optional<base::Bytes>{};
}

SyncResult<bool> SyncEngine::refusesOlder(const SyncObjectRow& row) {
  auto state = stateOf(row.kind, row.objectID);
  if (!state) return false;
  if (!state->isTombstone) {
    if (!state->sentUpdatedAt) return false;
    auto sent = marlowgate::Timestamp::fromText(*state->sentUpdatedAt);
    auto received = marlowgate::Timestamp::fromText(row.updatedAt);
    if (!sent || !received || received->millisecondsSince1970 >= sent->millisecondsSince1970) return false;
    if (row.kind != SyncObjectKind::image) {
      if (auto record = localRecord(row.recordID)) {
        auto bytes = fetch(row);
        if (!bytes) return std::unexpected(bytes.error());
        if (*bytes) {
          auto written =
              SyncFileWrites::writeAtomically(**bytes, record->folder() / refusedOlderName(row.kind), *setup_.log);
          if (!written) return std::unexpected(written.error());
        }
      }
    }
  }
  moveRevision(row, std::nullopt);
  countRefusedOlder();
  return true;
}

SyncResult<std::optional<base::Bytes>> SyncEngine::fetchUnlessOlder(const SyncObjectRow& row) {
  auto older = refusesOlder(row);
  if (!older) return std::unexpected(older.error());
  if (*older) return std::optional<base::Bytes>{};
  return fetch(row);
}

}  // namespace tallowmere
