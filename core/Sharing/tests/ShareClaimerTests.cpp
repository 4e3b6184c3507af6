// Opening the downloaded parts of a share and rewriting them as a record of this library.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Sharing/ShareCipher.hpp"
#include "core/Sharing/ShareClaimer.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/ShareReceiver.hpp"
#include "core/Sharing/tests/ShareRecordFolder.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

// The id after the slash must be that of the matching image in the details, since it is how an
// opened part is tied to its image.
const std::string claimedImageOne = "image/1a000000-0000-4000-8000-000000000001";
const std::string claimedImageTwo = "image/1a000000-0000-4000-8000-000000000002";

// Every seal and open here uses this key by default; the wrong-key case starts the same byte
// helper from 1 instead.
ShareKey claimerKey() { return *ShareKey::fromBytes(countingBytes(0, 32)); }

// The result of encode is taken unchecked, so pass only records that encode.
std::string claimerText(const auto& record, const auto& kind) {
  return *marlowgate::VersionedFile::encode(record, kind, detailsUser);
}

// A share sealed by hand: each listed part's plaintext, the manifest's sizes filled in from the
// seals, `extra` sealed beside them without a manifest entry.
struct HandSealedShare {
  // Serves as a template: its own parts list stays empty and is filled only in the copy that seal
  // makes.
  ShareManifest manifest;
  std::vector<std::pair<ShareManifest::Part, std::string>> listed;
  std::map<std::string, std::string> extra;

  // Leaves the struct unchanged, so a test can alter a field and seal again. Sizes and seals are
  // then made afresh and agree with each other, which leaves the altered field as the only thing
  // wrong.
  ShareClaimer::Parts seal(const ShareKey& key = claimerKey()) const {
    ShareClaimer::Parts parts;
    auto copy = manifest;
    for (auto [part, plaintext] : listed) {
      auto sealed = *ShareCipher::seal(base::bytesOf(plaintext), shareID, part.name, key, AESGCM::randomNonce());
      // The listed size is that of the sealed bytes, not of the plaintext, so it is known only
      // once the part is sealed.
      part.size = static_cast<std::int64_t>(sealed.size());
      copy.parts.push_back(part);
      // When a name is listed twice the later bytes replace the earlier ones here, while the
      // manifest keeps both entries.
      parts[part.name] = std::move(sealed);
    }
    for (const auto& [name, plaintext] : extra)
      parts[name] = *ShareCipher::seal(base::bytesOf(plaintext), shareID, name, key, AESGCM::randomNonce());
    // Comes last because the manifest has to carry the sizes of the parts sealed above. It is
    // found by its fixed name and does not list itself.
    parts["manifest"] =
        *ShareCipher::seal(base::bytesOf(*marlowgate::VersionedFile::encode(copy, ShareManifest::kind(), accountA)),
                           shareID, "manifest", key, AESGCM::randomNonce());
    return parts;
  }
};

// Names three images where the share below brings only two, so receiving must cope with one that
// never came.
RecordingDetails claimerDetails() {
  auto details = fullDetails();
  details.images = {shareImage(1, "one.png"), shareImage(2, "two"), shareImage(3, "three.jpeg")};
  return details;
}

HandSealedShare claimerShare() {
  HandSealedShare share;
  // The spaces around the sender's name are deliberate: the tests below follow where they are kept
  // and where they are trimmed.
  share.manifest = {shareID, ShareKind::standing, {accountA, "BPUBLIC", " Ada "}, senderRecord, true, moment(40), {}};
  share.listed = {
      {{"details", ShareManifest::Part::Kind::details, 0, "recording-details", 9},
       claimerText(claimerDetails(), FileKinds::recordingDetails())},
      {{"transcript", ShareManifest::Part::Kind::transcript, 0, "transcript", 4},
       claimerText(sharedTranscript(true), FileKinds::transcript())},
      {{claimedImageOne, ShareManifest::Part::Kind::image, 0, "image", 1}, "first image"},
      {{claimedImageTwo, ShareManifest::Part::Kind::image, 0, "image", 1}, "other image"},
  };
  // Part of every share built here, so each successful open also shows that an unlisted part does
  // no harm.
  share.extra = {{"receipt", "a claimer's receipt"}};
  return share;
}

TEST(ShareClaimer, OpensWhatTheManifestListsAndIgnoresTheRest) {
  auto share = claimerShare();
  // A listed image whose name holds no id is passed over: it still counts among the manifest's
  // five parts but gives no image. A name without the image prefix, by contrast, refuses the whole
  // share, as the cases below show.
  share.listed.push_back({{"image/not-an-id", ShareManifest::Part::Kind::image, 0, "image", 1}, "skipped"});
  auto opened = ShareClaimer::open(share.seal(), shareID, claimerKey());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->manifest.sender.name, " Ada ");
  EXPECT_EQ(opened->manifest.parts.size(), 5u);
  // The documents are handed on as the exact bytes that were sealed; decoding them is left to
  // ShareReceiver.
  EXPECT_EQ(base::textOf(opened->details), share.listed[0].second);
  EXPECT_EQ(base::textOf(opened->transcript), share.listed[1].second);
  EXPECT_EQ(opened->images, (std::vector<ShareClaimer::Image>{{shareImage(1, "").id, base::bytesOf("first image")},
                                                              {shareImage(2, "").id, base::bytesOf("other image")}}));
}

TEST(ShareClaimer, EveryRefusalIsUnreadable) {
  using Change = std::function<void(HandSealedShare&, ShareClaimer::Parts&)>;
  // Seals again after the change, so only the listed kind or version is off. Capturing by value
  // matters, as the returned function outlives these parameters.
  auto listedKind = [](int index, std::string kind, std::int64_t version) -> Change {
    return [=](HandSealedShare& share, ShareClaimer::Parts& parts) {
      share.listed[index].first.formatKind = kind;
      share.listed[index].first.formatVersion = version;
      parts = share.seal();
    };
  };
  // Most rows pass every check but the one they name. The two image texts are both 11 characters
  // long, so swapping their parts keeps the listed sizes right, and only the part name bound into
  // the seal gives the swap away.
  const std::vector<std::pair<std::string, Change>> cases{
      {"no manifest", [](auto&, auto& parts) { parts.erase("manifest"); }},
      {"another share's key",
       [](auto& share, auto& parts) { parts = share.seal(*ShareKey::fromBytes(countingBytes(1, 32))); }},
      {"a manifest for another share",
       [](auto& share, auto& parts) {
         // The parts are still sealed for the expected share, so each one decrypts; only the id
         // written inside the manifest disagrees.
         share.manifest.shareID = agreementID;
         parts = share.seal();
       }},
      {"a part one byte longer than listed", [](auto&, auto& parts) { parts["details"].push_back(0); }},
      {"a listed part missing", [](auto&, auto& parts) { parts.erase(claimedImageTwo); }},
      {"a part sealed under another name",
       [](auto&, auto& parts) { std::swap(parts[claimedImageOne], parts[claimedImageTwo]); }},
      {"details of version 10", listedKind(0, "recording-details", 10)},
      {"details of version 0", listedKind(0, "recording-details", 0)},
      {"details of another kind", listedKind(0, "transcript", 4)},
      {"a transcript of version 5", listedKind(1, "transcript", 5)},
      {"an image of version 2", listedKind(2, "image", 2)},
      {"an image not named as one",
       [](auto& share, auto& parts) {
         share.listed[2].first.name = "picture";
         parts = share.seal();
       }},
      {"no transcript",
       [](auto& share, auto& parts) {
         share.listed.erase(share.listed.begin() + 1);
         parts = share.seal();
       }},
      {"a name listed twice",
       [](auto& share, auto& parts) {
         share.listed.push_back(share.listed[2]);
         // Has 11 characters like the text it replaces, so both entries list the same size and the
         // size check can't be what refuses the share.
         share.listed.back().second = "other bytes";
         parts = share.seal();
       }},
  };
  for (const auto& [name, change] : cases) {
    auto share = claimerShare();
    auto parts = share.seal();
    // Each row starts from a fresh share and its sealed parts. A change either damages the parts
    // directly or edits the share and replaces them.
    change(share, parts);
    EXPECT_EQ(ShareClaimer::open(parts, shareID, claimerKey()), std::unexpected(ShareUnreadable{})) << name;
  }
}

TEST(ShareReceiver, RewritesTheShareAsARecordOfThisLibrary) {
  auto opened = *ShareClaimer::open(claimerShare().seal(), shareID, claimerKey());
  const auto localRecord = *base::UUID::fromText("9B000000-0000-4000-8000-000000000009");
  auto received =
      ShareReceiver::make(opened, RecordingDetails::Received::How::ongoing, localRecord, moment(60), accountB);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->recordID, localRecord);
  EXPECT_EQ(received->updatedAt, moment(60));
  EXPECT_EQ(received->detailsVersion(), 9);

  // Two of the three images came: they keep their order and facts under new ids and names.
  const auto& images = received->details.images;
  // The third image named in the details had no part, so it is dropped from the details too; an
  // entry without bytes must not remain.
  ASSERT_EQ(images.size(), 2u);
  ASSERT_EQ(received->images.size(), 2u);
  EXPECT_EQ(images[0].fileName, images[0].id.text() + ".png");
  EXPECT_EQ(images[1].fileName, images[1].id.text()) << "no extension, none added";
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(images[i].id, shareImage(int(i) + 1, "").id);
    EXPECT_EQ(received->images[i], (ShareReceiver::Image{images[i].id, opened.images[i].data, moment(101 + int(i))}));
    // Puts the sender's id and file name back and compares the whole value, so a change to any
    // other fact about the image shows up.
    auto withOldIdentity = images[i];
    withOldIdentity.id = claimerDetails().images[i].id;
    withOldIdentity.fileName = claimerDetails().images[i].fileName;
    EXPECT_EQ(withOldIdentity, claimerDetails().images[i]);
  }

  // The sender's details, trimmed again whatever the sender sent, with the received facts.
  auto expected = ShareCopy::trimmed(claimerDetails(), true);
  expected.images = images;
  expected.id = localRecord;
  expected.updatedAt = moment(60);
  // The sender's name is kept here with its spaces, just as the manifest gave it, while the voice
  // in the transcript below is named with the trimmed "Ada".
  expected.received =
      RecordingDetails::Received{" Ada ", moment(40), RecordingDetails::Received::How::ongoing, shareID, accountA};
  EXPECT_EQ(received->details, expected);
  EXPECT_EQ(received->details.createdAt, fullDetails().createdAt);
  auto written = marlowgate::VersionedFile::decode(base::textOf(received->detailsData), FileKinds::recordingDetails());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->record, expected);
  EXPECT_EQ(written->foundVersion, 9);
  // The rewritten file belongs to the receiving account, not to the user the sender's file was
  // encoded for.
  EXPECT_EQ(written->envelope.userID, accountB);

  auto transcript = marlowgate::VersionedFile::decode(base::textOf(received->transcriptData), FileKinds::transcript());
  ASSERT_TRUE(transcript);
  const auto& read = transcript->record;
  ASSERT_EQ(read.names.size(), 1u) << "the sender's own voice is named after the sender";
  EXPECT_EQ(read.names[0].name, "Ada");
  EXPECT_EQ(read.names[0].voiceID, sharedTranscript(true).voices[0].id);
  EXPECT_EQ(read.names[0].createdAt, moment(60));
  // Starts from the sender's transcript and changes only what receiving may change, so any other
  // difference in the words or voices fails the comparison.
  auto words = sharedTranscript(true);
  words.recordingID = localRecord;
  words.updatedAt = moment(60);
  // The voice marked as the user's own was the sender's. Left marked, it would pass for the
  // receiver's voice in this library.
  words.voices[0].isUser = false;
  words.names = read.names;
  EXPECT_EQ(read, words);
  EXPECT_TRUE(transcript->record.userVoices().empty());
}

TEST(ShareReceiver, ACopyMadeHereOpensAndIsReceivedThere) {
  ShareRecordFolder folder;
  auto details = fullDetails();
  details.images = {shareImage(1, "one.png"), shareImage(2, "two.jpg")};
  folder.writeDetails(details);
  folder.writeTranscript(sharedTranscript(true));
  folder.writeFile("images/one.png", base::bytesOf("first image"));
  folder.writeFile("images/two.jpg", base::bytesOf("other image"));
  auto copy = ShareCopy::make(folder.row, true, ShareKind::link, {accountA, "BPUBLIC", "Ada"}, false, accountA,
                              moment(40), shareID, claimerKey());
  ASSERT_TRUE(copy);
  ShareClaimer::Parts parts;
  // The sealed manifest must be among these parts, since open refuses a share without one.
  for (const auto& part : copy->parts) parts[part.name] = part.sealed;
  auto opened = ShareClaimer::open(parts, shareID, claimerKey());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->manifest, copy->manifest);
  // The transcript travels as the text in the record's file, byte for byte, and is rewritten only
  // on receipt.
  EXPECT_EQ(base::textOf(opened->transcript), folder.transcriptText());
  auto received =
      ShareReceiver::make(*opened, RecordingDetails::Received::How::link, senderRecord, moment(60), accountB);
  ASSERT_TRUE(received);
  ASSERT_EQ(received->images.size(), 2u);
  EXPECT_EQ(received->images[1].data, base::bytesOf("other image"));
  EXPECT_EQ(received->details.title, "Planning");
  EXPECT_TRUE(received->details.tracks.empty());
}

// What follows the last dot is kept if it has one to eight ASCII letters or digits, with its case
// unchanged: "jpeg2000" has eight and stays, "jpeg20001" has nine and goes. An extension that
// fails is dropped whole, never shortened, and the image is still received.
TEST(ShareReceiver, KeepsAnImagesExtensionOnlyWhenItIsShortAndPlain) {
  struct Case {
    std::string fileName, extension;
  };
  for (const auto& c : std::vector<Case>{{"a.png", ".png"},
                                         {"archive.tar.GZ", ".GZ"},
                                         {"a.jpeg2000", ".jpeg2000"},
                                         {"a.jpeg20001", ""},
                                         {"noext", ""},
                                         {"dot.", ""},
                                         {"a.p g", ""},
                                         {"a.\xC3\xA9", ""},
                                         {".hidden", ".hidden"}}) {
    auto share = claimerShare();
    auto details = claimerDetails();
    details.images = {shareImage(1, c.fileName)};
    // Only the details change, so the second image's part is still sent. With no entry in the
    // details it is not received, which leaves one image.
    share.listed[0].second = claimerText(details, FileKinds::recordingDetails());
    auto opened = *ShareClaimer::open(share.seal(), shareID, claimerKey());
    auto received =
        ShareReceiver::make(opened, RecordingDetails::Received::How::link, senderRecord, moment(60), accountB);
    ASSERT_TRUE(received) << c.fileName;
    ASSERT_EQ(received->details.images.size(), 1u);
    const auto& image = received->details.images[0];
    EXPECT_EQ(image.fileName, image.id.text() + c.extension) << c.fileName;
  }
}

TEST(ShareReceiver, DocumentsThatDoNotDecodeAreUnreadable) {
  for (int index : {0, 1}) {
    // The documents are spoiled after opening, because open checks the kinds the manifest lists
    // but does not decode; make is the first to read the content. The text is valid JSON without a
    // record, and for the transcript its kind is wrong as well.
    auto opened = *ShareClaimer::open(claimerShare().seal(), shareID, claimerKey());
    (index == 0 ? opened.details : opened.transcript) = base::bytesOf(R"({"kind":"recording-details"})");
    EXPECT_EQ(ShareReceiver::make(opened, RecordingDetails::Received::How::link, senderRecord, moment(60), accountB),
              std::unexpected(ShareUnreadable{}))
        << index;
  }
}

}  // namespace
