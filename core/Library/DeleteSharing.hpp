#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/ShareFact.hpp"

namespace tallowmere {

// What sharing a record about to be deleted carries, for the question asked before it goes.
struct DeleteSharing {
  struct Share {
    base::UUID shareID;
    std::string name;
    bool operator==(const Share&) const = default;
  };

  std::vector<Share> waiting;       // links made and not opened yet
  std::vector<std::string> opened;  // links the recipient opened
  std::vector<Share> ongoing;       // every-meeting shares that carried the record
  std::optional<std::string> receivedFrom;
  bool operator==(const DeleteSharing&) const = default;

  bool isEmpty() const { return waiting.empty() && opened.empty() && ongoing.empty() && !receivedFrom; }
  // The people concerned, each once at their first place: waiting, opened, ongoing, the sender;
  // empty names left out.
  std::vector<std::string> names() const;
  // Stopping the sharing while keeping the record undoes something: a waiting link or an
  // every-meeting share.
  bool offersKeepMine() const { return !waiting.empty() || !ongoing.empty(); }

  static DeleteSharing of(const std::vector<ShareFact>& facts);
};

}  // namespace tallowmere
