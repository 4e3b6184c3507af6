#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/ChangeNotifier.hpp"
#include "base/Observed.hpp"
#include "base/QueueDeclarations.hpp"
#include "core/Environment/ServiceInUse.hpp"
#include "core/Service/ServiceAddressInput.hpp"
#include "core/Service/ServiceCertificateCheck.hpp"
#include "core/Settings/OwnService.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

// The person's choice of the service the program talks to: their own at an https address, or back
// to the build's own (none, for a build without one). An address is read first (a problem stores
// nothing), then its certificate is looked at: one the system vouches for is used as it is; one of
// the service's own is shown by its fingerprint, for the person to compare with the one the service
// printed, and only that certificate is trusted from then on. Using a service signs the account out
// of the service in use first (an account belongs to its service), then stores the choice beside
// the settings; the program connects to it from its next start.
//
// A main-thread model. The look at a certificate runs on a queue of its own; a later step drops a
// look still under way.
class OwnServiceChoice : public std::enable_shared_from_this<OwnServiceChoice> {
 public:
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  struct Refused {
    ServiceAddressProblem problem;
    bool operator==(const Refused&) const = default;
  };
  struct Looking {
    std::string address;
    bool operator==(const Looking&) const = default;
  };
  // Ready to use: the system's store vouches for the certificate (`sha256` none), or the person
  // compares the shown fingerprint before trusting it.
  struct Ready {
    std::string address;
    std::optional<std::string> sha256;
    bool operator==(const Ready&) const = default;
  };
  struct CannotUse {
    std::string address;
    CertificateLook look;  // `NotForThisAddress` or `Unreachable`
    bool operator==(const CannotUse&) const = default;
  };
  // Leaving the service in use while signed in to it signs the account out and stops its sync
  // here: the person is asked first.
  struct AskingToLeave {
    bool operator==(const AskingToLeave&) const = default;
  };
  struct SigningOut {
    bool operator==(const SigningOut&) const = default;
  };
  // Stored: the program talks to it from its next start.
  struct Stored {
    std::optional<OwnService> chosen;  // none: the build's own service
    bool operator==(const Stored&) const = default;
  };
  using Step = std::variant<Idle, Refused, Looking, Ready, CannotUse, AskingToLeave, SigningOut, Stored>;

  // Signs the account out of the service in use, if it is signed in, and then calls `done` on the
  // main thread (at once when nothing is signed in).
  using SignOut = std::function<void(std::function<void()> done)>;

  static std::shared_ptr<OwnServiceChoice> make(Settings settings, ServiceInUse inUse, bool hasBuiltIn,
                                                std::shared_ptr<ServiceCertificateCheck> check,
                                                base::MainQueue& mainQueue, SignOut signOut);
  ~OwnServiceChoice();
  OwnServiceChoice(const OwnServiceChoice&) = delete;
  OwnServiceChoice& operator=(const OwnServiceChoice&) = delete;

  base::ChangeNotifier& changeNotifier() { return notifier_; }
  const Step& step() const { return *step_; }
  const ServiceInUse& inUse() const { return inUse_; }
  bool hasBuiltIn() const { return hasBuiltIn_; }
  // What is stored for the next start; none: the build's own service.
  std::optional<OwnService> chosen() const;
  // Whether the next start talks to another service than this one.
  bool changesAtNextStart() const;

  // Reads the typed address and, when it is one, looks at its certificate.
  void check(const std::string& typed);
  // From `Ready`: signs out, then stores the address with the fingerprint shown, if any.
  void use();
  // Signs out, then goes back to the build's own service (none for a build without one).
  void useBuiltIn();
  // The person's "stop using it": at once when nothing is signed in, else `AskingToLeave`, which
  // `useBuiltIn` answers yes and `dismiss` no.
  void leave(bool signedIn);
  // Back to `Idle`, dropping a look under way.
  void dismiss();

 private:
  OwnServiceChoice(Settings settings, ServiceInUse inUse, bool hasBuiltIn,
                   std::shared_ptr<ServiceCertificateCheck> check, base::MainQueue& mainQueue, SignOut signOut);
  void looked(std::uint64_t generation, const std::string& address, const CertificateLook& look);
  void store(std::optional<OwnService> chosen);

  Settings settings_;
  const ServiceInUse inUse_;
  const bool hasBuiltIn_;
  std::shared_ptr<ServiceCertificateCheck> check_;
  base::MainQueue& mainQueue_;
  SignOut signOut_;
  base::ChangeNotifier notifier_;
  base::Observed<Step> step_{notifier_, Idle{}};
  std::uint64_t generation_ = 0;
  std::unique_ptr<base::SerialQueue> looks_;
};

}  // namespace tallowmere
