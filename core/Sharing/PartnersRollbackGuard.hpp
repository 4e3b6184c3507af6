#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Store/Shares/PartnersSeen.hpp"

namespace tallowmere {

class RecordStore;

// The account's partners file lives on the service sealed under the account key and bound to its
// revision, so the service can neither read nor change it. It could still hand back an older copy,
// or none, as the current one, and so undo a pause, a stop or a pin made since. This computer keeps
// the newest revision it has read or written, with the digest of its sealed bytes, in its store,
// and takes no answer older than that, none of that revision with other bytes, and no "no file"
// once it has seen one.
class PartnersRollbackGuard {
 public:
  PartnersRollbackGuard(std::shared_ptr<RecordStore> store, const base::UUID& accountID);

  // Whether the service's answer can stand as the account's current file.
  static bool admits(const std::optional<PartnersSeen>& seen, const PartnersRow& row);
  bool admits(const PartnersRow& row) const;
  // Once the answer has opened (so its revision is the one it was sealed for): the newest seen,
  // unless a newer one already is. Never called for an answer that did not open, so a made-up
  // high revision cannot shut the true file out.
  void noteOpened(const PartnersRow& row) const;
  // Once the service took the file this computer sealed for `revision`.
  void noteWritten(std::int64_t revision, const SealedBytes& sealed) const;

  // SHA-256 over the nonce's length, the nonce and the ciphertext, as lower-case hex.
  static std::string digest(const SealedBytes& sealed);

 private:
  std::shared_ptr<RecordStore> store_;
  base::UUID accountID_;
};

}  // namespace tallowmere
