// The problem-report form, each pair taking turns in one run: a redraw of its pictures section holding ten pictures of
// 10 MB each, beside painting the ten cached thumbnails alone (goal: at most 1.5 times as long), with what bounds it;
// and the recording row's update at each of the draft model's beats, beside setting one label's text in a plain loop
// (goal: at most twice as long).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/Panel/LevelMeter.hpp"
#include "app/Reports/ReportPictures.hpp"
#include "app/Reports/ReportVoiceNote.hpp"
#include "app/UI/Typography.hpp"
#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Localization/Keys.hpp"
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

// The section's own redraw beside `paint` drawing on a canvas of the section's size, taking turns.
void reportWindowsBenchRedrawBeside(benchmark::State& state, QWidget& section,
                                    const std::function<void(QPainter&)>& paint, bench::PairedOptions options = {}) {
  QImage canvas(section.size(), QImage::Format_ARGB32_Premultiplied);
  QImage plainCanvas(section.size(), QImage::Format_ARGB32_Premultiplied);
  bench::runPaired(state, {[&] {
                     section.render(&canvas);
                     benchmark::DoNotOptimize(canvas.constBits());
                   }},
                   {[&] {
                     QPainter painter(&plainCanvas);
                     paint(painter);
                     painter.end();
                     benchmark::DoNotOptimize(plainCanvas.constBits());
                   }},
                   options);
}

// The anchor's drawing: the section's ten cached thumbnails alone, at a grid of its own, as stored.
std::function<void(QPainter&)> reportWindowsBenchThumbnailsAlone(ReportPictures& section) {
  std::vector<const QPixmap*> pictures;
  for (const auto& image : reportWindowsBenchDraft().model->draft().images)
    pictures.push_back(section.thumbnails().picture(image.id));
  return [pictures](QPainter& painter) {
    int index = 0;
    for (const auto* picture : pictures) {
      if (picture)
        painter.drawPixmap(
            QRect((index % 4) * 100, (index / 4) * 80, ReportThumbnails::cellWidth, ReportThumbnails::cellHeight),
            *picture);
      ++index;
    }
  };
}

// A redraw of the section beside painting its ten cached thumbnails alone, taking turns.
void ReportFormRedrawWithTenLargePictures(benchmark::State& state) {
  qtbench::qtApplication();
  auto& section = reportWindowsBenchSection();
  reportWindowsBenchRedrawBeside(state, section, reportWindowsBenchThumbnailsAlone(section), {.goal = 1.5});
}
BENCHMARK(ReportFormRedrawWithTenLargePictures)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The section's place of a child named so, and the words it shows.
QRect reportWindowsBenchPlace(QWidget& section, QWidget* child) {
  return child ? QRect(child->mapTo(&section, QPoint(0, 0)), child->size()) : QRect();
}

// One painter drawing everything the section shows where it shows it: the heading, the screenshot
// button's frame and words, the drop area's rounded box, each picture in its rounded corners with
// its round mark and its name, and the line under them while it shows. The thumbnails alone are a
// tenth of what a person sees redrawn; this is all of it, done as plainly as Qt paints, with no
// widget walked, and with the least a redraw needs: the heading's words laid out once, and the
// button's face, the drop area's box and the grid of cells (pictures, marks and names) made once and
// copied, as the section keeps them. None when the section does not show its ten pictures.
std::function<void(QPainter&)> reportWindowsBenchWhatItShows(ReportPictures& section) {
  const auto look = reportWindowsBenchLook();
  auto* button = section.findChild<QPushButton*>("report.takeScreenshot");
  const QRect buttonPlace = reportWindowsBenchPlace(section, button);
  const QRect area = reportWindowsBenchPlace(section, section.findChild<QWidget*>("report.dropArea"));
  const auto* more = section.findChild<QLabel*>("report.dropMore");
  const QRect morePlace = reportWindowsBenchPlace(section, const_cast<QLabel*>(more));
  struct Cell {
    QPixmap picture;  // the thumbnail scaled into the box and cut to its rounded corners
    QRect box;
    QRect name;
    QString words;
  };
  const QFont bodyFont = button ? button->font() : QFont();
  const auto rounded = [](const QPixmap* thumbnail) {
    QPixmap made(ReportThumbnails::cellWidth, ReportThumbnails::cellHeight);
    made.fill(Qt::transparent);
    if (!thumbnail) return made;
    QPainter painter(&made);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(made.rect()), 4, 4);
    painter.setClipPath(clip);
    const QSizeF drawn = thumbnail->deviceIndependentSize().scaled(QSizeF(made.size()), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap(QRectF(QPointF(made.width() - drawn.width(), made.height() - drawn.height()) / 2, drawn),
                       *thumbnail, QRectF(thumbnail->rect()));
    return made;
  };
  QPixmap mark(16, 16);
  mark.fill(Qt::transparent);
  {
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.colour(Palette::cardSecondaryText));
    painter.drawEllipse(QRectF(mark.rect()));
    QFont markFont = bodyFont;
    markFont.setPixelSize(9);
    painter.setFont(markFont);
    painter.setPen(look.colour(Palette::windowBackground));
    painter.drawText(QRectF(mark.rect()), Qt::AlignCenter, QStringLiteral("\u2715"));
  }
  std::vector<Cell> cells;
  for (auto* cell : section.findChildren<QWidget*>("report.picture")) {
    const QRect place = reportWindowsBenchPlace(section, cell);
    const auto index = cells.size();
    if (index >= reportWindowsBenchDraft().model->draft().images.size()) return {};
    const auto& image = reportWindowsBenchDraft().model->draft().images[index];
    cells.push_back({rounded(section.thumbnails().picture(image.id)),
                     QRect(place.topLeft(), QSize(ReportThumbnails::cellWidth, ReportThumbnails::cellHeight)),
                     QRect(place.left(), place.top() + ReportThumbnails::cellHeight + 2, ReportThumbnails::cellWidth,
                           place.height() - ReportThumbnails::cellHeight - 2),
                     QString::fromStdString(image.name)});
  }
  if (cells.size() != 10 || !button || !more) return {};
  const QFont headingFont = app::Typography::weighted(app::Typography::body(), QFont::DemiBold);
  const QFont small = app::Typography::subheadline();
  const QFont callout = app::Typography::callout();
  // The button's face and the drop area's rounded box drawn once, as the section keeps them: a
  // redraw copies them.
  const auto drawnOnce = [](QSize size, const std::function<void(QPainter&)>& draw) {
    QPixmap made(size);
    made.fill(Qt::transparent);
    QPainter painter(&made);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return made;
  };
  const QPixmap buttonFace = drawnOnce(buttonPlace.size(), [&](QPainter& painter) {
    const QRectF inside(QPointF(0, 0), QSizeF(buttonPlace.size()));
    painter.setPen(QPen(look.colour(Palette::separator), 1));
    painter.setBrush(look.colour(Palette::cardFill));
    painter.drawRoundedRect(inside.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setFont(bodyFont);
    painter.setPen(look.colour(Palette::label));
    painter.drawText(inside, Qt::AlignCenter, button->text());
  });
  const QPixmap areaFace = drawnOnce(area.size(), [&](QPainter& painter) {
    painter.setPen(QPen(look.colour(Palette::fieldEdge), 0.5));
    painter.setBrush(look.colour(Palette::cardFill));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(area.size())).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
  });
  // The grid of the ten cells (each rounded picture, its mark and its name elided for its width)
  // drawn once on the drop area's fill, as the section keeps it: a redraw copies it.
  const QRect gridPlace =
      reportWindowsBenchPlace(section, section.findChild<QWidget*>("report.picture")->parentWidget());
  QPixmap gridFace(gridPlace.size());
  gridFace.fill(look.colour(Palette::cardFill));
  {
    QPainter painter(&gridFace);
    painter.translate(-gridPlace.topLeft());
    painter.setFont(small);
    painter.setPen(look.colour(Palette::cardSecondaryText));
    for (const auto& cell : cells) {
      painter.drawPixmap(cell.box.topLeft(), cell.picture);
      painter.drawPixmap(cell.box.topLeft() + QPoint(2, 2), mark);
      painter.drawText(cell.name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QFontMetrics(small).elidedText(cell.words, Qt::ElideMiddle, cell.name.width()));
    }
  }
  // With ten pictures the line that asks for more is hidden, and a redraw leaves it out.
  const QString moreWords = more->isHidden() ? QString() : more->text();
  const QRect sectionPlace = section.rect();
  // The heading's words laid out once, as the heading keeps them.
  QStaticText headingWords(look.words(L10n::reportPicturesHeading));
  headingWords.setTextFormat(Qt::PlainText);
  headingWords.prepare(QTransform(), headingFont);
  const QPointF headingPlace(0, buttonPlace.top() + (buttonPlace.height() - QFontMetricsF(headingFont).height()) / 2);
  return [=](QPainter& painter) {
    painter.fillRect(sectionPlace, look.colour(Palette::windowBackground));
    painter.setFont(headingFont);
    painter.setPen(look.colour(Palette::label));
    painter.drawStaticText(headingPlace, headingWords);
    painter.drawPixmap(buttonPlace.topLeft(), buttonFace);
    painter.drawPixmap(area.topLeft(), areaFace);
    painter.drawPixmap(gridPlace.topLeft(), gridFace);
    if (!moreWords.isEmpty()) {
      painter.setFont(callout);
      painter.drawText(morePlace, Qt::AlignLeft | Qt::AlignTop, moreWords);
    }
  };
}

// A redraw of the section beside that one painter, taking turns: what Qt's widgets add to the
// least a redraw draws.
void ReportFormRedrawBesidePaintingWhatItShows(benchmark::State& state) {
  qtbench::qtApplication();
  auto& section = reportWindowsBenchSection();
  const auto whatItShows = reportWindowsBenchWhatItShows(section);
  if (!whatItShows) return state.SkipWithError("the section does not show its ten pictures");
  reportWindowsBenchRedrawBeside(state, section, whatItShows, {.bounds = "ReportFormRedrawWithTenLargePictures"});
}
BENCHMARK(ReportFormRedrawBesidePaintingWhatItShows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// That one painter beside the anchor's ten thumbnails alone, taking turns, each on a canvas of the
// section's size: the least the redraw's goal can reach, against the same anchor in the same run.
void ReportFormPaintingWhatItShowsBesideTheThumbnailsAlone(benchmark::State& state) {
  qtbench::qtApplication();
  auto& section = reportWindowsBenchSection();
  const auto whatItShows = reportWindowsBenchWhatItShows(section);
  if (!whatItShows) return state.SkipWithError("the section does not show its ten pictures");
  const auto thumbnailsAlone = reportWindowsBenchThumbnailsAlone(section);
  QImage canvas(section.size(), QImage::Format_ARGB32_Premultiplied);
  QImage plainCanvas(section.size(), QImage::Format_ARGB32_Premultiplied);
  const auto paintOn = [](QImage& on, const std::function<void(QPainter&)>& paint) {
    QPainter painter(&on);
    paint(painter);
    painter.end();
    benchmark::DoNotOptimize(on.constBits());
  };
  bench::runPaired(state, {[&] { paintOn(canvas, whatItShows); }}, {[&] { paintOn(plainCanvas, thumbnailsAlone); }},
                   {.bounds = "ReportFormRedrawWithTenLargePictures"});
}
BENCHMARK(ReportFormPaintingWhatItShowsBesideTheThumbnailsAlone)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
                   {[&] { label->setText(QString::number(++count)); }}, {.rounds = 9, .roundSeconds = 0.05, .goal = 2});
}
BENCHMARK(ReportRecordingRowBeat)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The beat beside the row's level meter alone, made as the row makes it and given the same levels,
// taking turns: what the rest of the row adds to the meter. Nine beats in ten change nothing else.
void ReportRecordingRowBeatBesideItsLevelBarAlone(benchmark::State& state) {
  qtbench::qtApplication();
  static auto* voice = new ReportVoiceNote(reportWindowsBenchDraft().model, {}, reportWindowsBenchLook(), nullptr);
  static auto* bar = [] {
    auto* made = new app::LevelMeter(app::LevelMeter::Kind::level, Appearance{});
    made->setFixedWidth(80);
    made->setFixedHeight(6);
    return made;
  }();
  double seconds = 0;
  double barSeconds = 0;
  bench::runPaired(state, {[&] {
                     seconds += 0.1;
                     if (seconds > 600) seconds = 0;
                     voice->showRecording({seconds, std::fmod(seconds, 1.0)});
                   }},
                   {[&] {
                     barSeconds += 0.1;
                     if (barSeconds > 600) barSeconds = 0;
                     bar->setValue(std::clamp(std::fmod(barSeconds, 1.0), 0.0, 1.0));
                   }},
                   {.rounds = 9, .roundSeconds = 0.05});
}
BENCHMARK(ReportRecordingRowBeatBesideItsLevelBarAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
