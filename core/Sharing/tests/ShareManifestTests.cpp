// The share manifest as a versioned document.

#include <gtest/gtest.h>

#include <string>

#include "core/Sharing/ShareManifest.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

// A manifest with all its fields set and one part of each kind, so that a field lost in writing or
// reading shows up when the records are compared.
ShareManifest sampleManifest() {
  ShareManifest manifest;
  manifest.shareID = shareID;
  manifest.shareKind = ShareKind::standing;
  manifest.sender = {accountA, "BNrQtlOUIhz5", "Ada"};
  manifest.record = senderRecord;
  manifest.asksOngoing = true;
  // The quarter second and the offset of one hour must both survive, as the written text is
  // checked for them.
  manifest.createdAt = *marlowgate::Timestamp::fromText("2026-03-01T10:30:00.250+01:00");
  manifest.parts = {
      {"details", ShareManifest::Part::Kind::details, 812, "recording-details", 9},
      {"transcript", ShareManifest::Part::Kind::transcript, 4000, "transcript", 4},
      {"image/0f8fad5b-d9cb-469f-a165-70867728950e", ShareManifest::Part::Kind::image, 50032, "image", 1}};
  return manifest;
}

// The envelope's user is accountB, while the sender inside is accountA, so mixing the two up would
// be noticed.
std::string encodedManifest(const ShareManifest& manifest) {
  return *marlowgate::VersionedFile::encode(manifest, ShareManifest::kind(), accountB);
}

// Replaces the first place where the text occurs. A text that is not found fails the test, since
// an unchanged document would otherwise pass for an edited one.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ShareManifest, ReadsBackWhatWasWrittenWithItsEnvelope) {
  auto manifest = sampleManifest();
  auto text = encodedManifest(manifest);
  // These searches, like the replacements further down, rely on the encoder putting one space
  // after the colon.
  EXPECT_NE(text.find(R"("kind": "share-manifest")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("shareID": "7D444840-9DC0-11D1-B245-5FFDCE74FAD2")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("createdAt": "2026-03-01T10:30:00.250+01:00")"), std::string::npos) << text;
  auto read = marlowgate::VersionedFile::decode(text, ShareManifest::kind());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->record, manifest);
  EXPECT_EQ(read->envelope.userID, accountB);
  // Lower-case ids, an extra key, and no parts at all read too.
  auto lowered = replaced(text, "7D444840-9DC0-11D1-B245-5FFDCE74FAD2", "7d444840-9dc0-11d1-b245-5ffdce74fad2");
  // A key that the reader does not know is passed over and leaves the record equal to the one
  // written.
  lowered = replaced(lowered, R"("record":)", R"("futureKey": 1, "record":)");
  auto again = marlowgate::VersionedFile::decode(lowered, ShareManifest::kind());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->record, manifest);
  manifest.parts.clear();
  EXPECT_EQ(marlowgate::VersionedFile::decode(encodedManifest(manifest), ShareManifest::kind())->record, manifest);
}

TEST(ShareManifest, RefusesAnythingOutsideItsForm) {
  // The unedited text is of the form that reads back in the test above, and each case changes one
  // spot in it, so a refusal comes from that spot. Names of kinds are matched with their case, and
  // a number in quotes is not taken as a number.
  const auto text = encodedManifest(sampleManifest());
  const struct {
    const char* name;
    std::string text;
  } refused[] = {
      {"a share kind in capitals", replaced(text, R"("standing")", R"("Standing")")},
      {"another share kind", replaced(text, R"("standing")", R"("ongoing")")},
      {"an unknown part kind", replaced(text, R"("kind": "image")", R"("kind": "images")")},
      {"a newer version", replaced(text, R"("formatVersion": 1)", R"("formatVersion": 2)")},
      {"another document kind", replaced(text, R"("share-manifest")", R"("transcript")")},
      {"an id that is no id", replaced(text, "7D444840-9DC0-11D1-B245-5FFDCE74FAD2", "7D444840")},
      {"a missing sender", replaced(text, R"("sender")", R"("senders")")},
      {"a size that is text", replaced(text, R"("size": 812)", R"("size": "812")")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(marlowgate::VersionedFile::decode(c.text, ShareManifest::kind()));
  }
}

TEST(ShareManifest, DocumentsEveryLeafField) {
  // The order counts, because two vectors are compared. The paths go down to the leaves: sender
  // and parts are not listed themselves, brackets mark the entries of a list, and the envelope's
  // own keys are left out. A field added to these paths must be added here at the same place.
  EXPECT_EQ(ShareManifest::fieldPaths(),
            (std::vector<std::string>{"shareID", "shareKind", "sender.accountID", "sender.publicKey", "sender.name",
                                      "record", "asksOngoing", "createdAt", "parts[].name", "parts[].kind",
                                      "parts[].size", "parts[].formatKind", "parts[].formatVersion"}));
}

}  // namespace
