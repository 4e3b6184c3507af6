#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// One sharing fact of a record, as the facts pane lists it: with whom it is shared and how, or
// from whom it came.
struct ShareFact {
  // A link made and not opened yet; `waitingToSend` while the service does not have it.
  struct LinkWaiting {
    base::UUID shareID;
    std::string name;
    std::optional<marlowgate::Timestamp> sentAt;  // when sent, or made while it waits to be sent
    std::optional<ShareSentVia> via;
    bool waitingToSend = false;
    bool operator==(const LinkWaiting&) const = default;
  };
  // A link the recipient opened.
  struct Opened {
    std::string name;
    std::optional<marlowgate::Timestamp> at;
    bool operator==(const Opened&) const = default;
  };
  // An every-meeting share that carried the record.
  struct Ongoing {
    base::UUID shareID;
    std::string name;
    std::optional<marlowgate::Timestamp> at;
    bool operator==(const Ongoing&) const = default;
  };
  // The record came from someone.
  struct Received {
    std::string name;
    marlowgate::Timestamp at;
    RecordingDetails::Received::How how = RecordingDetails::Received::How::link;
    bool operator==(const Received&) const = default;
  };

  std::variant<LinkWaiting, Opened, Ongoing, Received> value;
  bool operator==(const ShareFact&) const = default;

  // The fact a live share row shows, under the recipient's name; none for a withdrawn or
  // deleted share, nor for a standing share not sent yet.
  static std::optional<ShareFact> ofShare(const ShareRow& row, std::string name);
};

}  // namespace tallowmere
