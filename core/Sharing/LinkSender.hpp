#pragma once

#include <string>

namespace tallowmere {

// Hands a share link to the person's mail program: a new message, not yet addressed, with the
// record's title as its subject and the link as its body. The link carries the share's key, so a
// sender hands it over in the message's fields only and never logs it.
class LinkSender {
 public:
  struct Mail {
    std::string subject{};
    std::string link{};
    bool operator==(const Mail&) const = default;
  };

  virtual ~LinkSender() = default;
  // Does not wait for the mail program; the person finishes the message there.
  virtual void email(const Mail& mail) = 0;
};

}  // namespace tallowmere
