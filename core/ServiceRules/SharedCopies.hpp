#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"

namespace tallowmere {

// The double's rule that a shared recording goes for everybody linked to it: when one copy is
// deleted, its unclaimed shares are withdrawn, the copies linked to it by a claimed share (one
// step each way: the copy it was received from, and the copies received from either) become
// tombstones written by the service, the deleting side's seals are kept for their owners, and the
// claimed shares between the doomed copies are marked as deleted by the other side. A copy a
// recipient shared on from its own received copy is left alone.
//
// Runs inside the caller's hold of the double's lock; reads the clock once per moment it stamps.
struct SharedCopiesSealFields;

class SharedCopies {
 public:
  SharedCopies(RulesDataTables& data, RulesMoment now) : data_(data), now_(now) {}

  // `by`: the label the marked shares carry; without one, "sender" or "recipient" by the side
  // the deleted copy is on.
  void deleteShared(const base::UUID& accountID, const base::UUID& recordID, const std::optional<std::string>& by,
                    const std::optional<PairSeals>& seals);

  // Keeps the deleting side's seals for the owner of the other copy: on its details tombstone when
  // that has no seal yet, and, for record and account seals, on the claimed shares between them.
  void storeSeal(const base::UUID& fromAccount, const base::UUID& fromRecord, const base::UUID& onAccount,
                 const base::UUID& onRecord, const PairSeals& seals);

  // Every live object of the record in the account's table becomes a tombstone written by the
  // service, each with the account's next revision; its uploads in parts end.
  void tombstoneRecord(const base::UUID& account, const base::UUID& record);
  // Ends the account's uploads in parts of the record's files: a deleted record gains no file.
  void dropRecordingUploads(const base::UUID& account, const base::UUID& record);

  // Drops every stored part of the share.
  void removeParts(const base::UUID& shareID);

 private:
  void sealCopy(const base::UUID& onAccount, const base::UUID& onRecord, const base::UUID& by,
                const SharedCopiesSealFields& fields);

  RulesDataTables& data_;
  RulesMoment now_;
};

// The object key of an object: "transcripts|<id>" for a transcript, "recordings|<id>" otherwise.
std::string tableKey(SyncObjectKind kind, const base::UUID& objectID);

// The device id the service writes on rows it makes itself.
base::UUID shareTombstoneDeviceID();

}  // namespace tallowmere
