// The problem-report window over the real draft model and sender: opening, typing, dropping a
// picture, recording, sending until the service has the report, closing with and without content,
// showing a minimised window again, and which window a screenshot takes.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCloseEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/Hosts/ImageDrop.hpp"
#include "app/Reports/ReportDropView.hpp"
#include "app/Reports/ReportPictures.hpp"
#include "app/Reports/ReportScreenshot.hpp"
#include "app/Reports/ReportView.hpp"
#include "app/Reports/ReportWindowController.hpp"
#include "app/Reports/tests/ReportViewParts.hpp"
#include "app/Reports/tests/ReportsFixture.hpp"
#include "base/Files.hpp"
#include "core/Localization/Keys.hpp"

namespace reportwindowstest {

namespace L10n = tallowmere::L10n;

namespace {

// Encodes a picture of one flat colour in memory. With a single colour, a test can sample a pixel
// at nearly any place, even after scaling, and know what it must be.
QByteArray reportPNG(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// Runs the report window on the fixture's models, with each outward service replaced by a lambda
// that writes to a member here. A test calls `open`, acts through the widgets' identifiers, lets
// the work settle, and then reads the widgets, the draft model or those members. Whatever `open`
// reads, such as `noService` and `models`, must be set before it is called.
class ReportWindowTest : public ReportWindowsTest {
 protected:
  void SetUp() override {
    ReportWindowsTest::SetUp();
    // In place before a test shows its first window; `open` hands its front-to-back list to the
    // controller for screenshots.
    order.install();
  }
  void closeAll() override { controller.reset(); }

  // Builds a new controller over the same `models`. Drafts therefore outlive a controller, and a
  // test that opens more than once lets the earlier controller go first.
  void open(bool dark = false) {
    ReportWindowController::Services services;
    services.record = [this](const TallowmereEvent& event) { recorded.push_back(std::string(event.name().text())); };
    services.site = "https://site.test";
    services.openAddress = [this](const QUrl& address) { opened.push_back(address.toString().toStdString()); };
    // The test and the player share this one sink, so the test can move the sound on and read what
    // was played.
    services.makeSink = [this] { return std::static_pointer_cast<tallowmere::AudioSink>(sink); };
    services.windowsFrontToBack = [this] { return order.frontToBack(); };
    services.showTerms = [this] { ++termsAsked; };
    controller = std::make_unique<ReportWindowController>(models, &model->account(), look(dark), services);
    // Copied into the controller here, ahead of `show`, so changing the member after `open` has no
    // effect on the window.
    controller->noService = noService;
    controller->showInMyReports = [this](std::optional<base::UUID> id) { shownInMyReports.push_back(id); };
    controller->show();
    settle();
  }

  // Valid only while a window is up. After a close `controller->window()` is null, and the tests
  // then ask the controller itself.
  QWidget& window() { return *controller->window(); }
  // Null stands for "not shown", so the tests compare the result with null to check that a part is
  // there or gone.
  template <typename W = QWidget>
  W* shown(const char* name) {
    return visible<W>(window(), name);
  }
  // Replaces the whole text at once rather than adding to it, then lets the model take it in.
  void type(const std::string& text) {
    auto* field = shown<QPlainTextEdit>("report.text");
    ASSERT_NE(field, nullptr);
    field->setPlainText(QString::fromStdString(text));
    settle();
  }
  // A drop of local files onto the window's drop view, as the window system delivers it.
  void drop(const std::vector<fs::path>& files) {
    auto* target = window().findChild<ReportDropView*>("report.drop");
    ASSERT_NE(target, nullptr);
    // The data lives on the stack, which is enough because `sendEvent` returns only after the
    // event was handled.
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    data.setUrls(urls);
    // The drop follows only an accepted enter event, as it would from the window system. A refused
    // enter leaves `lastDropAccepted` false and sends nothing more. There is no settling here: the
    // files are read later, so callers wait for the result they expect.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    lastDropAccepted = enter.isAccepted();
    if (!lastDropAccepted) return;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
  }
  fs::path writeFile(const std::string& name, const QByteArray& bytes) {
    const auto file = root / name;
    // Built from the begin and end of the bytes, so the zero bytes inside a PNG do not cut the
    // content short.
    EXPECT_TRUE(base::files::writeAtomically(file, std::string(bytes.begin(), bytes.end())));
    return file;
  }
  // Asks to close the window as its close button does.
  void askToClose() {
    // `close` goes through the window's close event, so the window may refuse and ask its
    // question. `closeNow`, used in other tests, closes without asking.
    window().close();
    settle();
  }

  WindowOrder order;
  // The members declared after this one are destroyed before it, though the controller's lambdas
  // write to them. That is why `closeAll` lets the controller go while the whole fixture still
  // stands.
  std::unique_ptr<ReportWindowController> controller;
  // Names of events sent through the window's `record` service. What the draft model tells by
  // itself arrives in `models->events` instead.
  std::vector<std::string> recorded;
  std::vector<std::string> opened;
  std::vector<std::optional<base::UUID>> shownInMyReports;
  // Whether the latest enter event was accepted, which says that the files may be dropped and not
  // that each of them is a picture.
  bool lastDropAccepted = false;
  bool noService = false;
  int termsAsked = 0;
};

// Follows one report from an empty form to My Reports. The service's answer is queued before the
// click on submit, because the sending takes its answer from that queue.
TEST_F(ReportWindowTest, APersonWritesDropsAPictureSendsAndSeesTheSupportID) {
  open();
  EXPECT_EQ(window().width(), ReportView::width);
  EXPECT_TRUE(window().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(models->events, std::vector<std::string>{"report_opened"});
  auto* submit = shown<QPushButton>("report.submit");
  ASSERT_NE(submit, nullptr);
  EXPECT_EQ(submit->text().toStdString(), words(L10n::reportSubmit));
  EXPECT_FALSE(submit->isEnabled()) << "nothing written yet";
  EXPECT_EQ(shown<QLabel>("report.diagnosticsLine")->text().toStdString(), "1 KB, counts and settings only");

  type("The recording stopped when the lid closed.");
  // The good picture comes first and the text file second, so the refusal must neither drop the
  // picture already taken nor be covered by it.
  drop({writeFile("whiteboard.png", reportPNG(640, 480, Qt::darkCyan)), writeFile("notes.txt", "plain words")});
  ASSERT_TRUE(lastDropAccepted);
  // The window shows the model's line a turn after the model has it.
  ASSERT_TRUE(settleUntil([&] {
    // Both are needed: the model's line alone could be there while the label is not yet shown, and
    // the next checks read the label.
    return controller->model()->pictureLine().has_value() && shown<QLabel>("report.pictureLine") != nullptr;
  }));
  ASSERT_EQ(controller->model()->draft().images.size(), 1u);
  EXPECT_EQ(controller->model()->draft().images[0].name, "whiteboard.png");
  EXPECT_EQ(shown<QLabel>("report.pictureLine")->text().toStdString(), "“notes.txt” is not a picture.")
      << "the text file is refused by name, last";
  EXPECT_TRUE(submit->isEnabled());
  // The picture's thumbnail is made on a worker and drawn a moment after the picture is listed.
  const auto pictureID = controller->model()->draft().images[0].id;
  ASSERT_TRUE(settleUntil([&] { return controller->view()->pictures().thumbnails().picture(pictureID) != nullptr; }));
  settle();
  picture(window(), "report-form");

  const auto reportID = base::UUID::random();
  // One attachment for each thing this draft carries, the picture and the diagnostics, each with
  // an upload address of its own. The identifier is kept in `reportID` to compare with what My
  // Reports is asked to open.
  models->service->created.push_back(
      ReportCreated{reportID,
                    "TM-1042",
                    ReportStatus::received,
                    {{base::UUID::random(), ReportAttachmentKind::image, 1, false,
                      ReportCreated::Upload{"https://storage.example/image", {}}},
                     {base::UUID::random(), ReportAttachmentKind::diagnostics, 1, false,
                      ReportCreated::Upload{"https://storage.example/diagnostics", {}}}}});
  submit->click();
  ASSERT_TRUE(settleUntil([&] { return shown("report.supportID") != nullptr; }));
  EXPECT_EQ(shown<QLabel>("report.supportID")->text().toStdString(), "Your report is TM-1042.");
  // The support ID comes from the service, and plain text shows it letter for letter instead of
  // reading it as markup.
  EXPECT_EQ(shown<QLabel>("report.supportID")->textFormat(), Qt::PlainText);
  picture(window(), "report-received");

  shown<QPushButton>("report.showInMyReports")->click();
  settle();
  // The delivered draft knows the report the service made of it: My Reports opens that report.
  EXPECT_EQ(shownInMyReports, std::vector<std::optional<base::UUID>>{reportID});
  // From here on `window()` may not be used, as there is no window to refer to.
  EXPECT_EQ(controller->window(), nullptr) << "the window closed on the way to My Reports";
  EXPECT_EQ(recorded, std::vector<std::string>{}) << "a sent report is not abandoned";
}

// A picture file too large for the drop to read is told too large, with its size: not "not a
// picture", which would send the person looking for what is wrong with the file's type.
TEST_F(ReportWindowTest, ADroppedPictureOverTheDropCapIsToldTooLargeWithItsSize) {
  open();
  struct Case {
    std::int64_t bytes;
    std::string line;
  };
  // The first size is the smallest that must be refused, one byte over the cap. Sizes are told in
  // millions of bytes with one decimal: 60'000'000 reads as 60.0 MB, and the one byte over the cap
  // vanishes in the rounding to 50.0 MB.
  const std::vector<Case> cases{
      {tallowmere::app::ImageDrop::maximumBytes + 1, "“scan.png” is too large (50.0 MB)."},
      {60'000'000, "“scan.png” is too large (60.0 MB)."},
  };
  for (const auto& c : cases) {
    // Sparse: the size is the file's, with nothing written to the disk.
    const auto file = root / "scan.png";
    // Both cases use the same name, so the file of the case before is cleared away first and the
    // line differs by its size alone.
    fs::remove(file);
    std::ofstream(file).close();
    fs::resize_file(file, std::uintmax_t(c.bytes));
    drop({file});
    // The drop as such is accepted even though the picture is then turned down; the refusal shows
    // in the line and not in the cursor.
    ASSERT_TRUE(lastDropAccepted);
    ASSERT_TRUE(settleUntil([&] {
      // In the second case the line of the first may still be showing, so the wait is for the
      // exact text and not merely for a line. The label may also be absent for a while, hence the
      // null check.
      auto* line = shown<QLabel>("report.pictureLine");
      return line && line->text().toStdString() == c.line;
    })) << c.bytes
        << ": "
        << (shown<QLabel>("report.pictureLine") ? shown<QLabel>("report.pictureLine")->text().toStdString()
                                                : "no line");
    EXPECT_TRUE(controller->model()->draft().images.empty());
  }
  picture(window(), "report-picture-too-large");
}

// Each dropped picture fills its box whatever its shape, cut to the box's rounded corners, and a
// redraw shows the same picture: the scaled picture is kept, not made anew or left stale.
TEST_F(ReportWindowTest, EachPictureFillsItsRoundedBoxAndARedrawShowsTheSame) {
  open();
  // One picture is far wider than high and the other five times as high as wide. No box has both
  // shapes, so a picture merely fitted inside would leave bands for at least one of them.
  drop({writeFile("wide.png", reportPNG(640, 240, Qt::darkCyan)), writeFile("tall.png", reportPNG(120, 600, Qt::red))});
  ASSERT_TRUE(lastDropAccepted);
  // The grid draws each cell; a picture's box is what the grid shows at the top of the cell.
  const auto boxOf = [&](qsizetype index) -> QImage {
    const auto cells = window().findChildren<QWidget*>("report.picture");
    // Too few cells yet gives a null picture rather than a failure, so this can be called over and
    // over while waiting.
    if (index >= cells.size()) return QImage();
    // The cell's position is in its parent's coordinates, which is why the parent is what gets
    // grabbed. The box starts at the cell's top left corner and leaves out whatever the cell shows
    // beneath it.
    const QRect box(cells[index]->pos(), QSize(ReportThumbnails::cellWidth, ReportThumbnails::cellHeight));
    return cells[index]->parentWidget()->grab(box).toImage();
  };
  // A null picture gives an empty string, which equals no colour name, so the wait below simply
  // goes on.
  const auto centre = [](const QImage& drawn) {
    return drawn.isNull() ? QString() : QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)).name();
  };
  // The thumbnails are made on workers; each box shows the well's colour until its picture is there.
  ASSERT_TRUE(settleUntil(
      [&] { return centre(boxOf(0)) == QColor(Qt::darkCyan).name() && centre(boxOf(1)) == QColor(Qt::red).name(); }));
  const struct {
    const char* name;
    QColor colour;
  } expected[] = {{"wide.png", Qt::darkCyan}, {"tall.png", Qt::red}};
  for (std::size_t index = 0; index < 2; ++index) {
    SCOPED_TRACE(expected[index].name);
    const QImage first = boxOf(qsizetype(index));
    ASSERT_FALSE(first.isNull());
    // Holds at a device pixel ratio of one, which the pixel positions below also count on.
    ASSERT_EQ(first.size(), QSize(ReportThumbnails::cellWidth, ReportThumbnails::cellHeight));
    const QImage again = boxOf(qsizetype(index));
    EXPECT_EQ(first, again) << "a redraw shows what the first drew";
    // The samples lie one pixel in from the middle of each side, clear of both the outermost row
    // and the rounded corners.
    const QRgb wanted = expected[index].colour.rgb();
    // The picture reaches every edge of the box (it is scaled to fill, the overflow cut off)...
    for (const QPoint at : {QPoint(first.width() / 2, 1), QPoint(first.width() / 2, first.height() - 2),
                            QPoint(1, first.height() / 2), QPoint(first.width() - 2, first.height() / 2)})
      EXPECT_EQ(QColor(first.pixel(at)).name(), QColor(wanted).name()) << "at " << at.x() << "," << at.y();
    // ...except at the rounded corners, where the card shows through.
    EXPECT_NE(QColor(first.pixel(0, 0)).name(), QColor(wanted).name());
  }
  picture(*window().findChild<QWidget*>("report.dropArea")->parentWidget(), "report-pictures");
}

// Each picture's cell is read by the picture's name and carries a remove mark that a person can
// press or reach with the keyboard, ringed while the keyboard is on it; each removal takes that
// picture, and only it, out of the draft and the window, in the draft's order.
TEST_F(ReportWindowTest, EachPictureIsReadByItsNameAndItsMarkRemovesIt) {
  open();
  drop({writeFile("first.png", reportPNG(64, 48, Qt::darkCyan)), writeFile("second.png", reportPNG(64, 48, Qt::red)),
        writeFile("third.png", reportPNG(64, 48, Qt::blue))});
  ASSERT_TRUE(lastDropAccepted);
  // `isVisibleTo` asks whether a cell would show if the window did, so a hidden cell is left out
  // without the answer depending on the window being on screen. The names come in the order of the
  // window's children, which the checks compare with the draft's order.
  const auto names = [&] {
    std::vector<std::string> read;
    for (auto* cell : window().findChildren<QWidget*>("report.picture"))
      if (cell->isVisibleTo(&window())) read.push_back(cell->accessibleName().toStdString());
    return read;
  };
  // Looks the mark up afresh by its picture's name at each call, since a removal may change the
  // cells. Null means that there is no such cell or that it has no mark.
  const auto markOf = [&](const std::string& name) -> QPushButton* {
    for (auto* cell : window().findChildren<QWidget*>("report.picture"))
      if (cell->accessibleName().toStdString() == name) return cell->findChild<QPushButton*>("report.removePicture");
    return nullptr;
  };
  ASSERT_TRUE(settleUntil([&] { return names().size() == 3; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"first.png", "second.png", "third.png"}));
  for (const auto* name : {"first.png", "second.png", "third.png"}) {
    SCOPED_TRACE(name);
    auto* mark = markOf(name);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->accessibleName().toStdString(), words(L10n::reportRemovePicture));
    // A bit test: a policy that takes focus from clicks as well still passes, and one that takes
    // it from clicks alone fails.
    EXPECT_NE(mark->focusPolicy() & Qt::TabFocus, 0) << "the mark is reached with the keyboard";
    EXPECT_TRUE(mark->isEnabled());
  }

  // The middle one goes first, so a removal that took the wrong neighbour, or the last one, would
  // show in the names that remain.
  markOf("second.png")->click();
  ASSERT_TRUE(settleUntil([&] { return names().size() == 2; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"first.png", "third.png"}));
  ASSERT_EQ(controller->model()->draft().images.size(), 2u);
  EXPECT_EQ(controller->model()->draft().images[1].name, "third.png");

  auto* mark = markOf("first.png");
  ASSERT_NE(mark, nullptr);
  // Two steps up, from the mark to its cell and from the cell to the grid. Grabbing the grid
  // includes whatever is drawn around or over the mark by its parents.
  auto* grid = mark->parentWidget()->parentWidget();
  const QRect around(mark->mapTo(grid, QPoint(0, 0)), mark->size());
  // Has to be taken before the focus moves, as it is the picture the ringed mark is compared with.
  const QImage unringed = grid->grab(around).toImage();
  // A widget in an inactive window only notes that it is to have the focus, so the window is made
  // active first and `hasFocus` is waited for.
  window().activateWindow();
  // Given with the reason of the Tab key, as the ring is meant for someone who came by keyboard.
  mark->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(settleUntil([&] { return mark->hasFocus(); }));
  EXPECT_NE(grid->grab(around).toImage(), unringed) << "the mark the keyboard is on shows its ring";
  // Space presses the focused button, so this removal goes through the keyboard where the earlier
  // one went through a click. The mark may be gone afterwards and is not touched again.
  QTest::keyClick(mark, Qt::Key_Space);
  ASSERT_TRUE(settleUntil([&] { return names().size() == 1; }));
  EXPECT_EQ(names(), std::vector<std::string>{"third.png"});
  ASSERT_EQ(controller->model()->draft().images.size(), 1u);
  EXPECT_EQ(controller->model()->draft().images[0].name, "third.png");
}

// Takes one draft through both answers, keeping it first, because a discarded draft would leave
// nothing to ask about the second time.
TEST_F(ReportWindowTest, ClosingWithContentAsksAndBothAnswersDoWhatTheySay) {
  open();
  type("Words worth keeping");
  askToClose();
  auto* question = controller->question();
  ASSERT_NE(question, nullptr) << "closing with a description asks first";
  EXPECT_EQ(question->text().toStdString(), words(L10n::reportDiscardHeading));
  EXPECT_TRUE(window().isVisible());
  question->findChild<QPushButton*>("report.keepEditing")->click();
  settle();
  EXPECT_TRUE(controller->window() && controller->window()->isVisible()) << "keep editing keeps the window";
  EXPECT_EQ(controller->model()->draft().text, "Words worth keeping");

  askToClose();
  // The first question was answered, so the second close must bring one up again, and it is
  // fetched anew instead of through the old pointer.
  ASSERT_NE(controller->question(), nullptr);
  controller->question()->findChild<QPushButton*>("report.discard")->click();
  settle();
  EXPECT_EQ(controller->window(), nullptr) << "discard closes without a second question";
  EXPECT_EQ(recorded, std::vector<std::string>{}) << "the draft model records the discard itself";
  // Reopening shows that the discard reached the stored draft and not just the window that closed.
  controller->show();
  settle();
  EXPECT_EQ(shown<QPlainTextEdit>("report.text")->toPlainText().toStdString(), "") << "the next window starts empty";
}

// Two ways to close without a question: an empty draft has nothing to ask about, and `closeNow`
// passes the question by. Only the first counts as abandoned, and the second must leave the words
// for the next window.
TEST_F(ReportWindowTest, ClosingWithoutTheQuestionKeepsAWrittenDraftAndNotesAnEmptyOne) {
  open();
  askToClose();
  EXPECT_EQ(controller->window(), nullptr) << "an empty draft closes at once";
  EXPECT_EQ(recorded, std::vector<std::string>{"report_abandoned"});

  controller->show();
  settle();
  type("Kept for later");
  // Not `askToClose`, which would stop at the question now that something is written.
  controller->window()->closeNow();
  settle();
  EXPECT_EQ(controller->window(), nullptr);
  controller->show();
  settle();
  EXPECT_EQ(shown<QPlainTextEdit>("report.text")->toPlainText().toStdString(), "Kept for later");
  // One model for each window opened: the first `open` and the two later calls of `show` make
  // three.
  EXPECT_EQ(models->draftModelsMade, 3);
}

// A build without a service says that a report cannot be sent from it, and offers neither
// sending nor a sign-in that could only fail; what was written is kept all the same.
TEST_F(ReportWindowTest, WithoutTheServiceTheFormSaysNoReportCanBeSentOffersNoSendingAndKeepsTheDraft) {
  // The build with a service goes first and writes nothing, so the draft seen in the second round
  // is the one written there.
  for (const bool without : {false, true}) {
    SCOPED_TRACE(without ? "a build without a service" : "a build with one");
    noService = without;
    open();
    // Each line compares two yes-or-no values, so it demands the part in one build and its absence
    // in the other.
    EXPECT_EQ(shown("report.noService") != nullptr, without);
    EXPECT_EQ(shown("report.submit") != nullptr, !without);
    EXPECT_EQ(shown("report.howKept") != nullptr, !without) << "nothing is kept with an account where none is";
    if (without) {
      EXPECT_EQ(shown<QLabel>("report.noService")->text().toStdString(),
                "This build of Tallowmere has no service, so a report cannot be sent from it. Your draft is kept.");
      EXPECT_EQ(shown("report.signIn"), nullptr);
      type("Kept without a service");
      // The draft must survive a close and a new window, since keeping it is what the form has
      // just promised.
      controller->window()->closeNow();
      settle();
      controller->show();
      settle();
      EXPECT_EQ(shown<QPlainTextEdit>("report.text")->toPlainText().toStdString(), "Kept without a service");
      picture(window(), "report-no-service");
    }
    // The controller goes before the next round builds its own, so two windows are not up over the
    // same models.
    controller.reset();
    settle();
  }
}

// On a service of the person's own the form says where the report goes, and no one who builds the
// program reads it; on the build's own service the maker's words stay.
class ReportOnOwnServiceTest : public ReportWindowTest {
 protected:
  void configure(AppEnvironment& env) override {
    // The inherited set-up runs first and the service in use is set after it, so that this value
    // is the one that stands.
    ReportWindowTest::configure(env);
    env.account.serviceInUse = {tallowmere::ServiceInUse::Kind::own, "https://box.example/"};
  }
};

TEST_F(ReportOnOwnServiceTest, TheFormSaysTheReportStaysOnThatService) {
  open();
  // Takes a key, turns it into the words of the test's language and looks for a visible label with
  // exactly those words. It searches by text because the two sentences are told apart by their
  // wording here, not by an identifier.
  const auto text = [&](const char* name) {
    std::vector<std::string> found;
    for (auto* label : window().findChildren<QLabel*>())
      if (label->isVisibleTo(&window())) found.push_back(label->text().toStdString());
    return std::ranges::find(found, english().words(name)) != found.end();
  };
  EXPECT_TRUE(text("report.sentenceOwn"));
  // Both sentences are checked, because showing the right one beside the wrong one would still
  // mislead the person.
  EXPECT_FALSE(text("report.sentence")) << "no one at the maker reads it";
  EXPECT_EQ(shown<QLabel>("report.footLine")->text().toStdString(), english().words("report.footLineOwn"));
  picture(window(), "report-form-own-service");
}

// Showing again must restore the window that exists. A second window would bring a second model
// over the same draft, and the two could overwrite each other's changes.
TEST_F(ReportWindowTest, AMinimisedWindowShownAgainIsTheSameWindowWithTheSameModel) {
  open();
  type("Half written");
  auto* first = controller->window();
  const auto firstModel = controller->model();
  first->showMinimized();
  settle();
  // The same call that opened the window; with one already up it has to bring that one back
  // instead of making another.
  controller->show();
  settle();
  EXPECT_EQ(controller->window(), first);
  EXPECT_EQ(controller->model(), firstModel);
  EXPECT_FALSE(first->isMinimized());
  EXPECT_EQ(models->draftModelsMade, 1) << "no second model edits the same draft";
  EXPECT_EQ(models->events, std::vector<std::string>{"report_opened"}) << "opened is told once";
}

TEST_F(ReportWindowTest, ARecordedVoiceNotePlaysToItsEndAndTheButtonTurnsBack) {
  open();
  shown<QPushButton>("report.record")->click();
  ASSERT_TRUE(settleUntil([&] { return shown("report.stop") != nullptr; }));
  // Each round is a tenth of a second, 4800 samples at 48'000 a second, so twenty rounds give the
  // two seconds that the label reads as 0:02.
  for (int tenth = 0; tenth < 20; ++tenth) {
    std::vector<float> samples(4800);
    // A quiet steady tone rather than silence: 0.05 radians a sample comes to about 382 Hz at this
    // rate.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.4f * float(std::sin(double(i) * 0.05));
    // Read before the clock moves on, so each block is stamped with its own start and the next one
    // begins where it ends.
    const double at = std::chrono::duration<double>(clock->uptime()).count();
    // The ring may be null, in which case the block is passed over and only the clock moves.
    if (engine->microphone->ring) (void)engine->microphone->ring->push(at, 48'000, samples);
    clock->advance(std::chrono::milliseconds(100));
    // The test polls the model by hand after each step of the clock, so that the time shown
    // follows the test's clock.
    controller->model()->poll();
    settle();
  }
  EXPECT_EQ(shown<QLabel>("report.time")->text().toStdString(), "0:02");
  picture(window(), "report-recording");
  shown<QPushButton>("report.stop")->click();
  ASSERT_TRUE(settleUntil([&] { return shown("report.play") != nullptr; }));
  // Kept across the whole playing: it is one button that changes its name between play and pause,
  // and not two that take turns.
  auto* play = shown<QPushButton>("report.play");
  ASSERT_TRUE(controller->model()->recordingFile().has_value());
  EXPECT_EQ(play->accessibleName().toStdString(), words(L10n::reportPlay));
  play->click();
  EXPECT_EQ(play->accessibleName().toStdString(), words(L10n::reportPause));
  // The output starts on the engine's queue; the sound moves only as the test moves it.
  ASSERT_TRUE(settleUntil([&] {
    // Every look moves the sound half a second on, so a note of two seconds needs about four of
    // them before the button can turn back.
    sink->advanceSeconds(0.5);
    return play->accessibleName().toStdString() == words(L10n::reportPlay);
  }));
  // A lower bound and not an exact count, since the half-second steps need not end where the note
  // does.
  EXPECT_GT(sink->output().size(), 48'000u) << "the two seconds were played";
}

// Which window a screenshot takes, front to back, as the shell keeps the order.
TEST_F(ReportWindowTest, AScreenshotTakesTheFrontmostOwnWindowThatQualifies) {
  QWidget library;
  library.setObjectName("library.window");
  library.setWindowTitle("Library");
  new QLabel("records", &library);
  library.resize(400, 300);
  // `leaveOut` does not name the panel, so the choice itself has to pass it over; as a popup it is
  // told apart by its window type.
  QWidget panel(nullptr, Qt::Popup);
  new QLabel("panel", &panel);
  QWidget myReports;
  myReports.setObjectName("myReports.window");
  new QLabel("reports", &myReports);
  QWidget approval;
  approval.setObjectName("approval.window");
  new QLabel("code", &approval);
  // The windows the owner wants left out. The report window is not among them, as it is handed to
  // `target` separately.
  const auto leaveOut = [&](const QWidget& window) {
    return &window == &myReports || window.objectName().startsWith("approval.window") ||
           window.objectName().startsWith("account.sheet");
  };
  QWidget report;
  new QLabel("form", &report);
  struct Case {
    const char* name;
    std::vector<QWidget*> order;  // front to back; every listed window is shown
    std::vector<QWidget*> minimised;
    QWidget* expected;
  };
  const std::vector<Case> cases{
      {"the library behind the report window", {&report, &library}, {}, &library},
      {"the panel and My Reports in front of the library", {&panel, &myReports, &report, &library}, {}, &library},
      {"an approval window with its code", {&approval, &library}, {}, &library},
      {"the library minimised", {&report, &library}, {&library}, nullptr},
      {"none left but the report window", {&report, &myReports}, {}, nullptr},
  };
  for (const auto& c : cases) {
    // Hiding all of them first clears what the case before had shown; then the listed ones are
    // shown, and only then are some minimised.
    for (auto* window : {&library, &panel, &myReports, &approval, &report}) window->hide();
    for (auto* window : c.order) window->show();
    for (auto* window : c.minimised) window->showMinimized();
    // The order is given by the table and not read from the screen, so these cases do not hang on
    // how the platform stacks windows.
    EXPECT_EQ(ReportScreenshot::target(c.order, &report, leaveOut), c.expected) << c.name;
  }
  for (auto* window : {&library, &panel, &myReports, &approval, &report}) window->hide();

  // Through the window: the library behind it goes into the draft as a PNG.
  open();
  // An earlier case minimised the library, and hiding a window does not undo that, so without this
  // it would come back minimised and not qualify.
  library.setWindowState(Qt::WindowNoState);
  library.show();
  // The library is activated first and the report window after it, which puts the library directly
  // behind the report window.
  library.activateWindow();
  settle();
  window().activateWindow();
  settle();
  // May be set after `open`, because it is needed only once the button is pressed.
  controller->excludedFromScreenshot = leaveOut;
  shown<QPushButton>("report.takeScreenshot")->click();
  settle();
  ASSERT_EQ(controller->model()->draft().images.size(), 1u);
  EXPECT_EQ(controller->model()->draft().images[0].contentType, "image/png");
  // With the library gone only the report window is left, so the second press takes nothing and
  // says so.
  library.hide();
  shown<QPushButton>("report.takeScreenshot")->click();
  settle();
  EXPECT_EQ(shown<QLabel>("report.pictureLine")->text().toStdString(), words(L10n::reportNothingToTake));
}

// The terms were never accepted (their window closed with Escape): a report the person sends
// stays on this computer, and the foot says it waits for the terms and offers them; once they are
// accepted it goes.
TEST_F(ReportWindowTest, AReportSentBeforeTheTermsWaitsForThemAndSaysSo) {
  // Replaces the fixture's models with ones that read the model's own consent ledger, where the
  // terms are not accepted. It must come before `open`, which hands the models to the controller.
  models = std::make_shared<TestReportModels>(*model, main, model->environment().consentLedger);
  ASSERT_FALSE(model->termsAccepted());
  open();
  type("The meeting stopped recording by itself.");
  shown<QPushButton>("report.submit")->click();
  ASSERT_TRUE(settleUntil([&] { return shown("report.waitingTerms") != nullptr; }));
  // The waiting line alone would not prove this: the request must not have been made at all.
  EXPECT_TRUE(models->service->requests.empty()) << "nothing reached the service";
  EXPECT_EQ(shown("report.footLine"), nullptr);
  EXPECT_EQ(shown("report.submit"), nullptr);
  auto* showTerms = shown<QPushButton>("report.showTerms");
  ASSERT_NE(showTerms, nullptr);
  EXPECT_TRUE(showTerms->isDefault()) << "Return opens the terms";
  EXPECT_NE(shown<QPushButton>("report.done"), nullptr) << "the person may close it: the report waits";
  picture(window(), "report-waiting-terms");
  showTerms->click();
  settle();
  // Asking for the terms only calls the owner's callback. Nothing is accepted by it, so the test
  // accepts them itself below.
  EXPECT_EQ(termsAsked, 1);

  ASSERT_TRUE(model->consent().acceptTerms());
  // The answer is queued only now, since no request was due before the terms were accepted.
  models->service->created.push_back(ReportCreated{base::UUID::random(),
                                                   "TM-77",
                                                   ReportStatus::received,
                                                   {{base::UUID::random(), ReportAttachmentKind::diagnostics, 1, false,
                                                     ReportCreated::Upload{"https://storage.example/d", {}}}}});
  models->sender->sendWaiting();  // as the program does once the terms are accepted
  ASSERT_TRUE(settleUntil([&] { return shown("report.supportID") != nullptr; }));
  // Exactly one request: the wait for the terms must not lead to the report being sent twice.
  EXPECT_EQ(models->service->requests.size(), 1u);
}

// Walks one report from waiting to failed by queueing an answer for each attempt, then opens a new
// window signed out. Unlike the table further down, it checks the change from phase to phase
// within one window.
TEST_F(ReportWindowTest, TheFootFollowsTheSendersPhase) {
  open(true);
  type("Sent while offline");
  // A service that cannot be reached is a passing trouble, so the foot says waiting and the person
  // can close the window with nothing to decide.
  models->service->created.push_back(std::unexpected(ServiceError(ServiceUnreachable{})));
  shown<QPushButton>("report.submit")->click();
  ASSERT_TRUE(settleUntil([&] { return shown("report.waiting") != nullptr; }));
  auto* done = shown<QPushButton>("report.done");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(shown<QPushButton>("report.submit"), nullptr);
  EXPECT_FALSE(shown<QPlainTextEdit>("report.text")->isEnabled()) << "the form is disabled once submitted";
  picture(window(), "report-waiting-dark");

  // A refusal with 400 would come back the same however often it were sent, so this answer leads
  // to failed and not to waiting. It is queued before `tryAgain` asks for it.
  models->service->created.push_back(
      std::unexpected(ServiceError(ServiceRefused{400, "report.invalid", std::nullopt})));
  controller->model()->tryAgain();
  ASSERT_TRUE(settleUntil([&] { return shown("report.failed") != nullptr; }));
  EXPECT_NE(shown<QPushButton>("report.tryAgain"), nullptr);
  EXPECT_EQ(shown<QLabel>("report.failed")->text().toStdString(), words(L10n::reportSendFailed)) << "never the code";

  // The button belongs to the window about to close, so the pointer is dropped rather than left to
  // dangle.
  done = nullptr;
  // Signed out before the next window is made, so that window starts out in the signed-out state.
  models->account->signedIn.reset();
  controller->window()->closeNow();
  settle();
  controller->show();
  settle();
  // The same identifier as the submit button, now with other words: signed out, it opens the
  // sign-in sheet, and it is enabled though nothing has been written.
  auto* signIn = shown<QPushButton>("report.submit");
  ASSERT_NE(signIn, nullptr);
  EXPECT_EQ(signIn->text().toStdString(), words(L10n::reportSignInToSubmit));
  EXPECT_TRUE(signIn->isEnabled());
  EXPECT_NE(shown("report.signedOut"), nullptr);
  signIn->click();
  settle();
  ASSERT_NE(partsOf(*controller).openSheet(), nullptr);
  EXPECT_EQ(partsOf(*controller).openSheet()->objectName().toStdString(), "report.signInSheet");
  // `reject` is what a dialog does when Escape is pressed.
  partsOf(*controller).openSheet()->reject();
  settle();
  EXPECT_EQ(partsOf(*controller).openSheet(), nullptr) << "Escape goes through the route";
}

}  // namespace reportwindowstest

namespace reportwindowstest {

// What the foot shows for each phase of the sender, one submitted draft per row.
TEST_F(ReportWindowTest, TheFootsStatusAndButtonFollowEachPhase) {
  // An empty `answer` stops a row before its delivery, while a filled one may itself be an error,
  // so the outer optional and the result inside it say different things.
  struct Case {
    const char* name;
    std::optional<ServiceResult<ReportCreated>> answer;  // none: the delivery has not run yet
    const char* status;                                  // the one status shown
    const char* button;                                  // the one button shown
    bool buttonEnabled;
  };
  const auto created =
      ServiceResult<ReportCreated>(ReportCreated{base::UUID::random(),
                                                 "TM-7",
                                                 ReportStatus::received,
                                                 {{base::UUID::random(), ReportAttachmentKind::diagnostics, 1, false,
                                                   ReportCreated::Upload{"https://storage.example/diagnostics", {}}}}});
  const std::vector<Case> cases{
      {"sending", std::nullopt, "report.sending", "report.submit", false},
      {"waiting for the network", ServiceResult<ReportCreated>(std::unexpected(ServiceError(ServiceUnreachable{}))),
       "report.waiting", "report.done", true},
      {"failed",
       ServiceResult<ReportCreated>(std::unexpected(ServiceError(ServiceRefused{400, "report.invalid", std::nullopt}))),
       "report.failed", "report.tryAgain", true},
      {"received", created, "report.supportID", "report.done", true},
  };
  for (const auto& c : cases) {
    // Each row gets a controller of its own, and the draft of the row before was submitted, so
    // this one starts on a new draft.
    open();
    type(std::string("Phase ") + c.name);
    // Queued ahead of the click, because the settling below carries the report all the way to its
    // answer.
    if (c.answer) models->service->created.push_back(*c.answer);
    shown<QPushButton>("report.submit")->click();
    if (c.answer) {
      settle();
    } else {
      // Up to the hand-over: the delivery itself waits in `background`.
      while (!controller->model()->submitted() && !models->background.empty()) {
        // Taken out of the queue before it runs, because a job may add further jobs to the same
        // queue.
        auto work = std::move(models->background.front());
        models->background.pop_front();
        work();
        // What a job hands back to the main queue has to run before the next check, as `submitted`
        // changes there.
        main.drain();
        QCoreApplication::processEvents();
      }
      // The loop also ends when the queue runs empty, so the hand-over still has to be proved.
      ASSERT_TRUE(controller->model()->submitted());
    }
    // `report.footLine` is no row's status and is listed so that it is checked to be hidden in
    // each phase.
    const char* statuses[] = {"report.sending", "report.waiting", "report.failed", "report.footLine",
                              "report.supportID"};
    for (const auto* status : statuses)
      EXPECT_EQ(shown(status) != nullptr, std::string(status) == c.status) << c.name << ": " << status;
    auto* button = shown<QPushButton>(c.button);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->isEnabled(), c.buttonEnabled) << c.name;
    EXPECT_TRUE(button->isDefault()) << c.name << ": Return presses it";
    // The row's own button was found above; counting all three shows that no other stands beside
    // it.
    int buttons = 0;
    for (const auto* name : {"report.submit", "report.done", "report.tryAgain"}) buttons += shown(name) ? 1 : 0;
    EXPECT_EQ(buttons, 1) << c.name;
    // The delivery held back in the sending row may finish here, so that none of its work is left
    // over for the next row.
    settle();
    controller.reset();
    settle();
  }
}

// Holds the diagnostics back to see the form without them, then delivers them and opens the sheet
// twice: once closed by its own button, once taken down along with the window.
TEST_F(ReportWindowTest, TheDiagnosticsSheetShowsTheFileAndOnlyOneSheetIsEverUp) {
  // Set before `open`, because the window asks for the diagnostics as it opens.
  models->holdDiagnostics = true;
  open();
  auto* show = shown<QPushButton>("report.showDiagnostics");
  EXPECT_FALSE(show->isEnabled()) << "no diagnostics text yet";
  EXPECT_EQ(shown("report.diagnosticsLine"), nullptr) << "only the attached line";
  ASSERT_TRUE(models->heldDiagnostics);
  // Answers the held request with 2'000 characters, which the line tells as 2 KB, a kilobyte being
  // a thousand bytes here.
  models->heldDiagnostics(std::string(2'000, 'x'));
  settle();
  EXPECT_EQ(shown<QLabel>("report.diagnosticsLine")->text().toStdString(), "2 KB, counts and settings only");
  ASSERT_TRUE(show->isEnabled()) << "the diagnostics text is made once the window opened";
  show->click();
  settle();
  auto* sheet = partsOf(*controller).openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QPlainTextEdit*>("report.diagnosticsText")->toPlainText().toStdString(),
            std::string(2'000, 'x'));
  // Without wrapping, each line of the file stays one line in the sheet.
  EXPECT_EQ(sheet->findChild<QPlainTextEdit*>("report.diagnosticsText")->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Asks by way of the route, not the button, for the sheet already up. The same pointer
  // afterwards shows that it was neither closed nor made a second time.
  controller->sheet().show(ReportSheetState::Route::diagnostics);
  settle();
  EXPECT_EQ(partsOf(*controller).openSheet(), sheet) << "asking again for the sheet that is up changes nothing";
  writeScreenshot(sheet->grab().toImage(), "report-diagnostics-sheet");
  sheet->findChild<QPushButton*>("report.diagnosticsDone")->click();
  settle();
  EXPECT_EQ(partsOf(*controller).openSheet(), nullptr);

  show->click();
  settle();
  ASSERT_NE(partsOf(*controller).openSheet(), nullptr);
  // The sheet is left up on purpose, so closing the window has to clear it as well.
  controller->window()->closeNow();
  settle();
  controller->show();
  settle();
  EXPECT_EQ(partsOf(*controller).openSheet(), nullptr) << "closing the window with a sheet up leaves none on the next";
  // The route is checked besides the dialog, since a route left set would still claim a sheet on a
  // window that shows none.
  EXPECT_EQ(controller->sheet().route, std::nullopt);
}

}  // namespace reportwindowstest
