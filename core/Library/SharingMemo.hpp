#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/KeptBackLine.hpp"
#include "core/Library/ShareFact.hpp"
#include "core/Library/SharingPartner.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Shares/RecordReceived.hpp"
#include "core/Store/Shares/ShareRow.hpp"

namespace tallowmere {

// The library's sharing cache. Views read sharing on every redraw; everything here is read from
// the store (and a record's files) once per change of the key's three counters, and emptied as a
// whole when one of them moves. Observed by nobody.
struct SharingMemo {
  struct Key {
    std::int64_t snapshot = 0;    // the store snapshot's version
    std::int64_t sharing = 0;     // the store's sharing revision
    std::int64_t agreements = 0;  // how often the agreements were handed over
    bool operator==(const Key&) const = default;
  };
  // What the sharing of one record rests on, read together the first time it is asked for.
  struct Record {
    std::optional<RecordRow> row;  // a deleted row included
    std::vector<ShareRow> shares;  // live ones, oldest first
    std::optional<RecordReceived> received;
    bool keptBack = false;
    // Read from the record's folder only when first needed.
    std::optional<bool> transcriptComplete;                   // its transcript's head says the run completed
    std::optional<std::optional<std::string>> detailsSender;  // `from` of the details' received block
  };

  std::optional<Key> key;
  std::map<base::UUID, std::vector<ShareFact>> shareFacts;
  std::map<base::UUID, std::optional<KeptBackLine>> keptBackLines;
  std::optional<std::vector<SharingPartner>> sharingPartners;
  std::map<base::UUID, Record> records;
  // Drawn from the store snapshot once per key: each person's name (the first for a repeated
  // id) and each record's speakers.
  std::optional<std::map<base::UUID, std::string>> names;
  std::optional<std::map<base::UUID, std::set<base::UUID>>> speakers;
  // Person id to whether every-meeting sharing with them is on, as their sharing columns say.
  std::map<base::UUID, bool> everyMeetingOn;

  // Keeps the entries when they were made for `current`; otherwise empties them and takes it.
  void check(const Key& current) {
    if (key == current) return;
    key = current;
    shareFacts.clear();
    keptBackLines.clear();
    sharingPartners.reset();
    records.clear();
    names.reset();
    speakers.reset();
    everyMeetingOn.clear();
  }
};

}  // namespace tallowmere
