// The library's view of sharing in the running program: the record store, what the pass last
// handed to the application model, and the link to the pass while one runs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/App/AppModel.hpp"
#include "core/App/AppModelSharingHold.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/Library/LibrarySharingApp.hpp"

namespace tallowmere {

namespace {

class AppModelLibrarySharing final : public LibrarySharingApp {
 public:
  AppModelLibrarySharing(std::shared_ptr<AppModel> app, std::shared_ptr<AppModelSharingHold> hold)
      : app_(std::move(app)), hold_(std::move(hold)) {}

  std::shared_ptr<RecordStore> recordStore() const override { return app_->records().recordStore(); }
  const std::vector<SharingAgreement>& sharingAgreements() const override { return hold_->agreements; }
  std::int64_t sharingAgreementsRevision() const override { return hold_->agreementsRevision; }
  const std::map<base::UUID, base::UUID>& receivedFrom() const override { return hold_->receivedFrom; }
  std::shared_ptr<LibrarySharesPass> sharesPass() const override { return hold_->link; }
  base::Observation observeSharing(std::function<void()> changed) override {
    return hold_->notifier.observe(std::move(changed));
  }

 private:
  std::shared_ptr<AppModel> app_;
  std::shared_ptr<AppModelSharingHold> hold_;
};

}  // namespace

std::shared_ptr<LibrarySharingApp> AppSync::librarySharing() {
  return std::make_shared<AppModelLibrarySharing>(model_.shared_from_this(), sharing_);
}

}  // namespace tallowmere
