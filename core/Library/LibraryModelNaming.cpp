// The naming context of the open record, and the facts about its voices that naming reads.
#include <algorithm>

#include "core/Formats/Attendees.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

void LibraryModel::publishNaming(NamingContext context) {
  naming_ = std::move(context);
  // Raised after the context is stored, so whoever reacts to the new number finds the new context.
  namingVersion.set(*namingVersion + 1);
}

// Rebuilds the open record from the naming context without reading its files. A context that
// belongs to another record is ignored, so late results cannot overwrite what is shown.
void LibraryModel::showFromMemory() {
  if (!naming_ || !open() || open()->id != naming_->recordID) return;
  OpenRecord record = *open();
  auto [lines, speakers] = linesAndSpeakers(naming_->details, naming_->transcript);
  // Only a body that already shows a transcript is replaced. One that tells of waiting or failure
  // stays until the state changes.
  if (record.body.as<OpenRecord::Body::Lines>() || record.body.as<OpenRecord::Body::NoSpeech>()) {
    // Has to be worked out before `lines` is moved into the body.
    const bool anyTurn =
        std::any_of(lines.begin(), lines.end(), [](const DisplayLine& line) { return line.turn() != nullptr; });
    record.body = anyTurn ? OpenRecord::Body{OpenRecord::Body::Lines{std::move(lines)}}
                          : OpenRecord::Body{OpenRecord::Body::NoSpeech{}};
  }
  // Attendees join the same set as the speakers, so someone in both counts once: 2 speakers and 3
  // attendees with one key in common make 4 people.
  for (const auto& attendee : naming_->details.presentAttendees()) speakers.insert(Attendees::key(attendee.name));
  record.people = std::int64_t(speakers.size());
  // The store will report this transcript as the one this model wrote; no reread is needed then.
  heldWrite = naming_->transcript.updatedAt;
  setOpen(std::move(record));
  linesVersion.set(*linesVersion + 1);
  keepTurnSelection();
  openPeople.set(readPeople(naming_->recordID));
  // Only while a voice is being edited are suggestions on view that the new list of people could
  // change.
  if (editingVoice->has_value()) refreshSuggestions();
}

std::vector<base::UUID> LibraryModel::speakerVoices(const base::UUID& voiceID) const {
  return SpeakerLines::speakerVoices(naming_ ? &*naming_ : nullptr, voiceID);
}

bool LibraryModel::isUserVoice(const base::UUID& voiceID) const {
  if (!naming_) return false;
  const auto& voices = naming_->transcript.voices;
  // An unknown voice gives false, just as a missing context does.
  auto voice = std::find_if(voices.begin(), voices.end(), [&](const auto& v) { return v.id == voiceID; });
  return voice != voices.end() && voice->isUser;
}

std::int64_t LibraryModel::number(const base::UUID& voiceID) const {
  return SpeakerLines::number(naming_ ? &*naming_ : nullptr, voiceID);
}

std::int64_t LibraryModel::turnCount(const std::vector<base::UUID>& voices) const {
  return SpeakerLines::turnCount(shownLines(), voices);
}

void LibraryModel::selectSpeaker(const std::optional<base::UUID>& voiceID) { selectedVoice.set(voiceID); }

// Joins the record's links with the people of the store, one entry per person. Someone linked once
// as attendee and once in another role gets both flags on a single entry.
std::vector<RecordPerson> LibraryModel::readPeople(const base::UUID& recordID) {
  if (!app_->hasRecordStore()) return {};
  std::map<base::UUID, PersonRow> rows;
  for (auto& row : app_->people()) rows.emplace(row.id, std::move(row));
  std::vector<RecordPerson> people;
  std::map<base::UUID, std::size_t> placeOf;
  for (const auto& link : app_->links(recordID)) {
    auto row = rows.find(link.personID);
    // A link to a person the store does not list is passed over.
    if (row == rows.end()) continue;
    // Places are kept as indexes because the vector may move its elements as it grows. They hold
    // only until the sort below, so the flags must be set before it.
    auto [place, added] = placeOf.emplace(link.personID, people.size());
    if (added) people.push_back({row->second.id, row->second.name, row->second.isUser, false, false});
    RecordPerson& person = people[place->second];
    if (link.role == RecordPersonLink::Role::attendee) person.onAttendeeList = true;
    else person.spoke = true;
  }
  StandardCollation collation(app_->collationLocale());
  std::stable_sort(people.begin(), people.end(), [&](const RecordPerson& a, const RecordPerson& b) {
    if (a.isUser != b.isUser) return a.isUser;
    return collation.less(a.name, b.name);
  });
  return people;
}

}  // namespace tallowmere
