#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceSharing.hpp"

namespace tallowmere {

class LibrarySharesPass;
class RecordStore;

// What the library's sharing reads of, and asks of, the rest of the program: the record store,
// what the shares pass last handed to the application (the every-meeting agreements and who sent
// which record), and the pass itself while one runs. Main thread only.
class LibrarySharingApp {
 public:
  virtual ~LibrarySharingApp() = default;

  // None when the store failed to open. Its reads and writes wait for its queue.
  virtual std::shared_ptr<RecordStore> recordStore() const = 0;
  // The agreements as the pass last handed them over, in its order; empty while signed out.
  virtual const std::vector<SharingAgreement>& sharingAgreements() const = 0;
  // Raised by every handing over of the agreements, also of an equal list.
  virtual std::int64_t sharingAgreementsRevision() const = 0;
  // Library record id to the account that sent it, from the shares this account claimed.
  virtual const std::map<base::UUID, base::UUID>& receivedFrom() const = 0;
  // The running pass; none while signed out or without the service.
  virtual std::shared_ptr<LibrarySharesPass> sharesPass() const = 0;
  // Calls `changed` on the main thread after the agreements or the senders were handed over, or
  // a pass began or ended its life.
  [[nodiscard]] virtual base::Observation observeSharing(std::function<void()> changed) = 0;
};

}  // namespace tallowmere
