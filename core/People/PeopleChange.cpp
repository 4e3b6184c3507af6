/*
 * Builds the functions that carry a rename, removal or merge into one record's documents. Each
 * result owns its people and names, takes the documents by value and gives back the edited copy,
 * so one change can be applied to many records in turn. Rename and removal share the two `each`
 * helpers; merge has its own passes, because it adds choices and may put the target on a list just
 * once. Whether the details are received is settled before any edit and narrows the matching in
 * both documents.
 */
#include "core/People/PeopleChange.hpp"

#include <set>
#include <vector>

#include "core/Formats/Attendees.hpp"
#include "core/Meeting/MeetingText.hpp"

namespace tallowmere::PeopleChanges {

namespace {

// Without details a record counts as not received, so name keys still match in its transcript.
bool isReceived(const PeopleDocuments& documents) { return documents.details && documents.details->received; }

// Applies `edit` to each of the person's choices and stamps the transcript, which is then always
// written (a transcript that names the person only by an old link still shows the act's time).
template <typename Edit>
void eachChoice(PeopleDocuments& documents, const NamedPeople& person, const Timestamp& moment, Edit edit) {
  if (!documents.transcript) return;
  const bool received = isReceived(documents);
  for (auto& choice : documents.transcript->names)
    if (person.namedBy(choice, received)) {
      edit(choice);
      choice.updatedAt = moment;
    }
  documents.transcript->updatedAt = moment;
}

// Unlike `eachChoice`, this leaves the document's own `updatedAt` alone. Details with no matching
// attendee therefore stay equal to what was read, and the caller can tell that there is nothing to
// write.
template <typename Edit>
void eachAttendee(PeopleDocuments& documents, const NamedPeople& person, const Timestamp& moment, Edit edit) {
  if (!documents.details) return;
  const bool received = isReceived(documents);
  for (auto& attendee : documents.details->attendees)
    if (person.listedAs(attendee, received)) {
      edit(attendee);
      attendee.updatedAt = moment;
    }
}

}  // namespace

PeopleChange rename(NamedPeople person, std::string newName) {
  return
      [person = std::move(person), newName = std::move(newName)](PeopleDocuments documents, const Timestamp& moment) {
        eachChoice(documents, person, moment, [&](VoiceName& choice) { choice.name = newName; });
        eachAttendee(documents, person, moment, [&](RecordingDetails::Attendee& attendee) { attendee.name = newName; });
        return documents;
      };
}

PeopleChange remove(NamedPeople person) {
  return [person = std::move(person)](PeopleDocuments documents, const Timestamp& moment) {
    // `deletedAt` and the `updatedAt` set by the helper get the same moment.
    eachChoice(documents, person, moment, [&](VoiceName& choice) { choice.deletedAt = moment; });
    eachAttendee(documents, person, moment, [&](RecordingDetails::Attendee& attendee) { attendee.deletedAt = moment; });
    return documents;
  };
}

namespace {

// Works by voice, not by choice: once a voice has a choice naming a source, all its live choices
// are withdrawn, even those naming somebody else, and a single new one takes their place. Two
// source choices on voice 1 and one on voice 2 give two new choices. Voices without a source
// choice are untouched.
void mergeChoices(Transcript& transcript, const NamedPeople& sources, bool received, const base::UUID& target,
                  const std::string& trimmedName, const Timestamp& moment) {
  // The voices are gathered before anything changes, since withdrawing a choice stops it from
  // matching and `push_back` may move the elements of `names`.
  std::vector<base::UUID> voices;
  for (const auto& choice : transcript.names)
    if (sources.namedBy(choice, received) && std::find(voices.begin(), voices.end(), choice.voiceID) == voices.end())
      voices.push_back(choice.voiceID);
  // With no voice to rename the transcript keeps its old stamp and compares equal to what was
  // read.
  if (voices.empty()) return;
  for (const auto& voice : voices) {
    for (auto& choice : transcript.names)
      if (choice.voiceID == voice && choice.isLive()) {
        choice.deletedAt = moment;
        choice.updatedAt = moment;
      }
    // A blank target name only withdraws the choices.
    if (trimmedName.empty()) continue;
    VoiceName named;
    named.id = base::UUID::random();
    named.createdAt = named.updatedAt = moment;
    named.voiceID = voice;
    named.name = trimmedName;
    // Carrying the person id lets later acts find this choice by identity, also in a received
    // record, where a name alone does not count.
    named.personID = target;
    transcript.names.push_back(std::move(named));
  }
  transcript.updatedAt = moment;
}

// With sources Bob and Rob on the list and no Ann, merging into Ann renames Bob's entry and
// withdraws Rob's; if Ann is listed already, both are withdrawn.
void mergeAttendees(RecordingDetails& details, const NamedPeople& sources, bool received, const std::string& targetKey,
                    const std::string& targetName, const Timestamp& moment) {
  bool targetListed = false;
  // An entry that belongs to a source does not count as the target's even when it bears the
  // target's name, or the list could end without the target.
  for (const auto& attendee : details.attendees)
    if (attendee.isPresent() && !sources.listedAs(attendee, received) && Attendees::key(attendee.name) == targetKey)
      targetListed = true;
  for (auto& attendee : details.attendees) {
    if (!sources.listedAs(attendee, received)) continue;
    if (targetListed) {
      attendee.deletedAt = moment;
    } else {
      attendee.name = targetName;
      targetListed = true;
    }
    attendee.updatedAt = moment;
  }
}

}  // namespace

PeopleChange merge(NamedPeople sources, base::UUID target, std::string targetName) {
  // An attendee with the target's name is the target's unless the store links it to a source.
  const std::string targetKey = Attendees::key(targetName);
  // Without this, a source sharing the target's name key would claim the target's own unlinked
  // attendee, and the merge would treat that entry as a source. The key is computed above, before
  // `targetName` is moved into the function.
  sources.keys.erase(targetKey);
  return [sources = std::move(sources), target, targetName = std::move(targetName), targetKey](
             PeopleDocuments documents, const Timestamp& moment) {
    const bool received = isReceived(documents);
    if (documents.transcript)
      mergeChoices(*documents.transcript, sources, received, target, MeetingText::trimmed(targetName), moment);
    if (documents.details) mergeAttendees(*documents.details, sources, received, targetKey, targetName, moment);
    return documents;
  };
}

}  // namespace tallowmere::PeopleChanges
