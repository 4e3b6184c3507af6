// The record view on a three-hour transcript of 5,000 turns, offscreen: from making the view to
// the first paint of the transcript (its lines taken, laid out and the first screen drawn), and the
// cost of one beat of playback while the record plays (the model and player read again, the
// playing row's marked words repainted).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/Record/RecordView.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "bench/LibraryBenchSupport.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Localization/Strings.hpp"

namespace {

using namespace tallowmere;

constexpr int turnCount = 5'000;
constexpr double recordLength = 3 * 3600;

using qtbench::english;
using qtbench::qtApplication;

// A player that is always playing the open record at the position the benchmark sets.
class BenchPlayer final : public LibraryPlayer {
 public:
  State state() const override { return State::playing; }
  std::optional<base::UUID> loadedRecordID() const override { return loaded; }
  double position() const override { return at; }
  void open(const base::UUID& id, const std::filesystem::path&, double, double position,
            std::optional<std::vector<std::filesystem::path>>) override {
    loaded = id;
    at = position;
  }
  void close() override {}
  void seek(double position) override { at = position; }
  void play() override {}
  void pause() override {}
  void toggle() override {}
  void scrub(double position) override { at = position; }
  void endScrub() override {}
  bool hasPlayedThisRecord() const override { return true; }
  void playMoment(double, double) override {}
  void stopMoment() override {}
  bool playsMoment() const override { return false; }
  base::Observation observe(std::function<void()> observer) override {
    observers.push_back(std::move(observer));
    return {};
  }
  void beat(double position) {
    at = position;
    for (auto& observer : observers) observer();
  }

  std::optional<base::UUID> loaded;
  double at = 0;
  std::vector<std::function<void()>> observers;
};

OpenRecord threeHours() {
  OpenRecord record;
  record.id = librarybench::numbered(9, 1);
  record.title = "Quarterly planning";
  record.length = recordLength;
  record.state = LibraryRowState{LibraryRowState::None{}};
  OpenRecord::Body::Lines body;
  const double each = recordLength / turnCount;
  for (int n = 0; n < turnCount; ++n) {
    DisplayLine::Turn turn;
    turn.start = n * each;
    const int voice = (n * 7 / 3) % 5;
    turn.speaker.value = SpeakerLabel::Unnamed{voice + 1};
    turn.voiceIDs = {librarybench::numbered(8, voice)};
    turn.opensRun = n == 0 || (n * 7 / 3) % 5 != ((n - 1) * 7 / 3) % 5;
    turn.text = "We looked at the numbers for turn " + std::to_string(n) +
                " and agreed that the next step is to ask the team what they need before Friday.";
    turn.segments = {{n, turn.voiceIDs.front(), turn.start, turn.start + each * 0.9, turn.text}};
    body.lines.push_back(DisplayLine{n, std::move(turn)});
  }
  record.body.value = std::move(body);
  return record;
}

struct Opened {
  base::ManualMainQueue main;
  std::shared_ptr<librarybench::BenchLibraryApp> app = librarybench::benchApp(main);
  std::shared_ptr<BenchPlayer> player = std::make_shared<BenchPlayer>();
  std::shared_ptr<LibraryModel> model;

  Opened() {
    app->playerInUse = player;
    model = LibraryModel::make(app);
    const OpenRecord record = threeHours();
    player->open(record.id, {}, record.length, 0, std::nullopt);
    model->setOpen(record);
    model->lines().linesVersion.set(1);
    main.drain();
  }
};

void BM_RecordViewFirstPaint(benchmark::State& state) {
  qtApplication();
  Opened opened;
  for (auto _ : state) {
    app::RecordView view(opened.model, english(), {});
    view.resize(900, 800);
    view.show();
    view.refresh();
    const QImage painted = view.transcript().viewport()->grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
  }
}
BENCHMARK(BM_RecordViewFirstPaint)->Unit(benchmark::kMillisecond);

void BM_RecordViewPlaybackBeat(benchmark::State& state) {
  qtApplication();
  Opened opened;
  app::RecordView view(opened.model, english(), {});
  view.resize(900, 800);
  view.show();
  view.refresh();
  // The rest of the transcript is laid out in batches after the first paint; let them finish.
  for (int turn = 0; turn < 200; ++turn) QCoreApplication::processEvents();
  double position = 600;
  for (auto _ : state) {
    position += 0.1;
    opened.player->beat(position);
    // The view's refresh and the repaint of the playing row.
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_RecordViewPlaybackBeat)->Unit(benchmark::kMicrosecond);

}  // namespace
