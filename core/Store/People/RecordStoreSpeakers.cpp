/*
 * Brings the people links of one record into line with its details and transcript. syncLinks
 * drives the work: attendee links first, then a map from voice to person, built from the
 * transcript's choices or from older saved names, which applySpeakerLinks compares with the live
 * rows. The user's own link and the mark for a stale user name come last, since they depend on
 * what the transcription found. Everything runs on the caller's connection, and a failure returns
 * at once, leaving earlier changes for the caller's transaction to settle.
 */
#include "core/Store/People/RecordStoreSpeakers.hpp"

#include "core/Store/Folders/StateDocuments.hpp"

#include <algorithm>
#include <set>

#include "base/Expected.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Store/People/RecordStorePeople.hpp"
#include "core/Store/People/RecordStoreUserName.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

using Role = RecordPersonLink::Role;

namespace {

// An empty optional means there is no live user row, which syncLinks answers by making one; a
// failed read must stay an error, or a second user could be made.
SQLResult<std::optional<PersonRow>> liveUser(SQLiteConnection& db) {
  auto users = RecordRows::readPeople(db, SQLCondition("isUser = 1 AND deletedAt IS NULL"));
  if (!users) return std::unexpected(users.error());
  if (users->rows.empty()) return std::optional<PersonRow>();
  return std::optional<PersonRow>(users->rows.front());
}

bool hasUserVoice(const std::vector<TranscriptionResult::Voice>& voices) {
  return std::ranges::any_of(voices, [](const auto& v) { return v.isUser; });
}

}  // namespace

SQLResult<void> RecordStoreSpeakers::syncSpeakerLinks(SQLiteConnection& db, const base::UUID& recordID,
                                                      const Transcript& transcript,
                                                      const marlowgate::Timestamp& at) const {
  // Voices that own at least one turn. A name given to a voice without turns is skipped below, so
  // it neither links nor creates a person.
  std::set<base::UUID> spoken;
  for (const auto& turn : transcript.turns) spoken.insert(turn.voiceID);
  const RecordStorePeople people{deviceID, appearances};
  std::map<base::UUID, base::UUID> wanted;
  for (const auto& [voiceID, entry] : transcript.presentChoices()) {
    if (entry.notParticipant || entry.name.empty() || !spoken.contains(voiceID)) continue;
    // The chosen id comes before the name, so a person renamed since the choice was made is still
    // found and no new person is made under the old name.
    if (entry.personID) {
      auto named =
          RecordRows::readPeople(db, SQLCondition("id = ? AND deletedAt IS NULL"), {stored::id(*entry.personID)});
      if (!named) return std::unexpected(named.error());
      if (!named->rows.empty()) {
        wanted[voiceID] = named->rows.front().id;
        continue;
      }
      // The person was deleted or merged away since: the name decides.
    }
    auto person = people.findOrMakePerson(db, entry.name, at);
    if (!person) return std::unexpected(person.error());
    // No person may come back even without a failure; the voice then stays out of the map, and any
    // speaker link it had is tombstoned.
    if (*person) wanted[voiceID] = (*person)->id;
  }
  return applySpeakerLinks(db, recordID, wanted, at);
}

SQLResult<void> RecordStoreSpeakers::applySpeakerLinks(SQLiteConnection& db, const base::UUID& recordID,
                                                       const std::map<base::UUID, base::UUID>& wantedLinks,
                                                       const marlowgate::Timestamp& at) const {
  auto current = RecordRows::readLinks(db, SQLCondition("recordID = ? AND role = 'speaker' AND deletedAt IS NULL"),
                                       {stored::id(recordID)});
  if (!current) return std::unexpected(current.error());
  // A working copy from which satisfied pairs are struck off; what remains after the loop is what
  // has to be added.
  auto wanted = wantedLinks;
  for (const auto& l : current->rows) {
    if (l.voiceID) {
      auto entry = wanted.find(*l.voiceID);
      // Voice and person must both match. If voice V is linked to A but B is wanted, A's link is
      // tombstoned and V stays in the map, so the last loop links it to B. A speaker link without
      // a voice never matches and is tombstoned.
      if (entry != wanted.end() && entry->second == l.personID) {
        wanted.erase(entry);  // a second link of the voice and person goes below
        continue;
      }
    }
    RETURN_IF_FAILED(db.run("UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                            {stored::moment(at), stored::moment(at), stored::id(deviceID), stored::id(l.id)}));
  }
  const RecordStorePeople people{deviceID, appearances};
  for (const auto& [voiceID, personID] : wanted)
    RETURN_IF_FAILED(people.link(db, recordID, personID, Role::speaker, std::nullopt, voiceID, at));
  return {};
}

SQLResult<void> RecordStoreSpeakers::syncLinks(SQLiteConnection& db, const RecordRow& row,
                                               const RecordingDetails& details,
                                               const std::optional<TranscriptionState>& state,
                                               const std::optional<SavedTranscript>& old, std::string_view userName,
                                               const marlowgate::Timestamp& at) const {
  const RecordStorePeople people{deviceID, appearances};
  RETURN_IF_FAILED(people.syncAttendeeLinks(db, row.id, details, at));

  const Transcript* transcript = state ? StateDocuments::transcriptIn(*state) : nullptr;
  const TranscriptionResult* result = state ? StateDocuments::resultIn(*state) : nullptr;
  if (transcript) {
    // This runs even when no voice is named, and the empty map then clears the old speaker links.
    // If there is neither a transcript nor a complete result with older names, the speaker links
    // are left as they are.
    RETURN_IF_FAILED(syncSpeakerLinks(db, row.id, *transcript, at));
  } else if (old && result && result->state == TranscriptionResult::State::complete) {
    // Names chosen before the record had a named transcript; a voice needs no turn here.
    std::map<base::UUID, base::UUID> wanted;
    for (const auto& [voiceID, name] : old->presentNames()) {
      auto person = people.findOrMakePerson(db, name, at);
      if (!person) return std::unexpected(person.error());
      if (*person) wanted[voiceID] = (*person)->id;
    }
    RETURN_IF_FAILED(applySpeakerLinks(db, row.id, wanted, at));
  }

  // Reads the mark before writing it, so that repeated syncs of a record already marked do not
  // keep moving its updatedAt.
  auto markOnce = [&]() -> SQLResult<void> {
    auto stale = RecordStoreUserName::isStale(db, row.id);
    if (!stale) return std::unexpected(stale.error());
    if (*stale) return {};
    return RecordStoreUserName::markStale(db, row.id, deviceID, at);
  };

  if (result && hasUserVoice(result->voices)) {
    const auto cleaned = Attendees::clean(userName);
    auto user = liveUser(db);
    if (!user) return std::unexpected(user.error());
    if (!*user) {
      // Made even for a name of whitespace: the user's own link must have someone to point at.
      auto made = people.makePerson(db, cleaned, Attendees::key(cleaned), at, true);
      if (!made) return std::unexpected(made.error());
      *user = std::move(*made);
    }
    RETURN_IF_FAILED(people.link(db, row.id, (*user)->id, Role::user, std::nullopt, std::nullopt, at));
    // The mark needs a name to write and a transcript to write it in. Received records are left
    // out here because they have their own test below, which asks for no user name.
    if (!details.received && !cleaned.empty() && transcript && transcript->userVoiceLacksEntry())
      RETURN_IF_FAILED(markOnce());
  }

  // A received transcript still marks the sender's voice as the user's until it is rewritten.
  if (details.received && state && std::holds_alternative<TranscriptionState::Received>(state->value) &&
      std::ranges::any_of(transcript->voices, [](const auto& v) { return v.isUser; }))
    RETURN_IF_FAILED(markOnce());
  return {};
}

}  // namespace tallowmere
