#pragma once

#include <functional>
#include <string>

#include "core/Sharing/LinkSender.hpp"
#include "platform/App/SessionBus.hpp"

namespace tallowmere::platform {

// A share link by mail through the desktop portal (org.freedesktop.portal.Email, ComposeEmail with
// the subject and the body as its options). Where no portal answers, a "mailto:" address whose
// subject and body are encoded query values opens in the desktop's mail handler. The subject is
// outside text and the link holds a key: both travel only as encoded fields, and neither is
// logged. Does not block; main thread only.
class PortalLinkSender final : public LinkSender {
 public:
  using OpenMailto = std::function<void(const std::string& address)>;

  // `busAddress` empty: the session bus. `openMailto` empty: the desktop's handler of addresses.
  explicit PortalLinkSender(std::string busAddress = {}, OpenMailto openMailto = {});
  PortalLinkSender(const PortalLinkSender&) = delete;
  PortalLinkSender& operator=(const PortalLinkSender&) = delete;

  void email(const Mail& mail) override;

  // The "mailto:" address of a mail without a recipient.
  static std::string mailto(const Mail& mail);

 private:
  OpenMailto openMailto_;
  OwnBusConnection bus_;  // last: closed before the rest goes
};

}  // namespace tallowmere::platform
