#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "core/Library/ShareCandidate.hpp"

namespace tallowmere::app {

// Who the share sheet would send to, worked out from what the person chose or typed: the people
// of the record that match the letters typed, and the recipient's name. The people's names are
// folded once, and each search starts from the matches of the last letters that the new ones
// hold (a name holding "grace h" holds "grace" too), so a letter typed looks only at the people
// left and a letter taken back finds its matches already made.
class ShareRecipient {
 public:
  explicit ShareRecipient(std::vector<ShareCandidate> people);

  const std::vector<ShareCandidate>& people() const { return people_; }
  // The places in `people()` of those whose name holds the typed letters (case aside), in the
  // record's order; every person while nothing but white space is typed, nobody once a person is
  // chosen.
  std::vector<int> matches(const QString& typed, bool chosen) const;
  // The chosen person's name, else the typed text trimmed; none when that is empty.
  static std::optional<std::string> name(const std::optional<ShareCandidate>& chosen, const QString& typed);

 private:
  std::vector<ShareCandidate> people_;
  std::vector<QString> folded_;
  // Searches made, each holding the letters of the one before it: the words typed so far.
  struct Search {
    QString needle;
    std::vector<int> found;
  };
  mutable std::vector<Search> searches_;
};

}  // namespace tallowmere::app
