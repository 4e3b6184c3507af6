// The people screen as a person types in its find box, over 2,000 people, beside the people
// model's own filtering alone (the screen should cost at most half again as much); and the strip
// of voices still to name with 5,000 marks, beside a plain loop painting 5,000 rounded rectangles
// (at most 1.3 times as long). Offscreen, all on the calling thread.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>
#include <QPainter>
#include <filesystem>

#include "app/People/PeopleListView.hpp"
#include "app/People/PeopleScreen.hpp"
#include "app/Record/Naming/VoiceStrip.hpp"
#include "base/MainQueue.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/People/PeopleActJournal.hpp"
#include "core/People/PeopleLibrary.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleRecordFiles.hpp"
#include "core/Undo/UndoManager.hpp"

namespace {

using namespace tallowmere;

// No act runs in these benchmarks: the record files are never asked for.
class PeopleBenchFiles final : public PeopleRecordFiles {
 public:
  // Reads come back empty and writes report failure, so an act run by mistake in these benchmarks
  // would get no record data from here and could not save any.
  std::optional<Transcript> readTranscript(const Path&) override { return std::nullopt; }
  std::optional<RecordingDetails> readDetails(const Path&) override { return std::nullopt; }
  bool writeTranscript(const Transcript&, const Path&) override { return false; }
  bool writeDetails(const RecordingDetails&, const Path&) override { return false; }
  RecordingStore::FolderAccessHold holdAccess(const Path&) override { return {}; }
};

// A library of 2,000 people ("Given Family" names over a few hundred given names), no records.
class PeopleBenchLibrary final : public PeopleLibrary {
 public:
  // Each person is worked out from n alone, so each run filters the same list: n = 13 gives "Bob1
  // Family13", from given[1], 13 / 12 = 1 and 13 % 97 = 13.
  PeopleBenchLibrary() {
    // The result is dereferenced unchecked, so this text must stay one that fromText can parse.
    const auto at = *marlowgate::Timestamp::fromText("2026-01-05T10:00:00.000+01:00");
    const char* given[] = {"Ann", "Bob", "Cyrus", "Dana", "Emil", "Fay", "Gus", "Hana", "Ivo", "Jo", "Kai", "Lea"};
    for (int n = 0; n < 2000; ++n) {
      PersonRow p;
      p.id = base::UUID::nameBased(base::UUID{}, "bench person " + std::to_string(n));
      p.createdAt = p.updatedAt = at;
      p.name = std::string(given[n % 12]) + std::to_string(n / 12) + " Family" + std::to_string(n % 97);
      // The key is derived from the name, so the name has to be set first.
      p.nameKey = Attendees::key(p.name);
      snapshot_.people.push_back(std::move(p));
    }
  }
  base::MainQueue& mainQueue() override { return main_; }
  const RecordStoreSnapshot& storeSnapshot() const override { return snapshot_; }
  // The snapshot is filled in the constructor and not changed afterwards, so one fixed version
  // holds for the library's whole life.
  std::int64_t storeSnapshotVersion() const override { return 1; }
  RecordStore* recordStore() override { return nullptr; }
  // A fixed time, the one all the people were created at. It relies on the list not being empty,
  // as front() on an empty vector is undefined.
  marlowgate::Timestamp now() const override { return snapshot_.people.front().createdAt; }
  void record(const TallowmereEvent&) override {}
  std::vector<SharingPartner> peopleYouShareWith() const override { return {}; }
  std::string collationLocale() const override { return "en"; }
  UndoManager& undoManager() override { return undo_; }
  std::string undoActionName(LibraryUndoAction) const override { return {}; }
  void reopenSelected() override {}
  void recordFilesChanged() override {}
  void setUserName(const std::string&) override {}
  LibraryScreen screen() const override { return screen_; }
  void setScreen(LibraryScreen screen) override { screen_ = screen; }
  std::optional<LibraryListFilter> listFilter() const override { return std::nullopt; }
  void setListFilter(std::optional<LibraryListFilter>) override {}
  std::vector<base::UUID> listedRecords() const override { return {}; }
  void selectRecord(const base::UUID&) override {}
  // Runs the work at once on the calling thread, so it has finished when this returns and its time
  // falls to the caller.
  void queueOnFileWriter(std::function<void()> work) override { work(); }
  PeopleRecordFiles& files() override { return files_; }
  PeopleActJournal& journal() override { return journal_; }

 private:
  base::ManualMainQueue main_;
  RecordStoreSnapshot snapshot_;
  UndoManager undo_;
  LibraryScreen screen_ = LibraryScreen::records;
  PeopleBenchFiles files_;
  PeopleActJournal journal_{std::filesystem::temp_directory_path() / "tallowmere-people-bench-acts"};
};

// The find texts typed a key at a time: narrowing to a few people and widening back to everyone.
const std::string peopleBenchTyped = "ann1 fam";

void BM_PeopleFindModelAlone(benchmark::State& state) {
  PeopleBenchLibrary library;
  auto model = PeopleModel::make(library);
  std::size_t typed = 0;
  for (auto _ : state) {
    // Stepping before use, the eight-character text gives lengths 1 to 8, then 0 for an empty find
    // box, and starts again: nine states, over which the reported time is averaged.
    typed = (typed + 1) % (peopleBenchTyped.size() + 1);
    model->peopleFind.set(peopleBenchTyped.substr(0, typed));
    // Asking for the rows is part of the timed step; DoNotOptimize keeps the compiler from
    // discarding a result nobody reads.
    benchmark::DoNotOptimize(model->peopleRows());
  }
}
BENCHMARK(BM_PeopleFindModelAlone)->Unit(benchmark::kMicrosecond);

void BM_PeopleFindScreen(benchmark::State& state) {
  // Qt needs its application object before the first widget is constructed.
  qtbench::qtApplication();
  PeopleBenchLibrary library;
  auto model = PeopleModel::make(library);
  model->openScreen(LibraryScreen::people);
  // Declared after the library and the model it is built on, so it is destroyed before them.
  app::PeopleScreen screen(*model, {}, qtbench::english(), Appearance{});
  screen.resize(760, 600);
  screen.show();
  std::size_t typed = 0;
  for (auto _ : state) {
    // The same sequence of find texts as in the model's benchmark, so the two times can be
    // compared.
    typed = (typed + 1) % (peopleBenchTyped.size() + 1);
    model->peopleFind.set(peopleBenchTyped.substr(0, typed));
    // The loop neither drains the library's main queue nor runs Qt's events, so the screen is
    // brought up to date by a direct call.
    screen.refresh();
    // repaint() paints before it returns; update() would only post a request to an event loop that
    // does not run here.
    screen.list().viewport()->repaint();  // the first screen of rows, as the person sees it
  }
}
BENCHMARK(BM_PeopleFindScreen)->Unit(benchmark::kMicrosecond);

// The second value runs from 0 to 4999 * 2.16 = 10797.84, just inside the 10,800 given to
// setPlaces. Each third mark, from n = 0, is a suggestion: 1,667 of them beside 3,333 unnamed.
std::vector<StripPlace> voiceStripBenchPlaces() {
  std::vector<StripPlace> places;
  for (int n = 0; n < 5000; ++n)
    places.push_back({std::int64_t(n) * 2,
                      n * 2.16,
                      {},
                      {},
                      n % 3 ? VoiceState{VoiceState::Unnamed{}} : VoiceState{VoiceState::Suggested{"Ann", 1}}});
  return places;
}

void BM_VoiceStripPaint(benchmark::State& state) {
  qtbench::qtApplication();
  app::VoiceStrip strip(qtbench::english(), Appearance{});
  strip.resize(app::VoiceStrip::stripWidth, 900);
  // Set once before the loop, so that the timed part is the painting alone.
  strip.setPlaces(voiceStripBenchPlaces(), 3 * 3600);
  QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) strip.render(&image);
}
BENCHMARK(BM_VoiceStripPaint)->Unit(benchmark::kMicrosecond);

// The image has the strip's width and height, so both benchmarks paint the same area.
void BM_FiveThousandRoundedRectangles(benchmark::State& state) {
  QImage image(app::VoiceStrip::stripWidth, 900, QImage::Format_ARGB32_Premultiplied);
  const QColor orange(255, 149, 0);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A new QImage is uninitialised, and without this fill the antialiased edges would blend with
    // those of the round before.
    painter.fillRect(image.rect(), Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    // The last rectangle starts at 4999 * 0.179, about 894.8, and is 3 high, so all of them fit in
    // the 900 pixels; neighbours overlap heavily.
    for (int n = 0; n < 5000; ++n) painter.drawRoundedRect(QRectF(2, n * 0.179, 6, 3), 1, 1);
  }
}
BENCHMARK(BM_FiveThousandRoundedRectangles)->Unit(benchmark::kMicrosecond);

}  // namespace
