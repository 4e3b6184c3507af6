/*
 * Splits the people who match the typed text into the user and the others, then joins the two
 * lists, so that the user's place never depends on the name.
 */
#include "core/People/MergeIntoChoices.hpp"

#include <algorithm>

#include "core/Formatting/StandardCollation.hpp"
#include "core/People/PeopleFind.hpp"

namespace tallowmere {

std::vector<PersonEntry> mergeIntoChoices(const std::vector<PersonEntry>& all, const base::UUID& person,
                                          std::string_view find, const StandardCollation& collation) {
  const PeopleFind matching(find);
  std::vector<PersonEntry> users, others;
  for (const auto& entry : all) {
    if (entry.id == person || !matching.matches(entry.name)) continue;
    (entry.isUser ? users : others).push_back(entry);
  }
  // The others alone are sorted; `users` keeps the order of `all`, so if several entries carry
  // `isUser` they stay as they came.
  std::stable_sort(others.begin(), others.end(),
                   [&](const PersonEntry& a, const PersonEntry& b) { return collation.less(a.name, b.name); });
  users.insert(users.end(), others.begin(), others.end());
  return users;
}

}  // namespace tallowmere
