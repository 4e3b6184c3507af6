/*
 * Writes two sample recordings to disk for tests and reads back the names in them. The constructor
 * saves details and a transcript for each record through the same stores the program uses, with
 * both sharing the details' id. The readers open the files again on each call instead of
 * remembering what was written, so a test sees changes made since. Nothing here hands the records
 * to a RecordStore; personNamed only looks through the one it is given.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/App/AppModel.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {

// Two finished records in the program's own recordings folder, as a scan finds them. Each has
// a named transcript whose one voice is "Ann", and the attendees "Ann" and "Bob".
struct RecordingsWithPeople {
  explicit RecordingsWithPeople(const AppModel& app) {
    for (int n = 1; n <= 2; ++n) {
      const auto folder = app.environment().recordingsFolder() / ("2026-03-0" + std::to_string(n) + " 100000");
      std::filesystem::create_directories(folder);
      // Record 1 gets hour 490,001 of the system clock and record 2 hour 490,002, so their times
      // differ by one hour. The date in the folder name is not derived from this.
      const auto at =
          marlowgate::Timestamp::at(std::chrono::system_clock::time_point(std::chrono::hours(490'000 + n)), 0).value();
      RecordingDetails details;
      details.id = base::UUID::random();
      details.createdAt = details.updatedAt = details.startedAt = at;
      details.state = RecordingDetails::State::finished;
      details.endReason = RecordingDetails::EndReason::finished;
      details.length = marlowgate::Seconds(60);
      details.title = "Meeting " + std::to_string(n);
      // Ids are fresh in each record, so the two Anns have nothing but the name in common.
      details.attendees = {{base::UUID::random(), at, at, std::nullopt, "Ann"},
                           {base::UUID::random(), at, at, std::nullopt, "Bob"}};
      EXPECT_TRUE(DetailsStore::write(details, folder, app.environment().identifiers.userID));
      Transcript transcript;
      transcript.id = base::UUID::random();
      transcript.createdAt = transcript.updatedAt = at;
      transcript.recordingID = details.id;
      transcript.resultID = base::UUID::random();
      transcript.run.startedAt = at;
      transcript.run.completedAt = at;
      // This id ties the name "Ann" to the voice, so both entries below must carry it.
      const auto voice = base::UUID::random();
      transcript.voices = {{voice, 1, false, {}, marlowgate::Seconds(10)}};
      transcript.names = {{base::UUID::random(), at, at, std::nullopt, voice, "Ann", false, std::nullopt}};
      EXPECT_TRUE(app.transcriptStore().write(transcript, folder, app.environment().identifiers.userID));
      folders.push_back(folder);
      records.push_back(details.id);
    }
  }

  // The live attendees of record n (1 or 2), and the names its voices are given.
  std::vector<std::string> attendees(int n) const {
    std::vector<std::string> names;
    // A failed read gives an empty list, just like a record without attendees. n must be 1 or 2,
    // as the index is not checked.
    if (auto details = DetailsStore::read(folders[n - 1]))
      for (const auto& a : details->attendees)
        if (!a.deletedAt) names.push_back(a.name);
    return names;
  }
  std::vector<std::string> voiceNames(const AppModel& app, int n) const {
    std::vector<std::string> names;
    if (auto transcript = app.transcriptStore().read(folders[n - 1]))
      for (const auto& choice : transcript->names)
        if (choice.isLive()) names.push_back(choice.name);
    return names;
  }

  // Filled in step with records: index n - 1 is record n in both.
  std::vector<std::filesystem::path> folders;
  std::vector<base::UUID> records;
};

// The store's live person of that name, if any.
inline std::optional<PersonRow> personNamed(RecordStore& store, const std::string& name) {
  for (const auto& person : store.people())
    if (person.name == name) return person;
  return std::nullopt;
}

}  // namespace tallowmere::testing
