// One keystroke in the speaker name field of a record with a three-hour transcript of 5,000 turns,
// offscreen: the key event in the field of the shown record view, the library model's work for the
// new draft and the view's refresh and repaint; beside the library model's `updateDraft` alone
// with the same drafts. The record is opened as the library opens it, from its details and
// transcript on disk, so that it can be named.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>

#include "app/Library/LibraryWords.hpp"
#include "app/Record/Naming/NameSuggestionList.hpp"
#include "app/Record/Naming/NamingFieldHost.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/Transcript/TranscriptLinesModel.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TranscriptRowDelegate.hpp"
#include "app/Record/Transcript/TurnTextLayout.hpp"
#include "bench/LibraryBenchSupport.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using namespace tallowmere;

constexpr int namingTurnCount = 5'000;
constexpr double namingRecordLength = 3 * 3600;
constexpr int namingVoiceCount = 5;  // voice 1 is the person's own
// The voice named in the benchmarks; it has no guess, so the field opens empty.
constexpr int namedVoice = 2;
// Each keystroke turns one draft into the other: "e" typed after the first, Backspace after the second.
const std::string draftBefore = "Grac";
const std::string draftAfter = "Grace";

base::UUID namingVoiceID(int n) { return librarybench::numbered(8, n); }
Timestamp namingStart() { return *Timestamp::fromText("2026-06-10T09:00:00.000+02:00"); }

RecordingDetails namingDetails(const base::UUID& id) {
  RecordingDetails details;
  details.id = id;
  details.title = "Quarterly planning";
  details.startedAt = namingStart();
  details.length = Seconds(namingRecordLength);
  for (const char* name : {"Ada Lovelace", "Bob Marley", "Grace Hopper"}) {
    RecordingDetails::Attendee attendee;
    attendee.id = base::UUID::nameBased(base::UUID{}, name);
    attendee.name = name;
    details.attendees.push_back(attendee);
  }
  return details;
}

Transcript namingTranscript(const base::UUID& id) {
  Transcript transcript;
  transcript.id = librarybench::numbered(10, 1);
  transcript.recordingID = id;
  transcript.resultID = librarybench::numbered(11, 1);
  transcript.heldAt = namingStart();
  for (int n = 1; n <= namingVoiceCount; ++n) {
    Transcript::Voice voice;
    voice.id = namingVoiceID(n);
    voice.number = n;
    voice.isUser = n == 1;
    transcript.voices.push_back(voice);
  }
  const double each = namingRecordLength / namingTurnCount;
  for (int n = 0; n < namingTurnCount; ++n) {
    const int voice = 1 + (n * 7 / 3) % namingVoiceCount;
    transcript.turns.push_back({namingVoiceID(voice), Seconds(n * each), Seconds(n * each + each * 0.9),
                                "We looked at the numbers for turn " + std::to_string(n) +
                                    " and agreed that the next step is to ask the team what they need."});
  }
  return transcript;
}

std::optional<Transcript> transcriptOnDisk(const std::filesystem::path& folder) {
  auto read = marlowgate::VersionedFile::read(folder / TranscriptStore::fileName, FileKinds::transcript());
  return read ? std::optional(std::move(read->record)) : std::nullopt;
}

// The library with one more record, written to disk and opened from the list, its naming ready.
struct NamingRecord {
  base::ManualMainQueue main;
  std::shared_ptr<librarybench::BenchLibraryApp> app = librarybench::benchApp(main);
  std::shared_ptr<LibraryModel> model;
  base::UUID id = librarybench::numbered(9, 2);
  std::filesystem::path folder = bench::runFolder("tallowmere-naming-bench") / "Quarterly planning";
  std::string failure;  // why the record could not be made or opened; empty when it was

  NamingRecord() {
    std::filesystem::create_directories(folder);
    const base::UUID& userID = app->environment().identifiers.userID;
    if (!DetailsStore::write(namingDetails(id), folder, userID) ||
        !marlowgate::VersionedFile::write(namingTranscript(id), folder / TranscriptStore::fileName,
                                          FileKinds::transcript(), userID)) {
      failure = "the record's files could not be written";
      return;
    }
    app->transcriptAt = transcriptOnDisk;
    RecordRow row;
    row.id = id;
    row.folderPath = folder.string();
    row.title = "Quarterly planning";
    row.startedAt = namingStart();
    row.length = namingRecordLength;
    row.state = RecordRow::State::held;
    row.voices = namingVoiceCount;
    row.audioAvailable = false;
    app->snapshot.records.insert(app->snapshot.records.begin(), row);
    ++app->version;
    model = LibraryModel::make(app);
    model->naming().speakerWords = [](const SpeakerLabel& label) {
      return app::LibraryWords::label(qtbench::english(), label);
    };
    model->openRecord().select(id, OpenSource::list);
    main.drain();
    if (!model->naming().context()) failure = "the record opened without its naming";
  }

  // The segments of the voice's first run as the open record shows it, as a click on its label
  // hands them to the model.
  std::optional<std::vector<std::int64_t>> firstRun(const base::UUID& voiceID) const {
    for (const auto& line : model->lines().shownLines()) {
      const auto* turn = line.turn();
      if (!turn || !turn->opensRun || turn->voiceIDs.empty() || turn->voiceIDs.front() != voiceID) continue;
      std::vector<std::int64_t> segments;
      for (const auto& segment : turn->segments) segments.push_back(segment.index);
      return segments;
    }
    return std::nullopt;
  }

  // Opens the field on the named voice's first run; false when the model did not open it.
  bool beginNaming() {
    const auto segments = firstRun(namingVoiceID(namedVoice));
    if (!segments) return false;
    model->namingField().beginNaming(namingVoiceID(namedVoice), *segments, false, false);
    main.drain();
    return *model->namingField().editingVoice == namingVoiceID(namedVoice);
  }
};

// Counts the paint events of every widget of the application.
class PaintCount final : public QObject {
 public:
  PaintCount() { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintCount() override { QCoreApplication::instance()->removeEventFilter(this); }
  std::int64_t paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The model's notices, then the view's refresh and the repaints it asked for.
void settleView(base::ManualMainQueue& main) {
  main.drain();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

// The record view shown with its naming field open on the voice, "Grac" typed into it.
struct NamingFieldShown {
  NamingRecord record;
  std::unique_ptr<app::RecordView> view;
  std::string failure;
  bool typed = false;

  NamingFieldShown() {
    if (!(failure = record.failure).empty()) return;
    view = std::make_unique<app::RecordView>(record.model, qtbench::english(), Appearance{});
    view->resize(900, 800);
    view->show();
    view->refresh();
    // The rest of the transcript is laid out in batches after the first paint; let them finish.
    for (int turn = 0; turn < 200; ++turn) settleView(record.main);
    if (!record.beginNaming()) {
      failure = "the naming field did not open on the voice";
      return;
    }
    settleView(record.main);
    app::SpeakerNameField& field = view->naming().field();
    if (!view->naming().isShown() || !field.isVisible()) {
      failure = "the record view does not show the naming field";
      return;
    }
    for (const QChar letter : QString::fromStdString(draftBefore))
      qtbench::pressKey(field, Qt::Key(letter.toUpper().unicode()), QString(letter));
    settleView(record.main);
    if (*record.model->namingField().draft != draftBefore || field.text().toStdString() != draftBefore)
      failure = "typing in the field did not change the draft";
  }

  // "e" typed, or taken back: the key event, the model's notices, the refresh and its repaints.
  bool keystroke() {
    app::SpeakerNameField& field = view->naming().field();
    if (typed)
      qtbench::pressKey(field, Qt::Key_Backspace, {});
    else
      qtbench::pressKey(field, Qt::Key_E, "e");
    settleView(record.main);
    typed = !typed;
    return *record.model->namingField().draft == (typed ? draftAfter : draftBefore);
  }
};

// The library model alone with its naming field open on the voice, the same drafts handed to it.
struct NamingDraftAlone {
  NamingRecord record;
  std::string failure;
  bool typed = false;

  NamingDraftAlone() {
    if (!(failure = record.failure).empty()) return;
    if (!record.beginNaming()) {
      failure = "the naming field did not open on the voice";
      return;
    }
    record.model->namingField().updateDraft(draftBefore);
    record.main.drain();
  }

  bool keystroke() {
    typed = !typed;
    record.model->namingField().updateDraft(typed ? draftAfter : draftBefore);
    record.main.drain();
    return *record.model->namingField().draft == (typed ? draftAfter : draftBefore);
  }
};

// A key in the shown field beside the model's `updateDraft` alone, taking turns (goal: the slowest
// key painted within one frame at 60 Hz; the bound, the slowest `updateDraft` alone). The ratio
// says what the field and the view add to the model's work; every key but the first is timed.
void BM_NamingFieldKeystrokeBesideUpdateDraft(benchmark::State& state) {
  qtbench::qtApplication();
  NamingFieldShown shown;
  if (!shown.failure.empty()) return state.SkipWithError(shown.failure.c_str());
  NamingDraftAlone alone;
  if (!alone.failure.empty()) return state.SkipWithError(alone.failure.c_str());
  PaintCount painted;
  bench::KeyTimes keys, drafts;
  bool warmed = false;
  bench::runPaired(state, {[&] {
                     const auto key = [&] {
                       if (!shown.keystroke()) state.SkipWithError("a keystroke did not change the draft");
                     };
                     if (warmed)
                       keys.time(key);
                     else
                       key();
                     warmed = true;
                   }},
                   {[&] {
                     const auto draft = [&] {
                       if (!alone.keystroke()) state.SkipWithError("updateDraft did not change the draft");
                     };
                     if (warmed)
                       drafts.time(draft);
                     else
                       draft();
                   }});
  if (!state.error_occurred() && painted.paints == 0) state.SkipWithError("the keystrokes repainted nothing");
  state.counters["paints"] = double(painted.paints);
  if (!state.error_occurred()) bench::showFrameGoal(state, keys, drafts, "updateDraft alone");
}
BENCHMARK(BM_NamingFieldKeystrokeBesideUpdateDraft)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What bounds a key: the work a key cannot do without, done plainly beside the key in the same
// view, taking turns. The library model's `updateDraft` with the same drafts (on a record of its
// own, as the anchor runs it); the words of the rows in sight that show the voice's label laid out
// again, as a name of another length moves them; and the same widgets repainted with nothing
// changed (the field, its box, the suggestions and those rows), as Qt paints them. Left out: the
// field's own handling of the key.
void BM_NamingFieldKeystrokeBesideItsRepaintAlone(benchmark::State& state) {
  qtbench::qtApplication();
  NamingFieldShown shown;
  if (!shown.failure.empty()) return state.SkipWithError(shown.failure.c_str());
  NamingDraftAlone alone;
  if (!alone.failure.empty()) return state.SkipWithError(alone.failure.c_str());
  app::TranscriptLinesView& transcript = shown.view->transcript();
  const QRect sight = transcript.viewport()->rect();
  std::vector<QRect> labelled;
  struct Words {
    QString name;
    QString words;
  };
  std::vector<Words> laidOut;
  const auto& lines = transcript.lines();
  const app::TranscriptRowDelegate& rows = transcript.rows();
  for (const int row : lines.runHeadsOf(namingVoiceID(namedVoice))) {
    const QRect rect = transcript.rowRect(lines.lines()[std::size_t(row)].index);
    if (!rect.intersects(sight)) continue;
    labelled.push_back(rect);
    const app::TurnTextLayout* layout = rows.turnLayout(row);
    if (!layout) return state.SkipWithError("a row of the voice in sight has no words laid out");
    const QString text = layout->layout().text();
    laidOut.push_back({text.left(layout->wordsOffset() - 1), text.mid(layout->wordsOffset())});
  }
  if (labelled.empty()) return state.SkipWithError("no row of the voice is in sight");
  app::NamingFieldHost& naming = shown.view->naming();
  PaintCount painted;
  bench::runPaired(state, {[&] {
                     if (!shown.keystroke()) state.SkipWithError("a keystroke did not change the draft");
                   }},
                   {[&] {
                     if (!alone.keystroke()) state.SkipWithError("updateDraft did not change the draft");
                     for (const Words& row : laidOut) {
                       const app::TurnTextLayout layout(row.name, row.words, rows.wordsWidth());
                       benchmark::DoNotOptimize(layout.height());
                     }
                     naming.field().update();
                     naming.field().parentWidget()->update();
                     naming.suggestions().update();
                     for (const QRect& rect : labelled) transcript.viewport()->update(rect);
                     settleView(shown.record.main);
                   }},
                   {.bounds = "BM_NamingFieldKeystrokeBesideUpdateDraft"});
  state.counters["rowsRepainted"] = double(labelled.size());
  state.counters["paints"] = double(painted.paints);
}
BENCHMARK(BM_NamingFieldKeystrokeBesideItsRepaintAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
