/*
 * Runs the folder export on real files in a scratch folder and compares what lands at the
 * destination. A record is written through the details and transcript stores, filler files stand
 * beside it as tracks and images, and the export then runs with two callbacks, one for the free
 * space and one for cancelling, which let a test steer it to a chosen outcome. Failure tests check
 * the reported reason, and most also check that the destination is as it was. Two tests need a
 * small mounted volume and one needs a thread on which opening folders is refused; they are
 * skipped where the system cannot provide that.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/tests/SmallVolume.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"
#include "testsupport/RefusedCall.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::fixtures;
namespace fs = std::filesystem;
namespace E = tallowmere::TranscriptExporter;
using Image = RecordingDetails::Image;

// Makes the parent folders first, since a stream does not create them. An existing file is cut to
// nothing before writing, and the fill character lets a test tell whose bytes arrived.
void writeFile(const fs::path& path, std::size_t size, char fill = 'x') {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

// Every entry below `folder`, relative to it, sorted ("images/" entries included).
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) out.push_back(fs::relative(entry.path(), folder));
  std::sort(out.begin(), out.end());
  return out;
}

// Folders add nothing, so the sum is the content of the files alone.
std::int64_t totalSize(const fs::path& folder) {
  std::int64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) total += std::int64_t(entry.file_size());
  return total;
}

// Without a figure the export has nothing to compare with its need, so tests that use this one
// fail for lack of space only through the writing itself.
const E::FreeBytes unknownSpace = [](const fs::path&) { return std::nullopt; };
const E::IsCancelled neverCancelled = [] { return false; };

class FolderExport : public ::testing::Test {
 protected:
  // The order of these members matters: the store is built from ownWrites, clock and locks, so
  // they must be declared before it, which also means they are destroyed after it.
  base::ManualClock clock{marlowgate::Timestamp::Date{std::chrono::seconds(1'900'000'000)}};
  OwnWrites ownWrites{clock};
  base::FileLocks locks;
  TranscriptStore store{ownWrites, clock, locks};
  // The random part keeps test processes that run at the same time apart, as TearDown removes the
  // whole tree.
  fs::path scratch = fs::temp_directory_path() / ("folder-export-" + base::UUID::random().text());
  fs::path record = scratch / "record";
  fs::path out = scratch / "out";
  // Follows from the start and title set in details(): 2025-03-04 09:05 and "Weekly". A change to
  // either one changes this name as well.
  const std::string transcriptName = "2025-03-04 0905 Weekly - transcript.md";

  // Only the record folder is made. The destination stays absent, so a test can tell whether the
  // export created it.
  void SetUp() override { fs::create_directories(record); }
  void TearDown() override { fs::remove_all(scratch); }

  RecordingDetails details(std::vector<Image> images = {}) {
    RecordingDetails d;
    d.startedAt = *marlowgate::Timestamp::fromText("2025-03-04T09:05:00.000+01:00");
    d.title = "Weekly";
    d.length = marlowgate::Seconds(120);
    d.images = std::move(images);
    return d;
  }
  // A failing ASSERT leaves this helper only, not the test that called it, so the test goes on
  // with an incomplete record and fails again further down.
  void writeRecord(const RecordingDetails& d) {
    ASSERT_TRUE(DetailsStore::write(d, record, base::UUID::random()));
    Transcript t;
    t.voices = {voiceRecord(1)};
    t.turns = {turn(1, 2, 5, "Hello there.")};
    ASSERT_TRUE(store.write(t, record, base::UUID::random()));
  }
  static Image imageOf(int n, Image::Kind kind) {
    Image i = image(n, std::nullopt);
    i.kind = kind;
    return i;
  }
  // The defaults neither limit the space nor cancel, so a test passes only the argument it
  // examines.
  std::expected<void, E::FolderFailure> exportTo(const fs::path& to, const E::FreeBytes& freeBytes = unknownSpace,
                                                 const E::IsCancelled& isCancelled = neverCancelled,
                                                 ExportFormat format = ExportFormat::markdown) {
    return E::exportFolder(record, "Sam", format, TranscriptPdf::a4, to, freeBytes, isCancelled, store);
  }
  // Only the record and, when made, the export: no staging folder left anywhere beside them.
  void expectNothingStaged() {
    // Reads just the top level of the scratch folder. A test that puts something else there, such
    // as "listed" or "volume", has to call this before it does so, or not at all.
    auto names = base::files::listFolder(scratch);
    ASSERT_TRUE(names);
    for (const auto& name : *names) EXPECT_TRUE(name == "record" || name == "out") << "left behind: " << name;
  }
};

TEST_F(FolderExport, HoldsTheTranscriptTheTracksAndTheImagesThatExist) {
  writeRecord(details({imageOf(1, Image::Kind::screenshot), imageOf(2, Image::Kind::attendees),
                       imageOf(3, Image::Kind::photo), imageOf(4, Image::Kind::dropped)}));
  writeFile(record / "microphone.caf", 300, 'm');
  writeFile(record / "system.caf", 200, 's');
  writeFile(record / "camera.mp4", 100, 'c');
  // Image 3 is in the details but gets no file, while image 2 has a file but is an attendee
  // screenshot. Each is left out for its own reason, and images 1 and 4 remain.
  for (int n : {1, 2, 4}) writeFile(record / "images" / ("image" + std::to_string(n) + ".png"), 50);
  writeFile(record / "file.caf", 10);  // not a source of a recorded record

  ASSERT_TRUE(exportTo(out));
  // Sorted by bytes, the name that starts with a digit comes before the letters, and the folder
  // "images" comes before what it holds.
  EXPECT_EQ(entries(out), (std::vector<std::string>{transcriptName, "camera.mp4", "images", "images/image1.png",
                                                    "images/image4.png", "microphone.caf", "system.caf"}));
  EXPECT_EQ(*base::files::readText(out / "microphone.caf"), std::string(300, 'm'));
  EXPECT_NE(base::files::readText(out / transcriptName)->find("Hello there."), std::string::npos);
  expectNothingStaged();

  // The order of writing: transcript, tracks by source then the movies, then images as in the details.
  auto written = E::assembleFolder(E::NamedData{"t.md", {}}, E::recordingFiles(record), E::imageFiles(record),
                                   scratch / "listed", neverCancelled);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, (std::vector<std::string>{"t.md", "microphone.caf", "system.caf", "camera.mp4",
                                                "images/image1.png", "images/image4.png"}));
}

TEST_F(FolderExport, MakesAnImagesFolderOnlyForImagesItCopies) {
  struct Case {
    const char* what;
    std::vector<Image> images;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"no files and no images: the transcript alone", {}, {transcriptName}},
      {"only attendee screenshots: no images folder", {imageOf(1, Image::Kind::attendees)}, {transcriptName}},
      {"an image whose file is gone: no images folder", {imageOf(5, Image::Kind::still)}, {transcriptName}},
  };
  for (const auto& c : cases) {
    // The record is rebuilt for each case, so no details or image of the case before can affect
    // the result.
    fs::remove_all(record);
    fs::remove_all(out);
    fs::create_directories(record);
    writeRecord(details(c.images));
    // This file exists in all three cases, yet none expects it: copying whatever lies in the
    // images folder, instead of what the details list and the kind allows, would show up here.
    writeFile(record / "images" / "image1.png", 10);
    ASSERT_TRUE(exportTo(out)) << c.what;
    EXPECT_EQ(entries(out), c.expected) << c.what;
  }
}

TEST_F(FolderExport, ATargetThatExistsIsReplacedWhole) {
  writeRecord(details());
  writeFile(record / "microphone.caf", 30);
  struct Case {
    const char* what;
    // The lambdas below capture nothing, so a plain function pointer can hold them; they get the
    // destination as an argument for that reason.
    void (*make)(const fs::path& out);
  };
  const std::vector<Case> cases = {
      {"an older export with other files",
       [](const fs::path& o) {
         writeFile(o / "old.txt", 5);
         writeFile(o / "images" / "old.png", 5);
         writeFile(o / "microphone.caf", 5);
       }},
      {"a file", [](const fs::path& o) { writeFile(o, 5); }},
      {"an empty folder", [](const fs::path& o) { fs::create_directories(o); }},
  };
  // A merge into the old folder would leave old.txt behind, and a track that was not replaced
  // would have 5 bytes instead of 30.
  for (const auto& c : cases) {
    fs::remove_all(out);
    c.make(out);
    ASSERT_TRUE(exportTo(out)) << c.what;
    EXPECT_EQ(entries(out), (std::vector<std::string>{transcriptName, "microphone.caf"})) << c.what;
    EXPECT_EQ(fs::file_size(out / "microphone.caf"), 30u) << c.what;
    expectNothingStaged();
  }
}

TEST_F(FolderExport, ChecksTheFreeSpaceOfTheFolderThatHoldsTheDestination) {
  writeRecord(details({imageOf(1, Image::Kind::photo)}));
  writeFile(record / "system.caf", 4000);
  writeFile(record / "images" / "image1.png", 700);
  // The first run gives no limit and only notes which folder is asked about. The destination does
  // not exist yet, so the question has to go to its parent.
  fs::path asked;
  ASSERT_TRUE(exportTo(out, [&](const fs::path& folder) {
    asked = folder;
    return std::nullopt;
  }));
  EXPECT_EQ(asked, scratch);
  // Measured from a finished export because the transcript's size is not known beforehand: 4000
  // bytes of track and 700 of image, plus the rendered text.
  const std::int64_t needed = totalSize(out);  // what the export wrote is what it needed
  fs::remove_all(out);

  struct Case {
    const char* what;
    std::int64_t free;
    bool exported;
  };
  // The two cases lie on either side of the limit: free space equal to the need must pass, and one
  // byte less must fail, before anything appears at the destination.
  for (const auto& c : std::vector<Case>{{"exactly enough", needed, true}, {"one byte short", needed - 1, false}}) {
    fs::remove_all(out);
    auto made = exportTo(out, [&](const fs::path&) { return c.free; });
    EXPECT_EQ(bool(made), c.exported) << c.what;
    if (!c.exported) {
      EXPECT_EQ(made.error(), E::FolderFailure::notEnoughSpace) << c.what;
      EXPECT_FALSE(fs::exists(out)) << c.what;
    }
    expectNothingStaged();
  }
}

TEST_F(FolderExport, CancellingLeavesTheDestinationAsItWas) {
  writeRecord(details({imageOf(1, Image::Kind::photo)}));
  writeFile(record / "microphone.caf", 10);
  writeFile(record / "system.caf", 10);
  writeFile(record / "images" / "image1.png", 10);
  struct Case {
    const char* what;
    int answersBeforeStop;  // how many times the predicate says "go on" first
    bool destinationExists;
  };
  // Two tracks and one image make three copies, with one question before each and one more before
  // the swap. So 0, 1 and 2 earlier answers stop ahead of a copy, and 3 stops when all is staged
  // but the destination is still untouched.
  const std::vector<Case> cases = {
      {"before the first copy, no destination", 0, false},
      {"before the first copy, an older export", 0, true},
      {"between copies", 1, true},
      {"before the image", 2, false},
      {"before the swap", 3, true},
  };
  for (const auto& c : cases) {
    fs::remove_all(out);
    if (c.destinationExists) writeFile(out / "old.txt", 3);
    int answers = 0;
    // The count goes up after the comparison, so a value of 2 answers "go on" twice (0 and 1) and
    // "stop" at the third question.
    auto made = exportTo(out, unknownSpace, [&] { return answers++ >= c.answersBeforeStop; });
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error(), E::FolderFailure::cancelled) << c.what;
    if (c.destinationExists)
      EXPECT_EQ(entries(out), std::vector<std::string>{"old.txt"}) << c.what;
    else
      EXPECT_FALSE(fs::exists(out)) << c.what;
    expectNothingStaged();
  }
  // Asked once more than that, the export goes through.
  int answers = 0;
  // The four questions compare 0, 1, 2 and 3 with 4 and all answer "go on". A fifth question added
  // to the export would cancel it and fail this line, and the cases above would need another look.
  EXPECT_TRUE(exportTo(out, unknownSpace, [&] { return answers++ >= 4; }));
}

TEST_F(FolderExport, ADestinationNamedDotOrDotDotWritesNothingAnywhere) {
  // Such a destination names a folder that already exists (or its parent): staging "beside" it would
  // write straight into that folder, over a file of the transcript's name.
  writeFile(record / "microphone.caf", 10, 'm');
  for (const char* last : {"..", "."}) {
    fs::remove_all(out);
    writeFile(out / "inner" / "t.md", 4, 'o');
    // The parent path of out/inner/.. is out/inner, and the same holds for out/inner/. as well, so
    // anything staged next to the destination would land among the files of inner. The transcript
    // is named t.md like the file already there, whose four "o" bytes would show an overwrite.
    fs::path at = out / "inner" / last;
    auto written =
        E::assembleFolder(E::NamedData{"t.md", {'n', 'e', 'w'}}, {record / "microphone.caf"}, {}, at, neverCancelled);
    ASSERT_FALSE(written) << last;
    EXPECT_EQ(written.error(), E::FolderFailure::couldNotWrite) << last;
    EXPECT_EQ(entries(out), (std::vector<std::string>{"inner", "inner/t.md"})) << last;
    EXPECT_EQ(*base::files::readText(out / "inner" / "t.md"), "oooo") << last;
    expectNothingStaged();
  }
}

TEST_F(FolderExport, ARecordThatCannotBeReadWritesNothing) {
  struct Case {
    const char* what;
    bool details;
    bool transcript;
  };
  // Each case takes away one of the two documents and keeps the other, so either one alone must be
  // enough to stop the export.
  for (const auto& c : std::vector<Case>{{"no details", false, true}, {"no transcript", true, false}}) {
    fs::remove_all(record);
    fs::create_directories(record);
    writeRecord(details());
    if (!c.details) fs::remove(record / "details.json");
    if (!c.transcript) fs::remove(record / "record-transcript.json");
    // Makes sure the document is really gone: removing a name that does not exist is no error, so
    // after a change of file name the record would stay whole and the case would test nothing.
    ASSERT_FALSE(fs::exists(record / (c.details ? "record-transcript.json" : "details.json"))) << c.what;
    auto made = exportTo(out);
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error(), E::FolderFailure::unreadable) << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

TEST_F(FolderExport, RecordingFilesFollowTheSourcesAndFallBackWithoutDetails) {
  writeFile(record / "microphone.caf", 1);
  writeFile(record / "system.caf", 1);
  writeFile(record / "file.caf", 1);
  writeFile(record / "screen.mp4", 1);
  writeFile(record / "camera.mp4", 1);
  // Called again after the details are written, so the same files on disk are listed under both
  // conditions. The order is part of what is compared.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& file : E::recordingFiles(record)) out.push_back(file.filename());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"microphone.caf", "system.caf", "screen.mp4", "camera.mp4"}))
      << "without details";

  // The details now give the file as the only track's source. file.caf takes the place of
  // microphone.caf and system.caf, though both are still on disk, and the movies are listed as
  // before.
  RecordingDetails imported = details();
  imported.source = RecordingDetails::Origin::file;
  imported.tracks.resize(1);
  imported.tracks[0].source = RecordingDetails::Source::file;
  writeRecord(imported);
  EXPECT_EQ(names(), (std::vector<std::string>{"file.caf", "screen.mp4", "camera.mp4"})) << "imported";
  // Three listed files of one byte each.
  EXPECT_EQ(E::bytes(E::recordingFiles(record)), 3);
  // A missing file counts as 0 and does not spoil the sum: 1 + 0.
  EXPECT_EQ(E::bytes({record / "file.caf", record / "missing.caf"}), 1);
}

TEST_F(FolderExport, CopiesOnlyPlainFilesOfTheRecordItself) {
  // An image entry that is a link to a file outside the record is not followed.
  writeFile(scratch / "private.txt", 20);
  writeRecord(details({imageOf(1, Image::Kind::photo), imageOf(2, Image::Kind::photo)}));
  writeFile(record / "images" / "image2.png", 10);
  // Both links carry names that would otherwise be picked up, image1.png from the details and
  // microphone.caf as a track, and their target exists. Only their being links can keep them out.
  fs::create_symlink(scratch / "private.txt", record / "images" / "image1.png");
  fs::create_symlink(scratch / "private.txt", record / "microphone.caf");
  EXPECT_EQ(E::imageFiles(record), std::vector<fs::path>{record / "images" / "image2.png"});
  EXPECT_TRUE(E::recordingFiles(record).empty());

  // A details document naming an image outside the images folder is refused as a whole.
  RecordingDetails escaping = details({imageOf(1, Image::Kind::photo)});
  // Seen from the images folder this path leads to the record's own details file, which exists, so
  // the refusal cannot come from a missing file.
  escaping.images[0].fileName = "../details.json";
  // Writing such a document succeeds; it is turned down on reading. That gives an empty image list
  // here and "unreadable" from the export below.
  ASSERT_TRUE(DetailsStore::write(escaping, record, base::UUID::random()));
  EXPECT_TRUE(E::imageFiles(record).empty());
  auto made = exportTo(out);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), E::FolderFailure::unreadable);
}

TEST_F(FolderExport, AnExportAsPdfHoldsThePdfOrFailsWhenItCannotBeMade) {
  writeRecord(details());
  ASSERT_TRUE(exportTo(out, unknownSpace, neverCancelled, ExportFormat::pdf));
  EXPECT_EQ(entries(out), std::vector<std::string>{"2025-03-04 0905 Weekly - transcript.pdf"});
  // A PDF file begins with this marker, so the content is checked and not just the extension.
  EXPECT_TRUE(base::files::readText(out / "2025-03-04 0905 Weekly - transcript.pdf")->starts_with("%PDF-"));

  // A PDF that cannot be made fails the export and leaves the earlier one as it was.
  auto made =
      E::exportFolder(record, "Sam", ExportFormat::pdf, PageSize{50, 50}, out, unknownSpace, neverCancelled, store);
  // Rendering fails on the page of 50 by 50. The PDF from the first export is still at the
  // destination, which the lines below rely on.
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), E::FolderFailure::couldNotRender);
  EXPECT_EQ(entries(out), std::vector<std::string>{"2025-03-04 0905 Weekly - transcript.pdf"});
  EXPECT_GT(fs::file_size(out / "2025-03-04 0905 Weekly - transcript.pdf"), 0u);
  expectNothingStaged();
}

TEST_F(FolderExport, AnExportWhoseFolderCannotBeFlushedIsReportedNotWritten) {
  writeRecord(details());
  // A default std::expected<void, E> holds success. If the export were never called this would
  // read as one that worked, so "refused" has to be asserted before "exported".
  std::expected<void, E::FolderFailure> exported;
  bool refused = false;
  if (!testsupport::onAThreadRefusing(testsupport::folderOpens(), [&] {
        // Tries the refusal on this very thread first and exports only when it is in effect;
        // otherwise the test could not say what caused the result.
        if ((refused = testsupport::folderOpensAreRefused())) exported = exportTo(out);
      }))
    GTEST_SKIP() << "this kernel takes no system call filters";
  ASSERT_TRUE(refused) << "the folder filter is not in effect";
  ASSERT_FALSE(exported) << "a power cut may still lose the export: the person must hear of it";
  EXPECT_EQ(exported.error(), E::FolderFailure::couldNotWrite);
}

TEST(FolderExportErrors, OnlyAFullVolumeOrUsedQuotaIsOutOfSpace) {
  struct Case {
    const char* what;
    std::error_code error;
    bool outOfSpace;
  };
  // The number alone does not decide: ENOSPC counts in the generic category and EDQUOT in the
  // system category, but ENOSPC in the iostream category is some other error.
  const std::vector<Case> cases = {
      {"no space left", std::error_code(ENOSPC, std::generic_category()), true},
      {"quota used up", std::error_code(EDQUOT, std::system_category()), true},
      {"permission", std::error_code(EACCES, std::generic_category()), false},
      {"read-only volume", std::error_code(EROFS, std::generic_category()), false},
      {"the same number in another category", std::error_code(ENOSPC, std::iostream_category()), false},
      {"no error", std::error_code(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(E::isOutOfSpace(c.error), c.outOfSpace) << c.what;
}

// On a real volume that fills up while the export is written.
TEST_F(FolderExport, AVolumeThatFillsUpIsReportedAsFull) {
  writeRecord(details());
  // Four times the size of the volume below, so the copy cannot fit however little the file system
  // takes for itself.
  writeFile(record / "microphone.caf", 512 * 1024);
  fs::path volume = scratch / "volume";
  fs::create_directories(volume);
  // ASSERT macros work only in functions that return void, so each check in this lambda returns a
  // number of its own, and 0 means that all of them passed.
  auto status = testsupport::onSmallVolume(volume, 128 * 1024, [&] {
    writeFile(volume / "out" / "old.txt", 3);
    auto made = exportTo(volume / "out");  // no free-space figure: only the writing can tell
    if (made) return 1;
    if (made.error() != E::FolderFailure::notEnoughSpace) return 2;
    // Lists the volume and not just the destination, so a staging folder left beside "out" would
    // show as well.
    if (entries(volume) != std::vector<std::string>{"out", "out/old.txt"}) return 3;

    std::string big(512 * 1024, 'b');
    auto wrote = E::write(base::ByteView(reinterpret_cast<const std::uint8_t*>(big.data()), big.size()),
                          volume / "out" / "old.txt");
    if (wrote) return 4;
    if (wrote.error() != E::Failure::noSpace) return 5;
    // The file was made from three bytes of the default fill, so "xxx" means that the failed write
    // left the old content whole.
    if (*base::files::readText(volume / "out" / "old.txt") != "xxx") return 6;

    auto named = TranscriptFile::write(volume, "2025-03-04 0905 Big", [&](const std::string&) { return big; });
    if (named) return 7;
    if (named.error() != TranscriptFile::WriteFailure::noSpace) return 8;
    // The same list as before the write, so no partly written transcript file is left either.
    if (entries(volume) != std::vector<std::string>{"out", "out/old.txt"}) return 9;
    return 0;
  });
  if (!status) GTEST_SKIP() << "this machine cannot mount a small volume for the test";
  EXPECT_EQ(*status, 0) << "1-3 folder export, 4-6 single file, 7-9 transcript file";
}

// On a volume so full that even the staging folder cannot be made (its entries used up here).
TEST_F(FolderExport, AVolumeTooFullForTheStagingFolderIsReportedAsFull) {
  writeRecord(details());
  fs::path volume = scratch / "volume";
  fs::create_directories(volume);
  auto status = testsupport::onSmallVolume(
      volume, 1024 * 1024,
      [&] {
        // Makes empty files until one cannot be opened; the limit of 8 entries given below is what
        // ends the loop, as n has no bound. The files hold no bytes, so it is the entries that run
        // out and not the space.
        for (int n = 0; std::ofstream(volume / std::to_string(n)); ++n) {
        }
        auto made = exportTo(volume / "out");
        if (made) return 1;
        // A new folder needs an entry too, so the export already fails when it makes the staging
        // folder. That must be reported as a full volume and not as a general write failure.
        if (made.error() != E::FolderFailure::notEnoughSpace) return 2;
        if (fs::exists(volume / "out")) return 3;
        return 0;
      },
      "nr_inodes=8");
  if (!status) GTEST_SKIP() << "this machine cannot mount a small volume for the test";
  EXPECT_EQ(*status, 0) << "1 exported, 2 another failure, 3 something at the destination";
}

}  // namespace
