#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Shares/ShareRefusal.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Store/Shares/ShareRow.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

// The two workers a link to the running pass uses: actions on one, passes on the other, so an
// action never waits behind a pass. Their owner shuts them down once the pass's signed-in calls
// can no longer wait for the main thread; a link going on the main thread never waits for them.
struct LibrarySharesWorkers {
  base::SerialQueue actions{"app.tallowmere.library-shares"};
  base::SerialQueue passes{"app.tallowmere.library-passes"};
  void shutdown() {
    actions.shutdown();
    passes.shutdown();
  }
};

// The shares pass as the library asks things of it. The pass's actions block until done, so each
// one here runs off the main thread and hands its answer to `done` on the main thread; the
// library never waits for the service. `over` links the running pass; tests fake it.
class LibrarySharesPass {
 public:
  template <typename T>
  using Answer = std::function<void(T)>;
  using Done = Answer<SharesDone>;

  virtual ~LibrarySharesPass() = default;

  // The running pass on the given workers; the work holds the pass and the workers, never the link.
  static std::shared_ptr<LibrarySharesPass> over(std::shared_ptr<SharesPass> pass,
                                                 std::shared_ptr<LibrarySharesWorkers> workers, base::MainQueue& main);

  virtual void makeLinkShare(const base::UUID& recordID, const base::UUID& personID, bool images, bool asksOngoing,
                             const std::string& site, Answer<SharesResult<MadeLinkShare>> done) = 0;
  // Whether the last pass found the service unreachable; never waits.
  virtual bool offline() const = 0;
  // One pass after any in progress; its outcome is of no interest here.
  virtual void pass(std::function<void()> done) = 0;
  // Wakes the loop for one more pass; never waits.
  virtual void nudge() = 0;
  virtual void setSentVia(ShareSentVia via, const base::UUID& shareID, std::function<void()> done) = 0;
  virtual void withdraw(const base::UUID& shareID, Done done) = 0;
  virtual void withdrawKeepingMine(const base::UUID& shareID, Done done) = 0;
  virtual void askEveryMeeting(const base::UUID& accountID, Done done) = 0;
  virtual void agreeEveryMeeting(const base::UUID& agreementID, Done done) = 0;
  virtual void putAwayAsk(const base::UUID& agreementID, Done done) = 0;
  virtual void changeAgreement(const base::UUID& agreementID, const SharingChange& change,
                               const std::optional<base::UUID>& otherAccountID, Done done) = 0;
};

}  // namespace tallowmere
