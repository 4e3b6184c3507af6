// The problem-report form, each pair taking turns in one run: a redraw of its pictures section holding ten pictures of
// 10 MB each, beside painting the ten cached thumbnails alone (goal: at most 1.5 times as long); and the recording
// row's update at each of the draft model's beats, beside setting one label's text in a plain loop (goal: at most twice
// as long).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/Reports/ReportPictures.hpp"
#include "app/Reports/ReportVoiceNote.hpp"
#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/ReportsAccount.hpp"
#include "core/Service/ServiceClient.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Reports/QtReportImageCoder.hpp"

namespace {

using namespace tallowmere;
using tallowmere::app::reports::ReportPictures;
using tallowmere::app::reports::ReportThumbnails;
using tallowmere::app::reports::ReportVoiceNote;

class ReportWindowsBenchQueue final : public base::MainQueue {
 public:
  void post(Work work) override { work(); }
  bool isMainThread() const override { return true; }
};

// A picture of noise, so PNG cannot make it small: about 10 MB.
QByteArray reportWindowsBenchPicture(int seed) {
  QImage image(1900, 1800, QImage::Format_RGB32);
  QRandomGenerator random(quint32(seed + 1));
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = random.generate();
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", 100);
  return bytes;
}

// A kept draft of ten such pictures, and its model, over a folder removed at exit.
struct ReportWindowsBenchDraft {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("report-windows-bench-" + base::UUID::random().text());
  ReportWindowsBenchQueue main;
  std::shared_ptr<marlowgate::Log> log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; });
  std::shared_ptr<ReportDraftModel> model;

  ReportWindowsBenchDraft() {
    const auto user = base::UUID::random();
    ReportDraftStore store(folder, user, log);
    ReportDraft draft(base::UUID::random(), {1'700'000'000'000, 0});
    draft.text = "Ten pictures";
    for (int index = 0; index < 10; ++index) {
      const auto id = base::UUID::random();
      ReportDraft::Image image{
          id, id.text() + ".png", "picture-" + std::to_string(index) + ".png", ReportImageSource::dropped, "image/png",
          0};
      const auto bytes = reportWindowsBenchPicture(index);
      image.bytes = bytes.size();
      const auto file = *store.imageFile(draft.clientID, image);
      (void)base::files::makeFolders(file.parent_path());
      (void)base::files::writeAtomically(file, std::string(bytes.begin(), bytes.end()));
      draft.images.push_back(image);
    }
    (void)store.write(draft);
    auto account = std::make_shared<NoReportsAccount>();
    auto sender = ReportSender::make({store, account, std::make_shared<NoService>(), nullptr, log,
                                      [] {
                                        return marlowgate::Timestamp{1'700'000'000'000, 0};
                                      },
                                      nullptr, &main, [](std::function<void()>) {},
                                      [](double, std::function<void()>) -> ReportSender::Cancel { return [] {}; }});
    model = ReportDraftModel::make({store, sender, account, nullptr, std::make_shared<platform::QtReportImageCoder>(),
                                    log, nullptr,
                                    [] {
                                      return marlowgate::Timestamp{1'700'000'000'000, 0};
                                    },
                                    [] { return false; }, nullptr, nullptr, false, AppInfo{"2.1", "417", "", false},
                                    "bench", "bench", &main, [](std::function<void()> work) { work(); },
                                    [](double, std::function<void()>) -> ReportDraftModel::Cancel { return [] {}; }});
  }
  ~ReportWindowsBenchDraft() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

ReportWindowsBenchDraft& reportWindowsBenchDraft() {
  static ReportWindowsBenchDraft draft;
  return draft;
}

const tallowmere::app::settings::Look reportWindowsBenchLook() { return {qtbench::english(), Appearance{}}; }

// The pictures section with every thumbnail made (made once, on the loader's workers).
ReportPictures& reportWindowsBenchSection() {
  static ReportPictures* section = [] {
    auto* made = new ReportPictures(
        reportWindowsBenchDraft().model, [] {}, reportWindowsBenchLook());
    made->setFixedWidth(480);
    made->show();
    QElapsedTimer waited;
    waited.start();
    const auto all = [&] {
      for (const auto& image : reportWindowsBenchDraft().model->draft().images)
        if (!made->thumbnails().picture(image.id)) return false;
      return true;
    };
    while (!all() && waited.elapsed() < 120'000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return made;
  }();
  return *section;
}

// A redraw of the section beside painting its ten cached thumbnails alone, taking turns.
void ReportFormRedrawWithTenLargePictures(benchmark::State& state) {
  qtbench::qtApplication();
  auto& section = reportWindowsBenchSection();
  std::vector<const QPixmap*> pictures;
  for (const auto& image : reportWindowsBenchDraft().model->draft().images)
    pictures.push_back(section.thumbnails().picture(image.id));
  QImage canvas(section.size(), QImage::Format_ARGB32_Premultiplied);
  QImage plainCanvas(section.size(), QImage::Format_ARGB32_Premultiplied);
  bench::runPaired(state, {[&] {
                     section.render(&canvas);
                     benchmark::DoNotOptimize(canvas.constBits());
                   }},
                   {[&] {
                     QPainter painter(&plainCanvas);
                     int index = 0;
                     for (const auto* picture : pictures) {
                       if (picture)
                         painter.drawPixmap(QRect((index % 4) * 100, (index / 4) * 80, ReportThumbnails::cellWidth,
                                                  ReportThumbnails::cellHeight),
                                            *picture);
                       ++index;
                     }
                     painter.end();
                     benchmark::DoNotOptimize(plainCanvas.constBits());
                   }});
}
BENCHMARK(ReportFormRedrawWithTenLargePictures)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The recording row's update at a beat beside one label's text set in a plain loop, taking turns.
void ReportRecordingRowBeat(benchmark::State& state) {
  qtbench::qtApplication();
  static auto* voice = new ReportVoiceNote(reportWindowsBenchDraft().model, {}, reportWindowsBenchLook(), nullptr);
  static auto* label = new QLabel;
  double seconds = 0;
  int count = 0;
  bench::runPaired(state, {[&] {
                     seconds += 0.1;
                     if (seconds > 600) seconds = 0;
                     voice->showRecording({seconds, std::fmod(seconds, 1.0)});
                   }},
                   {[&] { label->setText(QString::number(++count)); }}, {.rounds = 9, .roundSeconds = 0.05});
}
BENCHMARK(ReportRecordingRowBeat)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
