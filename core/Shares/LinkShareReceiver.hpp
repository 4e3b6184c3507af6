#pragma once

#include <string>

#include "base/UUID.hpp"
#include "core/Shares/SharesPassRun.hpp"
#include "core/Sharing/ShareLink.hpp"

namespace tallowmere {

// What became of a share link the person opened in the program.
struct LinkReceiving {
  enum class Outcome {
    received,         // the record is this account's own now; record sync brings it to every computer
    alreadyReceived,  // an account (this one or another) claimed the share before
    withdrawn,        // the sender took it back
    notYet,           // the sender's computer has not finished sending it
    notFound,         // the service holds no such share
    ownShare,         // this account sent it
    needsSync,        // record sync is off here: the record would reach no library
    unreadable,       // the link's key does not open it, or what it holds does not read
    unreachable,      // the service did not answer; the link can be opened again later
    failed,           // the service refused it for another reason
  };
  Outcome outcome = Outcome::failed;
  base::UUID recordID;  // the received record's id here (received only)
  std::string title;    // the record's title and the sender's name, as the share carries them
  std::string from;
  bool operator==(const LinkReceiving&) const = default;
};

// Receives a link share into this account, as a standing share is claimed: opens the share by its
// id on the service this account is signed in to (the host the link was made on plays no part),
// unseals it with the link's key, uploads the record as this account's own sealed objects with a
// receipt for the sender, and claims it. Runs on the shares pass's queue.
class LinkShareReceiver {
 public:
  explicit LinkShareReceiver(SharesPassRun& run) : run_(run) {}
  LinkReceiving receive(const ShareLink::Parsed& link);

 private:
  SharesPassRun& run_;
};

}  // namespace tallowmere
