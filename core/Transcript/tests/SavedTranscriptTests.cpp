/*
 * Tests the saved transcript record and its file, transcript.json, in a record folder. The reading
 * tests assemble JSON by hand, since the current writer cannot produce older versions or broken
 * documents, and check which are accepted whole, accepted without a bad field, or refused. A round
 * trip covers writing and removing. The last test covers the choices made for voices, which are
 * kept as a list of entries: replaced entries are marked as deleted, and the present choice is
 * worked out from those still live.
 */
#include <gtest/gtest.h>

#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using Choice = SavedTranscript::Choice;

const std::string voiceA = "AAAAAAAA-0000-4000-8000-000000000001";

// Builds a document around the given parts. The text in extra sits between two members, so it must
// end with its own comma, while names is the inside of an array, with its entries already joined
// by commas.
std::string savedDocument(int version, const std::string& names, const std::string& extra = "") {
  return R"({"formatVersion": )" + std::to_string(version) + R"(, "kind": "saved-transcript",
    "userID": "6F0D7C4B-3B7E-4C1A-9F1E-2C3D4E5F6A7B", "id": "11111111-2222-3333-4444-555555555555",
    "createdAt": "2026-03-07T09:05:00.000+01:00", "updatedAt": "2026-03-07T09:06:00.000+01:00",
    "recordingID": "22222222-2222-3333-4444-555555555555", "resultID": "33333333-2222-3333-4444-555555555555",
    "state": "saved", )" +
         extra + R"( "names": [)" + names + "]}";
}

// Here extra comes after the last member, so it must begin with a comma, the opposite of
// savedDocument. The text is inserted unescaped and must not contain quotes or backslashes.
std::string name(const std::string& text, const std::string& extra = "") {
  return R"({"id": ")" + base::UUID::random().text() + R"(", "createdAt": "2026-03-07T09:05:00.000+01:00",
    "updatedAt": "2026-03-07T09:05:00.000+01:00", "voiceID": ")" +
         voiceA + R"(", "name": ")" + text + "\"" + extra + "}";
}

TEST(SavedTranscriptFile, ReadsWhatTheFolderHoldsOrNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    bool read;
    std::vector<bool> notParticipant;
  };
  // The flag depends on the version. In version 1 it is ignored and reads as false even when set.
  // In version 2 it is required, and one entry without it makes the whole document unreadable.
  // Version 3 is refused although its entry is complete.
  const Case cases[] = {
      {"no file", std::nullopt, false, {}},
      {"version 1 without the flag", savedDocument(1, name("Ann") + "," + name("")), true, {false, false}},
      {"version 1 with the flag set", savedDocument(1, name("", R"(, "notParticipant": true)")), true, {false}},
      {"version 2", savedDocument(2, name("", R"(, "notParticipant": true)")), true, {true}},
      {"version 2 without the flag", savedDocument(2, name("Ann")), false, {}},
      {"version 3", savedDocument(3, name("Ann", R"(, "notParticipant": false)")), false, {}},
      {"unknown state",
       [] {
         auto text = savedDocument(2, "");
         // The search includes both quotes, so it finds the state and not the start of
         // "saved-transcript" in the kind. The 7 is the length of the word with its quotes.
         text.replace(text.find("\"saved\""), 7, "\"kept\"");
         return text;
       }(),
       false,
       {}},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    if (c.file) folder.write("transcript.json", *c.file);
    const auto read = SavedTranscriptFile::read(folder.path());
    ASSERT_EQ(read.has_value(), c.read) << c.name;
    if (!read) continue;
    std::vector<bool> flags;
    for (const auto& entry : read->names) flags.push_back(entry.notParticipant);
    EXPECT_EQ(flags, c.notParticipant) << c.name;
  }
}

TEST(SavedTranscriptFile, AFileNameIsTakenOnlyAsOnePlainName) {
  struct Case {
    const char* field;
    std::optional<std::string> fileName;
  };
  // A name that contains a path is dropped, but the document is still read. The transcript is not
  // lost because of one bad field.
  const Case cases[] = {
      {R"("fileName": "2026-03-07 Weekly.md",)", "2026-03-07 Weekly.md"},
      {R"("fileName": "../../.bashrc",)", std::nullopt},
      {R"("fileName": "notes/a.md",)", std::nullopt},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    folder.write("transcript.json", savedDocument(2, "", c.field));
    const auto read = SavedTranscriptFile::read(folder.path());
    ASSERT_TRUE(read) << c.field;
    EXPECT_EQ(read->fileName, c.fileName) << c.field;
  }
}

TEST(SavedTranscriptFile, WritesReadsBackAndRemoves) {
  TemporaryFolder folder;
  SavedTranscript s;
  s.id = base::UUID::random();
  s.state = SavedTranscript::State::waitingToSave;
  // The bookmark is arbitrary bytes, here ending in two control characters. JSON cannot hold them
  // raw, so the file has them as the base64 text checked below.
  s.folderBookmark = base::bytesOf("opaque\x01\x02");
  s.fileName = "copy.md";
  s.choose(Choice::name("Ann"), base::UUID::random(), moment(5));
  ASSERT_TRUE(SavedTranscriptFile::write(s, folder.path(), base::UUID::random()));
  EXPECT_EQ(SavedTranscriptFile::read(folder.path()), s);
  EXPECT_NE(folder.read("transcript.json").find("\"b3BhcXVlAQI=\""), std::string::npos);
  SavedTranscriptFile::remove(folder.path());
  EXPECT_FALSE(SavedTranscriptFile::read(folder.path()));
  SavedTranscriptFile::remove(folder.path());  // nothing there: ignored
  EXPECT_EQ(SavedTranscript::fieldPaths().size(), 17u);
  // The list has 17 paths, so index 16 is the last one. A path added at the end, or anywhere
  // before it, changes these two checks.
  EXPECT_EQ(SavedTranscript::fieldPaths()[16], "names[].notParticipant");
}

TEST(SavedTranscript, ChoicesFollowTheLastLiveEntry) {
  SavedTranscript s;
  const auto v = base::UUID::random();
  const auto w = base::UUID::random();
  // Both entries belong to the same voice, are live and have equal times, so only their position
  // in the list can decide. The later one, "Second", wins.
  s.names.push_back({base::UUID::random(), moment(1), moment(1), std::nullopt, v, "First", false});
  s.names.push_back({base::UUID::random(), moment(1), moment(1), std::nullopt, v, "Second", false});
  s.choose(Choice::notParticipant(), w, moment(2));
  EXPECT_EQ(s.presentChoices().at(v).name, "Second");
  // The other voice is missing here although it has a choice: being marked as no participant gives
  // it no name to show.
  EXPECT_EQ(s.presentNames(), (std::map<base::UUID, std::string>{{v, "Second"}}));
  EXPECT_TRUE(s.presentChoices().at(w).notParticipant);

  // A name that is only white space counts as no name. It withdraws the choice by marking both
  // live entries of the voice as deleted, not just the one that was winning, or "First" would come
  // back.
  s.choose(Choice::name(" \n "), v, moment(3));
  EXPECT_FALSE(s.presentChoices().contains(v));
  EXPECT_EQ(s.names[0].deletedAt, moment(3));
  EXPECT_EQ(s.names[1].deletedAt, moment(3));
  EXPECT_EQ(s.updatedAt, moment(3));
  // A withdrawn voice can be named again, and the spaces around the name are trimmed.
  s.choose(Choice::name(" Cy "), v, moment(4));
  EXPECT_EQ(s.presentNames().at(v), "Cy");
}

}  // namespace
}  // namespace tallowmere
