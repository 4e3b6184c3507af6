/*
 * Builds a transcript's search entries and stores them for one record. The spoken lines are first
 * turned into plain entries with a speaker key, without a connection; a separate step then swaps
 * them for the record's stored ones and stamps the record. The guarded variant checks that stamp
 * before it calls the plain replacement, and the row check makes the same comparison on a row
 * already read. In both, equal times count as up to date.
 */
#include "core/Store/RecordStoreIndex.hpp"

#include <map>
#include <optional>
#include <set>

#include "core/Formats/Attendees.hpp"
#include "core/Store/StoredValues.hpp"
#include "core/Store/TurnIndexKeys.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere {

namespace {

// Who is behind the people list, looked up once per transcript.
struct Speakers {
  std::map<std::string, base::UUID> byKey;  // the first person of a key keeps it
  std::set<base::UUID> ids;
  std::optional<base::UUID> user;

  explicit Speakers(const std::vector<PersonRow>& people) {
    for (const auto& person : people) {
      byKey.emplace(person.nameKey, person.id);
      ids.insert(person.id);
      // Without a person marked as the user this stays empty, and the user's own voice is then
      // resolved through its name choice like the others.
      if (person.isUser && !user) user = person.id;
    }
  }

  std::optional<base::UUID> personFor(const Transcript::Name& choice) const {
    // An id that is not in the people list falls through to the name, which may find another
    // person under the same key.
    if (choice.personID && ids.contains(*choice.personID)) return choice.personID;
    auto found = byKey.find(Attendees::key(choice.name));
    if (found == byKey.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace

std::vector<RecordStoreIndex::Turn> RecordStoreIndex::turns(const Transcript& transcript,
                                                            const std::vector<RecordingDetails::Cut>& cuts,
                                                            double length, const std::vector<PersonRow>& people) {
  const Speakers speakers(people);
  const auto choices = transcript.presentChoices();
  const auto input = TranscriptInput::fromTranscript(transcript, "", marlowgate::Timestamp{}, "", {}, cuts, length, {});

  std::vector<Turn> entries;
  // Joined lines, as the Markdown and PDF copies show them; pauses, silences and gaps say nothing.
  for (const auto& line : TranscriptRenderer::lines(input, true, {})) {
    const auto* turn = line.turn();
    if (!turn || turn->voiceIDs.empty()) continue;
    // A joined line can hold several voices, but its first one alone decides the speaker.
    const auto& voiceID = turn->voiceIDs.front();
    const Transcript::Voice* voice = nullptr;
    for (const auto& v : transcript.voices)
      if (v.id == voiceID) voice = &v;

    std::optional<base::UUID> person;
    // The user's voice goes to the user even when a different name was chosen for it.
    if (voice && voice->isUser && speakers.user) {
      person = speakers.user;
    } else if (auto choice = choices.find(voiceID);
               choice != choices.end() && !choice->second.notParticipant && !choice->second.name.empty()) {
      person = speakers.personFor(choice->second);
    }
    // A voice numbered 3 with no person gives "voice:3"; an id not found among the transcript's
    // voices gives "voice:0".
    auto speaker = person ? person->text() : "voice:" + std::to_string(voice ? voice->number : 0);
    entries.push_back({turn->start, std::move(speaker), turn->text});
  }
  return entries;
}

SQLResult<void> RecordStoreIndex::replace(SQLiteConnection& db, const base::UUID& recordID,
                                          const std::vector<Turn>& entries,
                                          const marlowgate::Timestamp& transcriptUpdatedAt) {
  auto start = TurnIndexKeys::startOf(db, recordID);
  if (!start) return std::unexpected(start.error());
  // With no start for the record this succeeds without writing, and indexedAt keeps its old value.
  if (!*start) return {};
  const TurnIndexKeys keys;
  // If adding fails after this, the old entries are already removed; undoing that is left to the
  // caller's transaction.
  if (auto done = keys.remove(db, recordID, **start); !done) return done;
  if (auto done = keys.add(db, recordID, **start, entries); !done) return done;
  return db.run("UPDATE records SET indexedAt = ? WHERE id = ?",
                {stored::moment(transcriptUpdatedAt), stored::id(recordID)});
}

SQLResult<bool> RecordStoreIndex::replaceUnlessNewer(SQLiteConnection& db, const base::UUID& recordID,
                                                     const std::vector<Turn>& entries,
                                                     const marlowgate::Timestamp& transcriptUpdatedAt) {
  auto indexed = db.scalar("SELECT indexedAt FROM records WHERE id = ?", {stored::id(recordID)});
  if (!indexed) return std::unexpected(indexed.error());
  if (*indexed) {
    const auto indexedAt = stored::readMoment(**indexed);
    // With 5000 stored, 5000 is refused and 5001 is written; a stamp that cannot be read does not
    // block the write.
    if (indexedAt && indexedAt->millisecondsSince1970 >= transcriptUpdatedAt.millisecondsSince1970) return false;
  }
  if (auto done = replace(db, recordID, entries, transcriptUpdatedAt); !done) return std::unexpected(done.error());
  return true;
}

bool RecordStoreIndex::needsEntries(const RecordRow& row) {
  if (!row.transcriptUpdatedAt) return false;
  return !row.indexedAt || row.transcriptUpdatedAt->millisecondsSince1970 > row.indexedAt->millisecondsSince1970;
}

}  // namespace tallowmere
