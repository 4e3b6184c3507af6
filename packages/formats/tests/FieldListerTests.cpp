/*
 * Checks that the paths listed for a record type agree with what the writer really produces. One
 * coding function per record names its fields, and writer, reader and lister all go through it.
 * The expected list is first spelled out by hand, then compared with paths collected from a
 * written value, which is finally read back.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace {

using marlowgate::Codec;
using marlowgate::JSONValue;

struct ListedDevice {
  std::string name;
  std::int64_t channels = 0;
  bool operator==(const ListedDevice&) const = default;
};

// Its members cover the shapes a path can take: plain value, list of records, optional record,
// list of values, map, list through a codec, and field with a fallback.
struct ListedTrack {
  std::string kind;
  std::vector<ListedDevice> devices;
  std::optional<ListedDevice> spare;
  std::vector<std::string> sources;
  std::map<std::string, std::int64_t> counts;
  std::vector<std::string> coded;  // through a codec: values, whatever the list holds
  std::int64_t version = 0;        // read with a fallback
  bool operator==(const ListedTrack&) const = default;
};

// Passes text through unchanged in both directions; a value that is not a string gives nothing.
const Codec<std::string> listedUpperCodec{
    [](const JSONValue& value) -> std::optional<std::string> {
      return value.string() ? std::optional<std::string>(*value.string()) : std::nullopt;
    },
    [](const std::string& text) -> std::optional<JSONValue> { return JSONValue(text); },
};

// `Record` is a template parameter so that it can be deduced as const or not, letting the same
// function serve coders that fill the record and coders that just look at it.
template <typename Coder, typename Record>
void codeListedDevice(Coder& coder, Record& record) {
  coder.field("name", record.name);
  coder.field("channels", record.channels);
}

template <typename Coder, typename Record>
void codeListedTrack(Coder& coder, Record& record) {
  coder.field("kind", record.kind);
  coder.field("devices", record.devices);
  coder.field("spare", record.spare);
  coder.field("sources", record.sources);
  coder.field("counts", record.counts);
  coder.field("coded", record.coded, listedUpperCodec);
  coder.fieldOr("version", record.version, 1);
}

MARLOWGATE_CODED_BY(ListedDevice, codeListedDevice)
MARLOWGATE_CODED_BY(ListedTrack, codeListedTrack)

// The paths a written value holds: each member's key, "[]" into a list, "." into an object.
void listedWrittenPaths(const JSONValue& value, const std::string& at, std::set<std::string>& into) {
  // Recurses until it meets a plain value: "devices", then "devices[]", then "devices[].name". An
  // empty list or object adds no path at all.
  if (auto* object = value.object()) {
    for (const auto& [key, member] : *object) listedWrittenPaths(member, at.empty() ? key : at + "." + key, into);
  } else if (auto* array = value.array()) {
    for (const auto& element : *array) listedWrittenPaths(element, at + "[]", into);
  } else {
    // A set, so the two devices of the test below yield "devices[].name" once.
    into.insert(at);
  }
}

TEST(FieldLister, NamesEachMemberOfTheListInItsOrderWithNestingListsAndMaps) {
  EXPECT_EQ(marlowgate::listedPaths<ListedTrack>(),
            (std::vector<std::string>{"kind", "devices[].name", "devices[].channels", "spare.name", "spare.channels",
                                      "sources[]", "counts.*", "coded[]", "version"}));
  EXPECT_EQ(marlowgate::listedPaths<ListedDevice>(), (std::vector<std::string>{"name", "channels"}));
  static_assert(marlowgate::ListedRecord<ListedTrack>);
  static_assert(!marlowgate::ListedRecord<std::string>);
}

TEST(FieldLister, TheListedPathsAreThePathsTheWriterWritesAndTheReaderReadsBack) {
  // Every list and the map hold an element and `spare` is set, since an empty one would leave its
  // paths out of `written`. The version is 2, not the fallback 1, so losing it on the way would be
  // noticed.
  const ListedTrack track{
      "audio", {{"left", 1}, {"right", 2}}, ListedDevice{"spare", 1}, {"microphone"}, {{"a", 1}}, {"x"}, 2};
  auto json = marlowgate::toJSON(track);
  ASSERT_TRUE(json);
  std::set<std::string> written;
  listedWrittenPaths(*json, "", written);
  // A map's members are written under their own keys; the list names them as "*".
  written.erase("counts.a");
  written.insert("counts.*");
  auto listed = marlowgate::listedPaths<ListedTrack>();
  // Compared as sets, so order plays no part here; the test above checks it.
  EXPECT_EQ(written, std::set<std::string>(listed.begin(), listed.end()));
  EXPECT_EQ(marlowgate::fromJSON<ListedTrack>(*json), track);
}

}  // namespace
