/*
 * Runs the steps by which a person picks their own service or returns to the built-in one,
 * publishing each step through step_. A typed address is read, its certificate is looked at on a
 * serial queue, and the answer comes back over the main queue. A usable answer becomes Ready,
 * which use hands to store; store signs out first and only then writes the setting. Each new
 * action raises generation_, so late answers to earlier ones are recognised and dropped.
 */
#include "core/Environment/OwnServiceChoice.hpp"

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Settings/AccountSettings.hpp"

namespace tallowmere {

// The result must be owned by a shared_ptr: check and store call weak_from_this, which gives an
// empty pointer without such an owner, and their answers would then be lost.
std::shared_ptr<OwnServiceChoice> OwnServiceChoice::make(Settings settings, ServiceInUse inUse, bool hasBuiltIn,
                                                         std::shared_ptr<ServiceCertificateCheck> check,
                                                         base::MainQueue& mainQueue, SignOut signOut) {
  return std::shared_ptr<OwnServiceChoice>(new OwnServiceChoice(std::move(settings), std::move(inUse), hasBuiltIn,
                                                                std::move(check), mainQueue, std::move(signOut)));
}

OwnServiceChoice::OwnServiceChoice(Settings settings, ServiceInUse inUse, bool hasBuiltIn,
                                   std::shared_ptr<ServiceCertificateCheck> check, base::MainQueue& mainQueue,
                                   SignOut signOut)
    : settings_(std::move(settings)),
      inUse_(std::move(inUse)),
      hasBuiltIn_(hasBuiltIn),
      check_(check ? std::move(check) : std::make_shared<NoCertificateCheck>()),
      mainQueue_(mainQueue),
      signOut_(std::move(signOut)),
      notifier_(mainQueue),
      looks_(std::make_unique<base::SerialQueue>("app.tallowmere.service-certificate")) {}

// A look under way finishes on its queue before the queue goes; its answer finds no model.
OwnServiceChoice::~OwnServiceChoice() = default;

std::optional<OwnService> OwnServiceChoice::chosen() const { return settings_.account().ownService(); }

// Compares the stored choice with the service in use. With an own service in use, choosing none or
// another address gives true; otherwise any stored choice does.
bool OwnServiceChoice::changesAtNextStart() const {
  const auto next = chosen();
  if (inUse_.kind == ServiceInUse::Kind::own) return !next || next->address != inUse_.address;
  return next.has_value();
}

// The generation rises before the address is read, so even a refused address cancels the look for
// the one typed before it.
void OwnServiceChoice::check(const std::string& typed) {
  const std::uint64_t generation = ++generation_;
  auto address = readServiceAddress(typed);
  if (!address) {
    step_.set(Refused{address.error()});
    return;
  }
  step_.set(Looking{*address});
  std::weak_ptr<OwnServiceChoice> weak = weak_from_this();
  // The task holds its own share of the checker and copies of the address and generation, and only
  // a weak pointer to the model, so a slow look does not keep the model alive.
  looks_->async([weak, check = check_, &mainQueue = mainQueue_, generation, address = *address] {
    const auto look = check->look(address);
    mainQueue.post([weak, generation, address, look] {
      if (auto model = weak.lock()) model->looked(generation, address, look);
    });
  });
}

void OwnServiceChoice::looked(std::uint64_t generation, const std::string& address, const CertificateLook& look) {
  // If a second check raised the generation from 1 to 2, the answer carrying 1 stops here and
  // cannot replace the newer step.
  if (generation != generation_) return;
  if (std::holds_alternative<CertificateLook::TrustedBySystem>(look.value))
    step_.set(Ready{address, std::nullopt});
  else if (const auto* own = std::get_if<CertificateLook::OwnCertificate>(&look.value))
    step_.set(Ready{address, own->sha256});
  else
    step_.set(CannotUse{address, look});
}

void OwnServiceChoice::use() {
  const auto* ready = std::get_if<Ready>(&*step_);
  if (!ready) return;
  // The OwnService copies address and fingerprint before store runs, because store replaces the
  // step that ready points into.
  store(OwnService{ready->address, ready->sha256});
}

void OwnServiceChoice::useBuiltIn() { store(std::nullopt); }

void OwnServiceChoice::leave(bool signedIn) {
  if (!signedIn) return useBuiltIn();
  ++generation_;  // a look under way is dropped
  step_.set(AskingToLeave{});
}

void OwnServiceChoice::dismiss() {
  ++generation_;
  step_.set(Idle{});
}

void OwnServiceChoice::store(std::optional<OwnService> chosen) {
  const std::uint64_t generation = ++generation_;
  step_.set(SigningOut{});
  std::weak_ptr<OwnServiceChoice> weak = weak_from_this();
  // Dismissing while the sign-out runs raises the generation, so this then writes nothing and the
  // earlier setting stays.
  auto stored = [weak, generation, chosen = std::move(chosen)] {
    auto model = weak.lock();
    if (!model || generation != model->generation_) return;
    model->settings_.account().setOwnService(chosen);
    model->step_.set(Stored{chosen});
  };
  // With a sign-out function the choice is stored only once that function calls back; without one
  // it is stored at once.
  if (signOut_) return signOut_(std::move(stored));
  stored();
}

}  // namespace tallowmere
