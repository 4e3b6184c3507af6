// Audio imports through the application model: files made by the test with FFmpeg become
// records of their own, one at a time; what cannot be imported is refused and leaves nothing.
#include <gtest/gtest.h>

#include <fstream>

extern "C" {
#include <libavutil/log.h>
}

#include "core/App/AppRecords.hpp"
#include "core/App/AudioImportEvents.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Media/tests/MediaFixtures.hpp"
#include "core/Store/RecordStore.hpp"

namespace appmodeltest {
namespace {

using tallowmere::mediatest::media;
using tallowmere::mediatest::MediaFile;
using tallowmere::mediatest::Tone;

// The tests share one path: sound or text puts a file into chosen, launch builds the model, add
// hands the file over, and settle waits until folders, store and events can be compared. Nothing
// may be looked at before settle, save what a callback notes while its import still runs.
class AudioImportsTest : public AppModelTest {
 protected:
  void SetUp() override {
    AppModelTest::SetUp();
    // FFmpeg's log level holds for the whole process. The tests feed it broken files on purpose,
    // and its complaints would fill the output of the run.
    av_log_set_level(AV_LOG_QUIET);
    chosen = root / "chosen";
    fs::create_directories(chosen);
  }

  // A sound of that many seconds at 44.1 kHz, an MP3 when the name says so, else in a QuickTime
  // container (whatever the name says), with the container's creation time when given.
  fs::path sound(const std::string& name, double seconds, const std::string& created = "") {
    const bool mp3 = AudioImporter::kindOf(name) == "mp3";
    MediaFile file = media(mp3 ? "mp3" : "mov", mp3 ? "libmp3lame" : "pcm_s16le", 44'100, 1, {Tone{440, 0.5, seconds}});
    file.creationTime = created;
    const auto path = chosen / name;
    // A failed write is an EXPECT and not an ASSERT because gtest's ASSERT macros return without a
    // value, which a function that returns a path cannot do.
    EXPECT_TRUE(tallowmere::mediatest::write(path, file)) << name;
    return path;
  }
  fs::path text(const std::string& name) {
    const auto path = chosen / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path reaches the importer.
    std::ofstream(path) << "not a sound at all\n";
    return path;
  }

  // The model, with the longest recording allowed set when given.
  void launch(std::optional<double> maximum = std::nullopt) {
    auto env = environment();
    env.recording.maximumLengthOverrideSeconds = maximum;
    events = env.events;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  }
  AudioImports& imports() { return model->imports(); }
  // The order matters: first the imports run dry while the main queue is served, then the store
  // finishes its writes, and a last drain runs what was posted to the main queue meanwhile. With
  // the drain first, a test could look before that work had run.
  void settle() {
    drainUntil([&] { return imports().isIdle(); });
    model->records().waitForStore();
    main.drain();
  }
  // Record folders in the program's own recordings folder.
  std::vector<fs::path> recordFolders() const {
    std::vector<fs::path> found;
    // A test in which nothing was imported may have no such folder, and a directory_iterator on a
    // missing path throws. Missing therefore counts as no records.
    if (!fs::exists(dataFolder() / "Recordings")) return found;
    for (const auto& item : fs::directory_iterator(dataFolder() / "Recordings")) found.push_back(item.path());
    // Directory order is unspecified. Sorting lets tests speak of folders[0] and folders[1], and
    // it puts a name before the same name with " 2" behind it.
    std::ranges::sort(found);
    return found;
  }
  bool stagingIsEmpty() const {
    const auto staging = dataFolder() / "Importing";
    // Either a missing staging folder or an empty one will do. The existence check comes first
    // because is_empty throws on a missing path.
    return !fs::exists(staging) || fs::is_empty(staging);
  }
  std::int64_t count(const std::string& name) const { return std::ranges::count(eventNames(), name); }

  fs::path chosen;
};

TEST_F(AudioImportsTest, AFileBecomesAFinishedRecordWithItsCopyItsTrackAndItsDetails) {
  launch();
  acceptTerms();
  const auto file = sound("Standup.mov", 2.5, "2024-05-01T10:20:30.000000Z");
  std::vector<base::UUID> shown;
  std::vector<fs::path> busyWhileShown;
  bool rowWhileShown = false;
  // The result, 1, is the number of files taken on for import. The callback runs while that import
  // is still active, so it notes the busy folder and the store's row at that moment; after settle
  // the busy list is empty again and could not show it.
  ASSERT_EQ(imports().add({file},
                          [&](const base::UUID& id) {
                            shown.push_back(id);
                            busyWhileShown = probeOf(model->records()).busyFolders();
                            rowWhileShown = model->records().recordStore()->record(id).has_value();
                            EXPECT_EQ(imports().active(), id);
                          }),
            1);
  settle();

  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(rowWhileShown) << "the store holds the record before the caller shows it";
  const auto folders = recordFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(busyWhileShown, std::vector<fs::path>{folders[0]}) << "the folder watch leaves the import alone";
  EXPECT_TRUE(probeOf(model->records()).busyFolders().empty());
  // The record holds two files of sound: the copy, named source with the file's kind as extension,
  // and the track decoded from it, which is file.caf whatever the kind.
  EXPECT_TRUE(fs::exists(folders[0] / "source.mov"));
  EXPECT_TRUE(fs::exists(folders[0] / "file.caf"));
  EXPECT_TRUE(fs::exists(file)) << "the chosen file itself is left where it was";
  EXPECT_TRUE(stagingIsEmpty());

  auto details = DetailsStore::read(folders[0]);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->id, shown[0]);
  EXPECT_EQ(details->state, RecordingDetails::State::finished);
  EXPECT_EQ(details->endReason, RecordingDetails::EndReason::finished);
  EXPECT_EQ(details->title, "Standup");
  EXPECT_EQ(details->source, RecordingDetails::Origin::file);
  EXPECT_EQ(details->sourcesAtStart, std::vector{RecordingDetails::Source::file});
  EXPECT_NEAR(details->length.value, 2.5, 0.01);
  // The start is the creation time the file itself carries.
  EXPECT_EQ(details->startedAt.millisecondsSince1970, 1'714'558'830'000);
  ASSERT_TRUE(details->file);
  EXPECT_EQ(details->file->name, "Standup.mov");
  EXPECT_EQ(details->file->kind, "mov");
  EXPECT_EQ(details->file->sampleRate, 44'100);
  // The size is compared with the copy in the record folder, so a copy cut short would not match
  // if the details held the size of the chosen file.
  EXPECT_EQ(details->file->bytes, std::int64_t(fs::file_size(folders[0] / "source.mov")));
  ASSERT_EQ(details->tracks.size(), 1u);
  EXPECT_EQ(details->tracks[0].source, RecordingDetails::Source::file);
  EXPECT_EQ(details->tracks[0].sampleRate, 44'100);
  EXPECT_EQ(details->tracks[0].channels, 1);

  auto row = model->records().recordStore()->record(shown[0]);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title, "Standup");
  // Once idle, the importer is back where it began: no active record, and a progress of 0, not one
  // left at its end value.
  EXPECT_FALSE(imports().active());
  EXPECT_EQ(imports().progress(), 0);
  // At least one kick is asked for, not exactly one, so that further kicks do not fail the test.
  EXPECT_GE(transcriptions->kicks, 1) << "the transcription queue is told of the new record";
  EXPECT_EQ(count("record_imported"), 1);
  EXPECT_FALSE(imports().refusal());
}

// The cases run one after the other on a single model whose maximum is 2.5 seconds. Folders and
// events add up from case to case, so each case compares with the counts taken just before it.
TEST_F(AudioImportsTest, WhatCannotBeImportedIsRefusedAndLeavesNothingBehind) {
  launch(2.5);
  acceptTerms();
  const struct {
    const char* what;
    // The file is made by a function so that it is written in its own turn, under the trace that
    // names the case if writing fails.
    std::function<fs::path()> file;
    // No value means that the file must be imported.
    std::optional<ImportRefusal> refusal;
  } cases[] = {
      {"a kind not imported", [&] { return text("notes.txt"); }, ImportRefusal{ImportRefusal::Kind{"notes.txt"}}},
      {"text dressed as an mp3", [&] { return text("Talk.mp3"); },
       ImportRefusal{ImportRefusal::Undecodable{"Talk.mp3"}}},
      {"a file that is gone", [&] { return chosen / "Gone.wav"; },
       ImportRefusal{ImportRefusal::Undecodable{"Gone.wav"}}},
      {"longer than the maximum", [&] { return sound("Long.mov", 2.6); },
       ImportRefusal{ImportRefusal::TooLong{"Long.mov", 2.6, 2.5}}},
      {"exactly the maximum", [&] { return sound("Exact.MOV", 2.5); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = recordFolders().size();
    const auto refusedBefore = count("error_shown");
    imports().add({c.file()});
    settle();
    if (c.refusal) {
      ASSERT_TRUE(imports().refusal());
      // The length in a TooLong refusal is measured from the sound, so it is compared with a
      // tolerance: 2.6 may come back slightly off. The maximum is the 2.5 that was set and must
      // come back exactly. The other refusals hold no measured number and are compared whole.
      if (auto* tooLong = std::get_if<ImportRefusal::TooLong>(&c.refusal->value)) {
        auto* got = std::get_if<ImportRefusal::TooLong>(&imports().refusal()->value);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->name, tooLong->name);
        EXPECT_NEAR(got->length, tooLong->length, 0.01);
        EXPECT_EQ(got->maximum, tooLong->maximum);
      } else {
        EXPECT_EQ(imports().refusal(), c.refusal);
      }
      EXPECT_EQ(count("error_shown"), refusedBefore + 1);
      EXPECT_EQ(recordFolders().size(), before);
    } else {
      EXPECT_FALSE(imports().refusal());
      // The limit is inclusive: 2.5 seconds against a maximum of 2.5 makes one more record, where
      // 2.6 made none.
      EXPECT_EQ(recordFolders().size(), before + 1);
    }
    EXPECT_TRUE(stagingIsEmpty());
    // A refusal stays until it is cleared. Without this, the next case would find the refusal of
    // the one before, and the accepted file at the end would seem refused.
    imports().clearRefusal();
  }
}

TEST_F(AudioImportsTest, AFileThatIsRefusedWithAnotherIsToldWhileTheOtherImports) {
  launch();
  acceptTerms();
  int shown = 0;
  // Of the two files only the sound is taken on, hence 1: a refused file does not hold back the
  // others given in the same call.
  EXPECT_EQ(imports().add({text("agenda.txt"), sound("Talk.MP3", 1.5)}, [&](const base::UUID&) { ++shown; }), 1);
  // This second add comes before settle. It takes on nothing and has no callback of its own, which
  // is how the test sees that the first add's callback survives it.
  EXPECT_EQ(imports().add({text("minutes.docx")}), 0);
  settle();
  // The first refusal stays until the interface clears it; the second is only logged and counted.
  EXPECT_EQ(imports().refusal(), (ImportRefusal{ImportRefusal::Kind{"agenda.txt"}}));
  EXPECT_EQ(count("error_shown"), 2);
  EXPECT_EQ(shown, 1) << "an add that staged nothing keeps the earlier callback and calls nothing";
  const auto folders = recordFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders[0] / "source.mp3")) << "the kind is the extension in lower case";
}

TEST_F(AudioImportsTest, FilesAddedTogetherImportOneAfterTheOtherAndTheFirstIsShown) {
  launch();
  acceptTerms();
  // Both files carry the same creation time. The record folders are named after the start, so this
  // forces the two names to clash.
  const std::string created = "2024-05-01T10:20:30.000000Z";
  std::vector<base::UUID> shown;
  ASSERT_EQ(imports().add({sound("One.mov", 1.0, created), sound("Two.mov", 1.5, created)},
                          [&](const base::UUID& id) { shown.push_back(id); }),
            2);
  settle();
  const auto folders = recordFolders();
  ASSERT_EQ(folders.size(), 2u);
  // The same start moment: the second folder takes the first one's name and a number.
  EXPECT_EQ(folders[1].filename().string(), folders[0].filename().string() + " 2");
  EXPECT_EQ(DetailsStore::read(folders[0])->title, "One");
  EXPECT_EQ(DetailsStore::read(folders[1])->title, "Two");
  ASSERT_EQ(shown.size(), 1u);
  // The callback ran once for two files, and for the first of them: the ID shown is the one in the
  // folder without a number.
  EXPECT_EQ(shown[0], DetailsStore::read(folders[0])->id);
  EXPECT_EQ(count("record_imported"), 2);
}

TEST_F(AudioImportsTest, AnImportStoppedForItsRecordWritesNothingMoreAndTheNextFileGoesOn) {
  launch();
  std::optional<base::UUID> first;
  // The stop comes from inside the callback, when the record and its folder exist but its track
  // does not. It answers true because that import is running; the same call after settle answers
  // false.
  imports().add({sound("Stopped.mov", 2.0), sound("Next.mov", 1.0)}, [&](const base::UUID& id) {
    first = id;
    EXPECT_TRUE(imports().stop(id));
  });
  settle();
  ASSERT_TRUE(first);
  EXPECT_FALSE(imports().stop(*first)) << "nothing of it runs any more";
  const auto folders = recordFolders();
  ASSERT_EQ(folders.size(), 2u);
  // The stopped record's folder is the caller's (deleting the record moves it to the Trash): no
  // track was written into it, and a launch would find it unfinished.
  const auto stopped = DetailsStore::read(folders[0]);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->id, *first);
  // The details are written with the state importing before the sound is decoded and turn to
  // finished only at the end, so a stopped import keeps the earlier state.
  EXPECT_EQ(stopped->state, RecordingDetails::State::importing);
  EXPECT_FALSE(fs::exists(folders[0] / "file.caf"));
  EXPECT_EQ(DetailsStore::read(folders[1])->state, RecordingDetails::State::finished);
  EXPECT_FALSE(imports().refusal()) << "a stop is no refusal";
  EXPECT_TRUE(stagingIsEmpty());
  EXPECT_TRUE(probeOf(model->records()).busyFolders().empty());
}

TEST_F(AudioImportsTest, DeletingEverythingStopsTheImportAndNoWaitingFileMakesARecordAfterwards) {
  launch();
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();  // the launch fills a new store behind it
  // Everything is deleted while the first file's record is shown and the second file waits.
  bool deleted = false;
  // The deletion is called from within the import's own callback, so the importer has to bear
  // losing its record and its waiting files in the middle of its own call.
  imports().add({sound("Running.mov", 2.0), sound("Waiting.mov", 1.0)}, [&](const base::UUID&) {
    model->deleteEverythingOnThisComputer();
    deleted = true;
  });
  // Settling until idle gives the waiting file its chance: had it stayed in line, its folder would
  // be there for the next checks.
  settle();
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(recordFolders().empty()) << ::testing::PrintToString(recordFolders());
  // One folder and not two: the waiting file had only been staged and had no record folder yet.
  EXPECT_EQ(trash->moved.size(), 1u) << "the running import's folder went with the recordings";
  EXPECT_FALSE(imports().active());
  EXPECT_TRUE(stagingIsEmpty());
  EXPECT_EQ(count("record_imported"), 0);
}

TEST_F(AudioImportsTest, ADecodeThatFailsPutsTheRecordInTheTrashAndIsRefused) {
  launch();
  // A WAV that says it holds MP3 sound and holds only zeros: its facts read, nothing decodes.
  const auto file = chosen / "Empty.wav";
  {
    // The stream lives in a block of its own, so it is closed and the whole file is on disk before
    // add reads it.
    std::ofstream out(file, std::ios::binary);
    // Writes the lowest bytes of a number, low byte first, as RIFF wants them: word(4000, 4) gives
    // a0 0f 00 00.
    auto word = [&](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
    };
    const std::uint32_t data = 4000;
    out << "RIFF";
    // A RIFF size counts what follows its first 8 bytes: 4 for WAVE, 24 for the format chunk, 8
    // for the head of the data chunk and then the data, so 36 + 4000 = 4036.
    word(36 + data, 4);
    out << "WAVEfmt ";
    word(16, 4), word(0x55, 2), word(1, 2), word(8000, 4), word(16000, 4), word(2, 2), word(16, 2);
    out << "data";
    word(data, 4);
    // An MP3 frame begins with a run of set bits, so a decoder finds no frame in zeros.
    for (std::uint32_t i = 0; i < data; ++i) out.put(0);
  }
  imports().add({file});
  settle();
  EXPECT_EQ(imports().refusal(), (ImportRefusal{ImportRefusal::Undecodable{"Empty.wav"}}));
  EXPECT_TRUE(recordFolders().empty());
  // This refusal comes later than those for a wrong kind or length: the record folder already
  // exists when decoding fails, so it has to be moved away.
  ASSERT_EQ(trash->moved.size(), 1u) << "the record folder goes to the Trash";
  EXPECT_TRUE(stagingIsEmpty());
  EXPECT_TRUE(probeOf(model->records()).busyFolders().empty());
}

TEST_F(AudioImportsTest, ALaunchPutsUnfinishedImportsInTheTrashAndEmptiesTheStaging) {
  const auto recordings = dataFolder() / "Recordings";
  // Plants the folder of an import that was cut off: details in the state importing, plus the
  // named files. It must run before launch, since the test is about what a launch finds.
  auto unfinished = [&](const std::string& name, const std::vector<std::string>& files) {
    RecordingDetails details;
    details.id = base::UUID::random();
    details.state = RecordingDetails::State::importing;
    details.source = RecordingDetails::Origin::file;
    details.file = RecordingDetails::ImportedFile{"Call.m4a", "m4a", 44'100, 10, {}};
    const auto folder = recordings / name;
    fs::create_directories(folder);
    EXPECT_TRUE(DetailsStore::write(details, folder, base::UUID::random()));
    for (const auto& file : files) std::ofstream(folder / file) << "x";
    return folder;
  };
  const auto withCopy = unfinished("2024-05-01 102030", {"source.m4a"});
  const auto withTrack = unfinished("2024-05-01 112030", {"file.caf"});
  const auto empty = unfinished("2024-05-01 122030", {});
  fs::create_directories(dataFolder() / "Importing" / "LEFT-OVER");
  std::ofstream(dataFolder() / "Importing" / "LEFT-OVER" / "source.mp3") << "x";

  launch();
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();  // the launch fills a new store behind it
  main.drain();
  // The comparison takes in the order as well: the two folders are moved in the order of their
  // names. Either file, copy or track, is enough for a folder to be moved.
  EXPECT_EQ(trash->moved, (std::vector<fs::path>{withCopy, withTrack}));
  EXPECT_TRUE(fs::exists(empty)) << "a folder with neither its copy nor its track is left alone";
  EXPECT_FALSE(fs::exists(dataFolder() / "Importing"));
}

TEST(AudioImportEvents, TheKindOfAFileIsToldByItsExtension) {
  // Case does not count, and several extensions share a kind: AAC gives m4a, aif gives aiff, m4v
  // gives mp4. An unknown or empty extension gives other, not an error.
  const std::pair<const char*, const char*> cases[] = {
      {"m4a", "m4a"}, {"AAC", "m4a"}, {"aif", "aiff"}, {"AIFF", "aiff"}, {"mp4", "mp4"},   {"m4v", "mp4"},
      {"mp3", "mp3"}, {"wav", "wav"}, {"caf", "caf"},  {"MOV", "mov"},   {"txt", "other"}, {"", "other"},
  };
  for (const auto& [extension, kind] : cases)
    EXPECT_EQ(tallowmere::AudioImportEvents::importedKind(extension).text(), kind) << extension;
}

}  // namespace
}  // namespace appmodeltest
