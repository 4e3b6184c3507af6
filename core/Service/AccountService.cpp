/*
 * Gives each virtual call of `AccountService` a default body that returns `serviceUnreachable()`
 * at once, whatever the arguments. A derived class can therefore override just the calls it
 * serves, and the rest fail as ordinary results instead of stopping the build. Nothing is sent or
 * stored here.
 */
#include "core/Service/AccountService.hpp"

namespace tallowmere {

// The parameters are unnamed because the bodies do not use them. An override whose signature
// differs leaves this default in use, so mark overrides `override` to have the compiler catch it.
ServiceResult<base::UUID> AccountService::signUpStart(const std::string&) { return serviceUnreachable(); }
ServiceResult<base::UUID> AccountService::signUpResend(const base::UUID&) { return serviceUnreachable(); }
ServiceResult<ServiceSession> AccountService::signUpComplete(const SignUpRequest&) { return serviceUnreachable(); }
ServiceResult<SignInParameters> AccountService::signInParameters(const std::string&) { return serviceUnreachable(); }
ServiceResult<SignedIn> AccountService::signIn(const std::string&, const base::Bytes&, const ServiceDevice&) {
  return serviceUnreachable();
}
ServiceResult<ServiceSession> AccountService::refresh(const std::string&) { return serviceUnreachable(); }
ServiceDone AccountService::signOut(const std::string&) { return serviceUnreachable(); }
ServiceResult<ServiceKeys> AccountService::keys(const std::string&) { return serviceUnreachable(); }
// Answers the same with or without the two optional arguments; no combination of them is checked
// here.
ServiceDone AccountService::replacePassword(const std::string&, const NewPassword&, const std::optional<std::string>&,
                                            const std::optional<base::Bytes>&) {
  return serviceUnreachable();
}
ServiceResult<RecoveryOpened> AccountService::recoveryOpen(const std::string&, const base::Bytes&) {
  return serviceUnreachable();
}
ServiceResult<ServiceSession> AccountService::recoveryComplete(const std::string&, const NewPassword&,
                                                               const ServiceDevice&) {
  return serviceUnreachable();
}
ServiceResult<base::UUID> AccountService::passwordResetStart(const std::string&) { return serviceUnreachable(); }
ServiceDone AccountService::passwordResetComplete(const base::UUID&, const std::string&, const base::Bytes&,
                                                  const base::Bytes&, const KDFParameters&) {
  return serviceUnreachable();
}
// The two-argument form in the header also ends here when a derived class does not override this
// one.
ServiceDone AccountService::deleteAccount(const std::string&, const base::Bytes&,
                                          const std::vector<AccountDeletionSeal>&, const std::optional<std::string>&) {
  return serviceUnreachable();
}
// An unreachable result says nothing about whether the password was right.
ServiceDone AccountService::proveCurrentPassword(const std::string&, const base::Bytes&) {
  return serviceUnreachable();
}
ServiceResult<ServiceMoment> AccountService::replaceRecoveryKey(const std::string&, const NewRecoveryKey&) {
  return serviceUnreachable();
}
ServiceDone AccountService::storeRecoveryKeyCopy(const std::string&, const SealedBytes&) {
  return serviceUnreachable();
}

}  // namespace tallowmere
