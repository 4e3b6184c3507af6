// The naming context of the open record, and the facts about its voices that naming reads.
#include <algorithm>

#include "core/Formats/Attendees.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

// All these values report to the model's one change notifier, so a change to one of them is
// announced as a change of the model.
LibraryNaming::LibraryNaming(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host),
      selectedVoice{model.changeNotifier()},
      namingVersion{model.changeNotifier(), 0},
      openPeople{model.changeNotifier()},
      playingMoment{model.changeNotifier()},
      hoveredSpeaker{model.changeNotifier()},
      hoveredVoice{model.changeNotifier()} {}

// Only unnamed speakers get words here; other labels give an empty string.
std::string LibraryNaming::defaultSpeakerWords(const SpeakerLabel& label) {
  if (auto unnamed = std::get_if<SpeakerLabel::Unnamed>(&label.value))
    return "Speaker " + std::to_string(unnamed->number);
  return "";
}

// Hands the context over if it belongs to this record and drops it if not. A moved-from optional
// still counts as filled, so the reset is needed in both cases.
std::optional<NamingContext> LibraryNaming::takeContext(const base::UUID& recordID) {
  std::optional<NamingContext> kept;
  if (context_ && context_->recordID == recordID) kept = std::move(context_);
  context_.reset();
  return kept;
}

void LibraryNaming::offerPeople(std::vector<Suggestions::LibraryPerson> people) {
  if (context_) context_->people = std::move(people);
}

// The context is stored before the version goes up, so whoever reacts to the new version finds the
// new context.
void LibraryNaming::publishNaming(NamingContext context) {
  context_ = std::move(context);
  namingVersion.set(*namingVersion + 1);
}

// Redraws the open record from the context in memory after a naming change. It does nothing if the
// context belongs to another record. The changes are made on a copy, which then replaces the open
// record as a whole.
void LibraryNaming::showFromMemory() {
  if (!context_ || !model_.open() || model_.open()->id != context_->recordID) return;
  OpenRecord record = *model_.open();
  auto [lines, speakers] = model_.lines().linesAndSpeakers(context_->details, context_->transcript);
  // Only a body that already shows a transcript, or the lack of speech, is replaced. Others stay
  // as they are.
  if (record.body.as<OpenRecord::Body::Lines>() || record.body.as<OpenRecord::Body::NoSpeech>()) {
    const bool anyTurn =
        std::any_of(lines.begin(), lines.end(), [](const DisplayLine& line) { return line.turn() != nullptr; });
    record.body = anyTurn ? OpenRecord::Body{OpenRecord::Body::Lines{std::move(lines)}}
                          : OpenRecord::Body{OpenRecord::Body::NoSpeech{}};
  }
  // Speakers and attendees share one set of keys, so a person in both counts once: 3 speakers and
  // 4 attendees with 2 in common make 5 people.
  for (const auto& attendee : context_->details.presentAttendees()) speakers.insert(Attendees::key(attendee.name));
  record.people = std::int64_t(speakers.size());
  // The store will report this transcript as the one this model wrote; no reread is needed then.
  model_.openRecord().heldWrite = context_->transcript.updatedAt;
  model_.setOpen(std::move(record));
  // The version goes up after the new record is in place, so speaker lines kept under the old
  // version are rebuilt from the new lines.
  model_.lines().linesVersion.set(*model_.lines().linesVersion + 1);
  model_.lines().keepTurnSelection();
  openPeople.set(readPeople(context_->recordID));
  if (model_.namingField().editingVoice->has_value()) model_.namingField().refreshSuggestions();
}

std::vector<base::UUID> LibraryNaming::speakerVoices(const base::UUID& voiceID) const {
  return SpeakerLines::speakerVoices(contextHere(), voiceID);
}

// False without a context and for a voice the transcript does not hold.
bool LibraryNaming::isUserVoice(const base::UUID& voiceID) const {
  if (!context_) return false;
  const auto& voices = context_->transcript.voices;
  auto voice = std::find_if(voices.begin(), voices.end(), [&](const auto& v) { return v.id == voiceID; });
  return voice != voices.end() && voice->isUser;
}

std::int64_t LibraryNaming::number(const base::UUID& voiceID) const {
  return SpeakerLines::number(contextHere(), voiceID);
}

std::int64_t LibraryNaming::turnCount(const std::vector<base::UUID>& voices) const {
  return SpeakerLines::turnCount(model_.lines().shownLines(), voices);
}

void LibraryNaming::selectSpeaker(const std::optional<base::UUID>& voiceID) { selectedVoice.set(voiceID); }

// Joins the record's links with the people in the store, giving one entry per person however many
// links there are. Links to a person not in the store are skipped.
std::vector<RecordPerson> LibraryNaming::readPeople(const base::UUID& recordID) {
  if (!model_.app().hasRecordStore()) return {};
  std::map<base::UUID, PersonRow> rows;
  for (auto& row : model_.app().people()) rows.emplace(row.id, std::move(row));
  std::vector<RecordPerson> people;
  std::map<base::UUID, std::size_t> placeOf;
  for (const auto& link : model_.app().links(recordID)) {
    auto row = rows.find(link.personID);
    if (row == rows.end()) continue;
    // placeOf remembers where each person stands in the list. A second link finds the earlier
    // place and adds only its role, so someone linked both as attendee and as speaker ends with
    // both flags set.
    auto [place, added] = placeOf.emplace(link.personID, people.size());
    if (added) people.push_back({row->second.id, row->second.name, row->second.isUser, false, false});
    // The reference is taken after push_back, which may move the list's elements.
    RecordPerson& person = people[place->second];
    if (link.role == RecordPersonLink::Role::attendee)
      person.onAttendeeList = true;
    else
      person.spoke = true;
  }
  StandardCollation collation(model_.app().collationLocale());
  // The user comes first and the others follow by name in the library's collation. The sort is
  // stable, so people with equal names keep the order of their links.
  std::stable_sort(people.begin(), people.end(), [&](const RecordPerson& a, const RecordPerson& b) {
    if (a.isUser != b.isUser) return a.isUser;
    return collation.less(a.name, b.name);
  });
  return people;
}

}  // namespace tallowmere
