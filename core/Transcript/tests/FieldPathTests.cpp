/*
 * Checks that the field paths a record type documents are the same as the members its encoder
 * writes. Each record is filled so that its optional members and lists have a value, encoded as a
 * versioned file, parsed back as JSON and walked into a set of dotted paths. That set must equal
 * fieldPaths(), so an undocumented member fails the test just as a documented one that is not
 * written does. A field added to a record therefore needs both a documented path and a value in
 * the test here.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;

// The member paths of a written document, in the form the documented paths use.
void collect(const marlowgate::JSONValue& value, const std::string& prefix, std::set<std::string>& paths) {
  if (const auto* object = value.object()) {
    for (const auto& [key, member] : *object) {
      // The three header members are skipped at the top level only, where the prefix is empty. A
      // nested member with one of these names is still collected.
      if (prefix.empty() && (key == "formatVersion" || key == "kind" || key == "userID")) continue;
      const auto path = prefix.empty() ? key : prefix + "." + key;
      if (const auto* array = member.array()) {
        for (const auto& element : *array) {
          // Elements share one path whatever their position: {"names": [{"id": 1}, {"id": 2}]}
          // gives just "names[].id". An empty array adds no path at all, which is why the test
          // puts an element into each list.
          if (element.object())
            collect(element, path + "[]", paths);
          else
            paths.insert(path + "[]");
        }
      } else if (member.object()) {
        // The object's own path is not inserted, only those of its members, so an empty object
        // leaves no trace.
        collect(member, path, paths);
      } else {
        paths.insert(path);
      }
    }
  }
}

template <typename Record>
std::set<std::string> writtenPaths(const Record& record, const marlowgate::FileKind<Record>& kind) {
  auto bytes = marlowgate::VersionedFile::encode(record, kind, base::UUID::random());
  EXPECT_TRUE(bytes);
  // After a failed encode the walk runs on an empty object, so the test reports a difference
  // instead of reading a missing value.
  auto json = marlowgate::JSONValue::parse(bytes ? *bytes : "{}");
  std::set<std::string> paths;
  collect(*json, "", paths);
  return paths;
}

template <typename Record>
void expectDocumented(const Record& filled, const marlowgate::FileKind<Record>& kind) {
  // The comparison is between sets, so neither the order of the documented paths nor a path listed
  // twice makes a difference.
  const auto& documented = Record::fieldPaths();
  EXPECT_EQ(writtenPaths(filled, kind), std::set<std::string>(documented.begin(), documented.end())) << kind.name;
}

TEST(DocumentedFields, EveryWrittenMemberOfAFullyFilledDocumentIsDocumentedAndNoOther) {
  const auto at = moment(1'700'000'000);
  auto v = voice(RecordingSource::microphone, {{0, "A"}}, 1);
  v.clip = "voice.m4a";
  auto p = part(0, 0, 600, Result::PartState::done, {segment(1, 2, "hi")});
  p.segments[0].echo = true;
  p.sentAt = p.receivedAt = p.uploadEndedAt = at;
  p.requestBytes = 1000;
  p.waitSeconds = Seconds(1);
  auto r = result({track(RecordingSource::microphone, {p})}, {v});
  r.completedAt = at;
  r.failure = Result::Failure{"transcription.failed", 2};
  r.references.push_back({RecordingSource::microphone, v.id, "voice-1"});
  r.mergedFrom = 2;
  expectDocumented(r, FileKinds::transcriptionResult());

  Transcript t;
  t.heldAt = at;
  t.run.completedAt = at;
  t.voices.push_back({v.id, 1, false, Result::Place::inTheRoom, Seconds(1)});
  t.names.push_back({base::UUID::random(), at, at, at, v.id, "Ann", false, base::UUID::random()});
  t.turns.push_back({v.id, Seconds(1), Seconds(2), "hi"});
  t.gaps.push_back({Seconds(3), Seconds(4), RecordingSource::system});
  expectDocumented(t, FileKinds::transcript());

  SavedTranscript s;
  s.heldAt = s.savedAt = at;
  s.fileName = "copy.md";
  s.folderBookmark = base::bytesOf("bookmark");
  s.names.push_back({base::UUID::random(), at, at, at, v.id, "Ann", false});
  expectDocumented(s, FileKinds::savedTranscript());
}

}  // namespace
}  // namespace tallowmere
