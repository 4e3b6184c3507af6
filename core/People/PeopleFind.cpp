/*
 * Cleans and folds the typed text once, then puts each name through the same steps, so that both
 * sides of the prefix test have one form.
 */
#include "core/People/PeopleFind.hpp"

#include "core/Formats/Attendees.hpp"
#include "core/Meeting/MeetingText.hpp"

namespace tallowmere {

namespace {

std::string cleanFolded(std::string_view text) { return MeetingText::folded(Attendees::clean(text)); }

}  // namespace

PeopleFind::PeopleFind(std::string_view typed) : folded_(cleanFolded(typed)) {}

bool PeopleFind::matches(std::string_view name) const {
  if (folded_.empty()) return true;
  const std::string folded = cleanFolded(name);
  if (folded.starts_with(folded_)) return true;
  // Only the space starts a word: a hyphenated name is one word.
  for (std::size_t start = 0; start < folded.size();) {
    // After the last space find gives npos; without the clamp, npos + 1 would wrap start to 0 and
    // the loop would never end.
    const auto end = std::min(folded.find(' ', start), folded.size());
    if (std::string_view(folded).substr(start, end - start).starts_with(folded_)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace tallowmere
