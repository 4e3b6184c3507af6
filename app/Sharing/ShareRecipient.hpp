#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"

namespace tallowmere::app {

// A person offered as the recipient of a share: one of the people of the open record.
struct ShareSheetPerson {
  base::UUID personID{};
  std::string name{};
  bool operator==(const ShareSheetPerson&) const = default;
};

// Who the share sheet would send to, worked out from what the person chose or typed: the people
// of the record that match the letters typed, and the recipient's name. The people's names are
// folded once, so narrowing the list on every key costs no more than comparing the letters.
class ShareRecipient {
 public:
  explicit ShareRecipient(std::vector<ShareSheetPerson> people);

  const std::vector<ShareSheetPerson>& people() const { return people_; }
  // The places in `people()` of those whose name holds the typed letters (case aside), in the
  // record's order; every person while nothing but white space is typed, nobody once a person is
  // chosen.
  std::vector<int> matches(const QString& typed, bool chosen) const;
  // The chosen person's name, else the typed text trimmed; none when that is empty.
  static std::optional<std::string> name(const std::optional<ShareSheetPerson>& chosen, const QString& typed);

 private:
  std::vector<ShareSheetPerson> people_;
  std::vector<QString> folded_;
};

}  // namespace tallowmere::app
