// The terms the person accepted.
#include "core/App/AppModel.hpp"
#include "core/Consent/ConsentModel.hpp"

namespace tallowmere {

bool AppModel::termsAccepted() const { return consent_->termsAccepted(); }

void AppModel::acceptTerms() {
  (void)consent_->acceptTerms();
  set(state_.termsAskedByStart, false);
}

void AppModel::setTermsWindowOpen(bool open) {
  // One notice covers both flags: closing an already closed window still announces a change if
  // that cleared `termsAskedByStart`.
  if (state_.setTermsWindowOpen(open)) changed();
}

}  // namespace tallowmere
