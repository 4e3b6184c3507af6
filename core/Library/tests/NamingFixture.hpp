/*
 * Builds two finished recordings with matching details, rows and transcripts, so that naming can
 * be tested against real files. SetUp derives each identifier from a fixed text, which lets rows,
 * details, result and transcript refer to one another without any lookup. It creates the folders,
 * writes the files and publishes the rows last. After acting through the inherited app, a test
 * calls settle and then reads the outcome with onDisk, choiceOnDisk or eventNames.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/Formats/DetailsStore.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::library {

// One record to name, on disk: the person's own voice 1 and voices 2, 3 and 4 with a turn each
// (voice 2 twice), a working result the transcript was made from, and the attendees Ada and Bob,
// whose marks land on voices 2 and 3. A second record, with a transcript of its own, stands for
// "another record" in undo tests. The transcript is held for naming.
class NamingTest : public LibraryTest {
 protected:
  // Name-based, so the same number gives the same identifier on each call and the helpers below
  // agree without sharing state.
  static base::UUID recordID(int n) {
    return base::UUID::nameBased(base::UUID{}, "naming record " + std::to_string(n));
  }
  static base::UUID voice(int n) { return fixtures::voice(n); }
  static Timestamp at(const char* text) { return *Timestamp::fromText(text); }

  void SetUp() override {
    LibraryTest::SetUp();
    // Stored before make(), so that whatever make() builds finds the name already there.
    settingsStore->setString("Sam", "userName");
    make();
    RecordStoreSnapshot s;
    for (int n = 1; n <= 2; ++n) {
      std::filesystem::create_directories(folder(n));
      s.records.push_back(row(n));
    }
    details.id = recordID(1);
    details.title = "Weekly";
    details.startedAt = at("2025-03-04T09:05:00.000+01:00");
    details.length = Seconds(60);
    ada.id = base::UUID::nameBased(base::UUID{}, "ada");
    ada.name = "Ada";
    bob.id = base::UUID::nameBased(base::UUID{}, "bob");
    bob.name = "Bob";
    details.attendees = {ada, bob};
    // Ada's mark at 7 seconds falls in voice 2's turn from 6 to 10, Bob's at 21 in voice 3's turn
    // from 20 to 24. Moving a turn means moving its mark.
    details.marks = {mark("mark ada", ada.id, 7), mark("mark bob", bob.id, 21)};
    EXPECT_TRUE(DetailsStore::write(details, folder(1), app->env.identifiers.userID));
    // The copy keeps the attendees but loses the marks, so nothing in record 2's details ties an
    // attendee to a moment.
    RecordingDetails other = details;
    other.id = recordID(2);
    other.marks.clear();
    EXPECT_TRUE(DetailsStore::write(other, folder(2), app->env.identifiers.userID));

    result = makeResult();
    EXPECT_TRUE(ResultStore(*app->env.files.fileLocks, folder(1), app->env.identifiers.userID, {}).write(result));
    transcript.id = base::UUID::nameBased(base::UUID{}, "transcript");
    transcript.recordingID = recordID(1);
    transcript.resultID = result.id;
    transcript.heldAt = at("2025-03-04T10:00:00.000+01:00");
    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2), fixtures::voiceRecord(3),
                         fixtures::voiceRecord(4)};
    // Index 1 is voice 2; its 8 seconds are the sum of its turns, 6 to 10 and 40 to 44.
    transcript.voices[1].secondsSpoken = Seconds(8);
    transcript.turns = {fixtures::turn(1, 0, 5, "Hello."), fixtures::turn(2, 6, 10, "Hi."),
                        fixtures::turn(3, 20, 24, "Yes."), fixtures::turn(4, 30, 34, "No."),
                        fixtures::turn(2, 40, 44, "Right.")};
    EXPECT_TRUE(app->writeTranscript(transcript, folder(1)));
    // Only the recordingID differs from the first transcript. It goes straight into the app's map,
    // without writeTranscript, so a test of record 2 starts from the map and not from a file
    // written here.
    Transcript second = transcript;
    second.recordingID = recordID(2);
    app->transcripts[folder(2)] = second;
    // Published last, so that whatever answers to the new rows finds the folders and files in
    // place.
    app->publish(s);
  }

  std::filesystem::path folder(int n) const { return root / "Recordings" / ("Naming " + std::to_string(n)); }

  // Title, start and length repeat those in the details written by SetUp and have to change
  // together with them.
  RecordRow row(int n) const {
    RecordRow r;
    r.id = recordID(n);
    r.title = "Weekly";
    r.folderPath = folder(n).string();
    r.startedAt = at("2025-03-04T09:05:00.000+01:00");
    r.length = 60;
    r.state = RecordRow::State::named;
    r.detailsUpdatedAt = at("2025-03-04T10:00:00.000+01:00");
    r.transcriptUpdatedAt = at("2025-03-04T10:00:00.000+01:00");
    return r;
  }

  static RecordingDetails::Mark mark(const char* name, const base::UUID& attendee, double second) {
    RecordingDetails::Mark m;
    m.id = base::UUID::nameBased(base::UUID{}, name);
    m.attendeeID = attendee;
    m.at = Seconds(second);
    return m;
  }

  // Labels join segments to voices: "A" marks the segments at 6 and 40 seconds and is a member of
  // voice 2. Times and words repeat the transcript's turns.
  TranscriptionResult makeResult() const {
    TranscriptionResult r;
    r.id = base::UUID::nameBased(base::UUID{}, "result");
    r.recordingID = recordID(1);
    TranscriptionResult::Part part;
    part.state = TranscriptionResult::PartState::done;
    part.segments = {{Seconds(0), Seconds(5), "Hello.", "me", {}},
                     {Seconds(6), Seconds(10), "Hi.", "A", {}},
                     {Seconds(20), Seconds(24), "Yes.", "B", {}},
                     {Seconds(30), Seconds(34), "No.", "C", {}},
                     {Seconds(40), Seconds(44), "Right.", "A", {}}};
    TranscriptionResult::Track track;
    track.parts = {part};
    r.tracks = {track};
    auto voiceOf = [](int n, const char* label, bool isUser) {
      TranscriptionResult::Voice v;
      v.id = fixtures::voice(n);
      v.number = n;
      v.isUser = isUser;
      v.members = {{0, label}};
      return v;
    };
    r.voices = {voiceOf(1, "me", true), voiceOf(2, "A", false), voiceOf(3, "B", false), voiceOf(4, "C", false)};
    return r;
  }

  // Waits for the writes queued so far and the main-thread work they posted.
  void settle() {
    // The order matters: a write may post to the main queue as it ends, so draining first would
    // leave that work waiting.
    app->fileWriter.sync([] {});
    main.drain();
  }

  // A file that can't be read fails the test but still returns an empty transcript, so the caller
  // can go on. ASSERT_TRUE would not compile here, as it needs a function returning void.
  Transcript onDisk(int n = 1) const {
    auto read = marlowgate::VersionedFile::read(folder(n) / "record-transcript.json", FileKinds::transcript());
    EXPECT_TRUE(read.has_value()) << "the named transcript is on disk";
    return read ? read->record : Transcript{};
  }

  Transcript::Choice choiceOnDisk(int voiceNumber) const { return onDisk().choice(voice(voiceNumber)); }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& event : events()) names.emplace_back(event.name);
    return names;
  }

  RecordingDetails details;
  RecordingDetails::Attendee ada;
  RecordingDetails::Attendee bob;
  TranscriptionResult result;
  Transcript transcript;
};

}  // namespace tallowmere::library
