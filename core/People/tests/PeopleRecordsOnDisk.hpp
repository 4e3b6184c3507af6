/*
 * Writes three small recordings under a given root and keeps the list that points to them, so that
 * people changes can run against real files. The constructor writes straight through the stores,
 * while the two name readers load a record's file again on each call, so they show what is on disk
 * and not what a test still holds in memory. The same `files` member serves the setup, the reading
 * back and any failures a test asks for.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/People/PeopleActValues.hpp"
#include "core/People/tests/PeopleTestFiles.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {

// Three record folders, each with details and a named transcript. Record n has voice 10n named
// "Ann" and attendees "Ann" (id 20n) and "Bob" (id 30n); record 2 also lists "Cy" (id 402).
struct PeopleRecordsOnDisk {
  explicit PeopleRecordsOnDisk(const std::filesystem::path& root) {
    for (int n = 1; n <= 3; ++n) {
      auto folder = root / ("Record " + std::to_string(n));
      std::filesystem::create_directories(folder);
      RecordingDetails details;
      details.id = uuid(n);
      details.createdAt = details.updatedAt = details.startedAt = at(1000 * n);
      details.title = "Meeting " + std::to_string(n);
      details.attendees = {attendee(200 + n, "Ann"), attendee(300 + n, "Bob")};
      if (n == 2) details.attendees.push_back(attendee(402, "Cy"));
      // Going through the store and not through `files.writeDetails` leaves `files.writes` at 0
      // after the setup, so a test can count from there.
      EXPECT_TRUE(DetailsStore::write(details, folder, files.userID));
      Transcript transcript;
      transcript.id = uuid(500 + n);
      transcript.createdAt = transcript.updatedAt = at(1000 * n);
      transcript.recordingID = uuid(n);
      Transcript::Voice voice;
      voice.id = uuid(100 + n);
      voice.number = 1;
      transcript.voices = {voice};
      VoiceName name;
      name.id = uuid(600 + n);
      name.createdAt = name.updatedAt = at(1000 * n);
      name.voiceID = voice.id;
      name.name = "Ann";
      transcript.names = {name};
      EXPECT_TRUE(files.transcripts.write(transcript, folder, files.userID));
      records.push_back({uuid(n), folder, true});
    }
  }

  static RecordingDetails::Attendee attendee(int n, std::string name) {
    RecordingDetails::Attendee a;
    a.id = uuid(n);
    a.createdAt = a.updatedAt = at(10);
    a.name = std::move(name);
    return a;
  }

  // `n` runs from 1 to 3 as in the folder names, so record 2 is `records[1]`. Deleted attendees
  // stay in the result, as "Ann (gone)".
  std::vector<std::string> attendeeNames(int n) {
    std::vector<std::string> out;
    const auto details = files.readDetails(records[n - 1].folder);
    for (const auto& a : details->attendees) out.push_back(a.name + (a.deletedAt ? " (gone)" : ""));
    return out;
  }
  std::vector<std::string> voiceNames(int n) {
    std::vector<std::string> out;
    const auto transcript = files.readTranscript(records[n - 1].folder);
    for (const auto& c : transcript->names) out.push_back(c.name + (c.deletedAt ? " (gone)" : ""));
    return out;
  }

  DiskPeopleFiles files;
  std::vector<PeopleRecord> records;
};

}  // namespace tallowmere::testing
