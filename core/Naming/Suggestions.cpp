/*
 * Offers names for a voice while the user types. `compute` sends candidates from the proposal, the
 * attendees, the named voices, the user and then the library through one filter, which drops names
 * that do not match the typed text or whose key was already admitted. The order of the sources
 * therefore decides which note a shared name carries. The lists are cut to `most` rows at the end;
 * a row for a new person stands outside that limit.
 */
#include "core/Naming/Suggestions.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/Formats/Attendees.hpp"
#include "core/Formatting/FoldedText.hpp"

namespace tallowmere {

std::string NameSuggestion::id() const { return Attendees::key(name); }

namespace Suggestions {
namespace {

// Cleaned and folded: "Élodie" and "elodie" fold alike.
icu::UnicodeString folded(std::string_view text) { return foldedText(Attendees::clean(text)); }

// Whether `text` begins with `prefix` and the prefix ends between two characters of `text`, so
// that a prefix never stops inside a character made of several code points.
bool startsWithWhole(const icu::UnicodeString& text, const icu::UnicodeString& prefix) {
  if (!text.startsWith(prefix)) return false;
  if (prefix.length() == text.length()) return true;
  // The iterator is kept for reuse, one per thread, because `setText` changes its state and
  // threads sharing it would disturb each other.
  thread_local std::unique_ptr<icu::BreakIterator> characters = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<icu::BreakIterator>(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  }();
  // If ICU could not supply an iterator, the plain prefix match is accepted.
  if (!characters) return true;
  characters->setText(text);
  return characters->isBoundary(prefix.length());
}

}  // namespace

std::vector<NameSuggestion> Result::all() const {
  std::vector<NameSuggestion> rows = thisRecord;
  rows.insert(rows.end(), library.begin(), library.end());
  if (newPerson) rows.push_back(*newPerson);
  return rows;
}

bool matches(std::string_view name, std::string_view typed) {
  const icu::UnicodeString wanted = folded(typed);
  // Empty input matches every name, which is what fills the list before anything is typed.
  if (wanted.isEmpty()) return true;
  const icu::UnicodeString whole = folded(name);
  // The whole name is tried first because typed text with a space in it, such as "ann l", can
  // match here but not within a single word.
  if (startsWithWhole(whole, wanted)) return true;
  int32_t start = 0;
  // For "ann lee" and "le" the first word spans 0 to 3 and fails; `start` becomes 4 and the word
  // from 4 to 7 matches. After the last word `start` passes the length and ends the loop.
  while (start <= whole.length()) {
    int32_t space = whole.indexOf(static_cast<char16_t>(u' '), start);
    if (space < 0) space = whole.length();
    if (space > start && startsWithWhole(whole.tempSubStringBetween(start, space), wanted)) return true;
    start = space + 1;
  }
  return false;
}

Result compute(std::string_view typed, const std::vector<std::string>& attendees, std::string_view userName,
               const std::vector<NamedVoice>& named, const std::optional<std::string>& proposed,
               const std::vector<LibraryPerson>& people) {
  using Note = NameSuggestion::Note;
  using Group = NameSuggestion::Group;
  std::map<std::string, base::UUID> personOf;
  // Of several library people with the same key, the first one's id is kept.
  for (const auto& entry : people) personOf.emplace(Attendees::key(entry.person.name), entry.person.id);
  auto lookup = [&](const std::string& name) -> std::optional<base::UUID> {
    auto found = personOf.find(Attendees::key(name));
    return found == personOf.end() ? std::nullopt : std::optional(found->second);
  };
  const bool somethingTyped = !Attendees::clean(typed).empty();

  Result result;
  std::set<std::string> seen;
  auto admit = [&](NameSuggestion candidate) {
    const std::string key = Attendees::key(candidate.name);
    if (key.empty() || seen.contains(key) || !matches(candidate.name, typed)) return;
    // A key is recorded just for admitted names, and before the move empties the candidate.
    seen.insert(key);
    (candidate.group == Group::library ? result.library : result.thisRecord).push_back(std::move(candidate));
  };

  // The proposal goes first, so it keeps its own note even if the same person is also an attendee
  // or the user.
  if (!somethingTyped && proposed) admit({*proposed, Note{Note::Proposed{}}, Group::thisRecord, lookup(*proposed)});
  std::set<std::string> namedKeys;
  for (const auto& voice : named) namedKeys.insert(Attendees::key(voice.name));
  for (const auto& attendee : attendees) {
    if (namedKeys.contains(Attendees::key(attendee))) continue;  // offered as a speaker instead
    admit({attendee, Note{Note::Attendee{}}, Group::thisRecord, lookup(attendee)});
  }
  auto byNumber = named;
  std::stable_sort(byNumber.begin(), byNumber.end(),
                   [](const NamedVoice& a, const NamedVoice& b) { return a.number < b.number; });
  for (const auto& voice : byNumber)
    admit({voice.name, Note{Note::Speaker{voice.number}}, Group::thisRecord,
           voice.personID ? voice.personID : lookup(voice.name)});
  const std::string user = Attendees::clean(userName);
  if (!user.empty()) admit({user, Note{Note::You{}}, Group::thisRecord, lookup(user)});

  if (somethingTyped) {
    for (const auto& entry : people) {
      if (entry.person.isUser) continue;
      admit({entry.person.name, Note{Note::LastIn{entry.lastTitle.value_or("")}}, Group::library, entry.person.id});
    }
    // Built from the inputs rather than from `seen`, so the user's own library entry, skipped
    // above, also rules out a new person of that name.
    std::set<std::string> known{Attendees::key(userName)};
    for (const auto& entry : people) known.insert(Attendees::key(entry.person.name));
    for (const auto& attendee : attendees) known.insert(Attendees::key(attendee));
    known.insert(namedKeys.begin(), namedKeys.end());
    if (!known.contains(Attendees::key(typed)))
      result.newPerson = NameSuggestion{Attendees::clean(typed), Note{Note::NewPerson{}}, Group::thisRecord, {}};
  }

  // Counted before the cut, since `more` must tell whether rows were dropped.
  const std::size_t total = result.thisRecord.size() + result.library.size();
  if (result.thisRecord.size() > most)
    result.thisRecord.erase(result.thisRecord.begin() + most, result.thisRecord.end());
  // This record's rows have first claim on the space. Were `most` 8, then 5 rows and 6 library
  // rows would become 5 and 3, with `more` true.
  const std::size_t libraryKept = std::min(result.library.size(), most - result.thisRecord.size());
  result.library.erase(result.library.begin() + std::ptrdiff_t(libraryKept), result.library.end());
  result.more = total > most;
  return result;
}

}  // namespace Suggestions
}  // namespace tallowmere
