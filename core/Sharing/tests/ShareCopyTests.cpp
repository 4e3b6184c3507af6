// Making the sealed copy of a record for one share, from a real record folder.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Sharing/ShareCipher.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/tests/ShareRecordFolder.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

// The copy's manifest must carry this sender unchanged, so the tests compare it whole. Its account
// is accountA, while the manifest's envelope is written for accountB, which keeps the two apart in
// the checks.
const ShareManifest::Sender copySender{accountA, "BPUBLICKEY", "Ada"};

// GoogleTest builds a new fixture object for each test, so a test may rewrite files, remove them
// or change the row's state without touching the next one. SetUp leaves a record that can be
// shared, and a test then changes just what it is about.
class ShareCopyMaking : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.writeDetails(fullDetails());
    folder_.writeTranscript(sharedTranscript(true));
  }
  // Everything but the images flag is fixed here: the kind of share, the sender, the wish for
  // ongoing sharing, the envelope's user, the time, the share's id and the key. Two calls over the
  // same files must therefore give equal manifests.
  std::expected<ShareCopy, ShareCopy::Failure> make(bool images) {
    return ShareCopy::make(folder_.row, images, ShareKind::link, copySender, true, accountB, moment(50), shareID, key_);
  }
  // The opened plaintext of one part of the copy.
  base::Bytes opened(const ShareCopy& copy, const std::string& name) {
    // The name serves twice, to find the part and to open it. A part sealed under another part's
    // name would be found here but would not open.
    for (const auto& part : copy.parts)
      if (part.name == name) return *ShareCipher::open(part.sealed, shareID, name, key_);
    // ADD_FAILURE marks the test as failed without leaving the function, so an empty result is
    // still needed for the caller.
    ADD_FAILURE() << "no part " << name;
    return {};
  }
  static std::vector<std::string> names(const ShareCopy& copy) {
    std::vector<std::string> out;
    for (const auto& part : copy.parts) out.push_back(part.name);
    return out;
  }
  // Turns the bare refusal into the failure type that make's error() has, so that both sides of a
  // comparison have the same type.
  static ShareCopy::Failure refused(ShareCopy::Refusal refusal) { return refusal; }

  ShareRecordFolder folder_;
  ShareKey key_ = *ShareKey::fromBytes(countingBytes(0, 32));
};

// Two things must hold together: the row's state is not transcribing or waiting, and the
// transcript on disk has a completed run. A failed or stopped row with a completed run still
// counts as final, while a named row without one does not.
TEST_F(ShareCopyMaking, IsFinalOnlyOutsideTranscribingWithACompletedRun) {
  struct Case {
    RecordRow::State state;
    bool completed;
    bool final;
  };
  for (const auto& c : std::vector<Case>{{RecordRow::State::named, true, true},
                                         {RecordRow::State::failed, true, true},
                                         {RecordRow::State::stopped, true, true},
                                         {RecordRow::State::transcribing, true, false},
                                         {RecordRow::State::waiting, true, false},
                                         {RecordRow::State::named, false, false}}) {
    // The file and the row are both rewritten on each round, since isFinal takes just the row and
    // reaches the transcript through the row's folder path.
    folder_.writeTranscript(sharedTranscript(c.completed));
    folder_.row.state = c.state;
    EXPECT_EQ(ShareCopy::isFinal(folder_.row), c.final) << base::toText(c.state) << " " << c.completed;
  }
  // With no transcript file the answer is no rather than an error, and make reports the same
  // condition as transcriptNotFinal.
  std::filesystem::remove(folder_.folder / TranscriptStore::fileName);
  folder_.row.state = RecordRow::State::named;
  EXPECT_FALSE(ShareCopy::isFinal(folder_.row));
  EXPECT_EQ(make(false).error(), refused(ShareCopy::Refusal::transcriptNotFinal));
}

TEST_F(ShareCopyMaking, WithoutImagesHoldsManifestDetailsAndTranscriptEachSealedUnderItsName) {
  const base::Bytes image(10, 0x42);
  folder_.writeFile("images/a.png", image);
  auto details = fullDetails();
  // The details name an image that exists on disk, so its absence from the copy below comes from
  // the flag and not from a missing file.
  details.images = {shareImage(1, "a.png")};
  folder_.writeDetails(details);
  auto copy = make(false);
  ASSERT_TRUE(copy);
  EXPECT_EQ(names(*copy), (std::vector<std::string>{"manifest", "details", "transcript"}));
  const auto detailsBytes = opened(*copy, "details");
  const auto transcriptBytes = opened(*copy, "transcript");
  EXPECT_EQ(base::textOf(transcriptBytes), folder_.transcriptText()) << "the transcript goes byte for byte";
  const auto manifestBytes = opened(*copy, "manifest");
  // Sealing adds 32 bytes to a part, and three parts make the 96. The size counts the manifest's
  // own part too.
  EXPECT_EQ(copy->size(),
            static_cast<std::int64_t>(manifestBytes.size() + detailsBytes.size() + transcriptBytes.size() + 96));

  auto manifest = marlowgate::VersionedFile::decode(base::textOf(manifestBytes), ShareManifest::kind());
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->record, copy->manifest);
  // The manifest's envelope names the account given to make, unlike the details, which keep the
  // user they were written with.
  EXPECT_EQ(manifest->envelope.userID, accountB);
  auto shared = marlowgate::VersionedFile::decode(base::textOf(detailsBytes), FileKinds::recordingDetails());
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->envelope.userID, detailsUser) << "the details keep their own envelope's user";
  // The trimmed details must not mention images that the copy does not hold.
  EXPECT_TRUE(shared->record.images.empty());
  const auto& chosen = FileKinds::detailsKind(shared->record);
  // The manifest lists the other parts but not itself. The sizes are sealed sizes, hence the 32 on
  // top of each plaintext, and the format version is the one chosen for the trimmed record, not
  // for the record on disk.
  EXPECT_EQ(copy->manifest.parts,
            (std::vector<ShareManifest::Part>{
                {"details", ShareManifest::Part::Kind::details, std::int64_t(detailsBytes.size() + 32),
                 "recording-details", chosen.currentVersion},
                {"transcript", ShareManifest::Part::Kind::transcript, std::int64_t(transcriptBytes.size() + 32),
                 "transcript", 4}}));
  EXPECT_EQ(shared->foundVersion, chosen.currentVersion);
  EXPECT_LT(chosen.currentVersion, 9) << "trimmed details need no version that holds a received block";
  EXPECT_EQ(copy->manifest.shareID, shareID);
  EXPECT_EQ(copy->manifest.record, recordOfFolder);
  EXPECT_EQ(copy->manifest.sender, copySender);
  EXPECT_TRUE(copy->manifest.asksOngoing);
  EXPECT_EQ(copy->manifest.createdAt, moment(50));
}

TEST_F(ShareCopyMaking, TheSharedDetailsKeepOnlyWhatARecipientNeeds) {
  auto details = fullDetails();
  details.received =
      RecordingDetails::Received{"Grace", moment(9), RecordingDetails::Received::How::link, agreementID, accountC};
  folder_.writeDetails(details);
  auto copy = make(false);
  ASSERT_TRUE(copy);
  auto shared =
      marlowgate::VersionedFile::decode(base::textOf(opened(*copy, "details")), FileKinds::recordingDetails());
  ASSERT_TRUE(shared);
  // Starting from the full details and removing fields one by one means that whatever is not named
  // below, such as the title, the times and the length, must come through unchanged. A new field
  // in the details is expected to be shared until it is removed here.
  auto expected = details;
  // The last attendee is the one with a deletion time; the one before it stays.
  expected.attendees.pop_back();
  expected.marks.clear();
  expected.cuts.clear();
  expected.tracks.clear();
  expected.sourcesAtStart.clear();
  expected.sourceSwitches.clear();
  expected.systemEvents.clear();
  expected.errors.clear();
  expected.extensions.clear();
  expected.firstSoundOffset.reset();
  expected.maximumReachedAt.reset();
  expected.maximumSeconds.reset();
  expected.transcribeRequestedAt.reset();
  expected.screen.reset();
  expected.camera.reset();
  expected.file.reset();
  expected.joins.reset();
  expected.screenshotsRead = 0;
  expected.attendeesFromScreenshots = 0;
  EXPECT_EQ(shared->record, expected);
  // The trimming called directly must agree with what went through sealing, opening and decoding.
  EXPECT_EQ(ShareCopy::trimmed(details, false), expected);
}

TEST_F(ShareCopyMaking, ImagesGoInTheirOrderUpToTheirLimitAndTheOthersVanish) {
  const base::Bytes atLimit(ShareCopy::imageLimit, 0x11);
  // One byte past the limit for a single image. Such an image is left out and the copy still
  // succeeds, as it does for the file that is missing.
  const base::Bytes overLimit(ShareCopy::imageLimit + 1, 0x22);
  folder_.writeFile("images/1.png", atLimit);
  folder_.writeFile("images/2.png", overLimit);
  folder_.writeFile("images/4.jpg", base::Bytes{4, 4});
  auto details = fullDetails();
  details.images = {shareImage(1, "1.png"), shareImage(2, "2.png"), shareImage(3, "missing.png"),
                    shareImage(4, "4.jpg")};
  folder_.writeDetails(details);
  auto copy = make(true);
  ASSERT_TRUE(copy);
  // The part's name holds the image's id in lower case, though the id was made from a text in
  // capitals.
  const std::string one = "image/1a000000-0000-4000-8000-000000000001";
  const std::string four = "image/1a000000-0000-4000-8000-000000000004";
  EXPECT_EQ(names(*copy), (std::vector<std::string>{"manifest", "details", "transcript", one, four}));
  EXPECT_EQ(opened(*copy, one), atLimit);
  EXPECT_EQ(opened(*copy, four), (base::Bytes{4, 4}));
  // Index 2 is the first image, because the manifest does not list itself. The size follows the
  // file's real length plus 32, not the 10 that shareImage writes into the details.
  EXPECT_EQ(copy->manifest.parts.at(2),
            (ShareManifest::Part{one, ShareManifest::Part::Kind::image, ShareCopy::imageLimit + 32, "image", 1}));
  auto shared =
      marlowgate::VersionedFile::decode(base::textOf(opened(*copy, "details")), FileKinds::recordingDetails());
  // The details are cut down to the images that were really copied, in the same order, so no entry
  // is left without a part.
  EXPECT_EQ(shared->record.images, (std::vector{details.images[0], details.images[3]}));

  // The same input gives the same manifest, so nothing random goes into it; the sealed bytes
  // differ all the same.
  auto again = make(true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->manifest, copy->manifest);
  EXPECT_NE(again->parts, copy->parts) << "every seal draws its own nonce";
}

TEST_F(ShareCopyMaking, RefusalsOfTheDocuments) {
  // Builds a transcript of exactly the asked length by padding one string. The fixed text takes
  // 116 bytes and the closing quote and brace take 2, so a length of 200 gets 82 letters of
  // padding. A length below 118 would make the unsigned subtraction wrap.
  auto transcriptOf = [](std::int64_t version, std::size_t length) {
    std::string text = R"({"kind":"transcript","formatVersion":)" + std::to_string(version) +
                       R"(,"updatedAt":"2026-03-01T10:00:00.000+01:00","run":{"completedAt":"x"},"pad":")";
    text.append(length - text.size() - 2, 'p');
    return text + "\"}";
  };
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::optional<ShareCopy::Refusal> refusal;
  };
  const std::vector<Case> cases{
      {"a transcript of exactly the limit",
       [&] { folder_.writeFile(TranscriptStore::fileName, base::bytesOf(transcriptOf(4, ShareCopy::documentLimit))); },
       std::nullopt},
      {"a transcript one byte longer",
       [&] {
         folder_.writeFile(TranscriptStore::fileName, base::bytesOf(transcriptOf(4, ShareCopy::documentLimit + 1)));
       },
       ShareCopy::Refusal::unreadable},
      {"a transcript of a newer version",
       [&] { folder_.writeFile(TranscriptStore::fileName, base::bytesOf(transcriptOf(5, 200))); },
       ShareCopy::Refusal::unreadable},
      {"details that are missing", [&] { std::filesystem::remove(folder_.folder / "details.json"); },
       ShareCopy::Refusal::unreadable},
      {"details that are not a details document",
       [&] { folder_.writeFile("details.json", base::bytesOf(R"({"kind":"transcript"})")); },
       ShareCopy::Refusal::unreadable},
      {"details too long to share",
       [&] {
         auto details = fullDetails();
         // The title alone reaches the limit, so the JSON around it takes the document past it.
         details.title.assign(ShareCopy::documentLimit, 't');
         folder_.writeDetails(details);
       },
       ShareCopy::Refusal::unreadable},
  };
  for (const auto& c : cases) {
    // Both documents are put back before each case, because an earlier one may have removed or
    // spoiled them. Each refusal then has a single cause.
    folder_.writeDetails(fullDetails());
    folder_.writeTranscript(sharedTranscript(true));
    c.arrange();
    auto copy = make(false);
    if (c.refusal)
      EXPECT_EQ(copy.error(), refused(*c.refusal)) << c.name;
    else
      EXPECT_TRUE(copy) << c.name;
  }
}

TEST_F(ShareCopyMaking, TheSealedTotalMayReachTheLimitButNotPassIt) {
  // Ten images at their own limit, and an eleventh whose length is found so the total lands on it.
  const base::Bytes full(ShareCopy::imageLimit, 0x33);
  auto details = fullDetails();
  for (int n = 0; n < 10; ++n) {
    folder_.writeFile("images/" + std::to_string(n), full);
    // The number goes into one digit of the image's id, so 0 to 9 is all that shareImage can take.
    // That is why the eleventh image gets its id by hand.
    details.images.push_back(shareImage(n, std::to_string(n)));
  }
  auto last = shareImage(0, "last");
  last.id = *base::UUID::fromText("1B000000-0000-4000-8000-000000000000");
  details.images.push_back(last);
  folder_.writeDetails(details);
  std::int64_t lastLength = 5'000'000;
  folder_.writeFile("images/last", base::Bytes(lastLength, 0x44));
  {
    auto probe = make(true);
    ASSERT_TRUE(probe);
    // One more byte of image is one more sealed byte, so the gap to the limit can be added
    // directly. This holds while the image's sealed size keeps its seven digits in the manifest,
    // since another digit would lengthen the manifest as well. The details do not change, because
    // the length they record stays 10.
    lastLength += ShareCopy::limit - probe->size();
  }
  folder_.writeFile("images/last", base::Bytes(lastLength, 0x44));
  {
    auto exact = make(true);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), ShareCopy::limit);
  }
  // One byte over the total refuses the whole copy; the last image is not dropped to make it fit,
  // unlike an image over its own limit.
  folder_.writeFile("images/last", base::Bytes(lastLength + 1, 0x44));
  EXPECT_EQ(make(true).error(), refused(ShareCopy::Refusal::tooLarge));
  // Past the limit before the last image: refused as soon as the running total shows it.
  folder_.writeFile("images/last", full);
  EXPECT_EQ(make(true).error(), refused(ShareCopy::Refusal::tooLarge));
}

}  // namespace
