// The My Reports window over the real My Reports model: the list column's blocks by state, paging,
// the report page with its reply field, the withdraw question, the spoken description decoded from
// memory, and the window's life.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/Reports/MyReportsView.hpp"
#include "app/Reports/MyReportsWindowController.hpp"
#include "app/Reports/tests/ReportViewParts.hpp"
#include "app/Reports/tests/ReportsFixture.hpp"
#include "base/Files.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Transcription/Audio/EncodedAudioFile.hpp"
#include "platform/Playback/MemoryAudioDecoder.hpp"

namespace reportwindowstest {

namespace L10n = tallowmere::L10n;

namespace {

// The number decides everything but the random id and the changed mark. Number 1 is fixed in build
// 512, number 2 has no first words, and the rest are acknowledged. Each number is a day older than
// the one before, so a list built by counting up runs from newest to oldest; number 3 is
// "TM-1003".
ReportSummary mySummary(int number, bool changed = false) {
  ReportSummary summary;
  summary.id = base::UUID::random();
  summary.supportID = "TM-" + std::to_string(1000 + number);
  summary.createdAt = ReportMoment(std::chrono::seconds(1'765'000'000 - number * 86'400));
  summary.firstWords = number == 2 ? std::nullopt
                                   : std::optional<std::string>("The export stopped at " + std::to_string(number) +
                                                                " percent and a long sentence follows it");
  summary.status = number == 1 ? ReportStatus::fixed : ReportStatus::acknowledged;
  if (number == 1) summary.fixed = ReportFix{512, "2.3", "Exports finish now."};
  summary.changed = changed;
  return summary;
}

// Id, support ID, date, status and fix are copied from the summary so that a row and the page it
// opens agree. The random id means a test has to pass the very summary it put in the list, not a
// second one made with the same number.
ReportDetail myDetail(const ReportSummary& summary) {
  ReportDetail detail;
  detail.id = summary.id;
  detail.supportID = summary.supportID;
  detail.createdAt = summary.createdAt;
  detail.build = 401;
  detail.appVersion = "2.0";
  detail.text = "The export stopped halfway.";
  detail.status = summary.status;
  detail.fixed = summary.fixed;
  detail.messages = {{base::UUID::random(), ReportAuthor::you, "It happens every time.", summary.createdAt},
                     {base::UUID::random(), ReportAuthor::tallowmere, "Thank you, we can see it here too.",
                      summary.createdAt + std::chrono::hours(5)}};
  detail.history = {{ReportStatus::received, false, summary.createdAt},
                    {ReportStatus::acknowledged, false, summary.createdAt + std::chrono::hours(5)}};
  detail.canWithdraw = true;
  return detail;
}

// The picture is filled because a new `QImage` starts with undefined pixels. It is encoded in
// memory, so no file is needed.
QByteArray myPNG(QColor colour) {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// Runs a real window controller over the models, sink and service that the base fixture supplies.
// A test first queues the service's answers and sets the account, then calls `open`, then finds
// widgets by object name and acts on them.
class MyReportsWindowTest : public ReportWindowsTest {
 protected:
  // The controller is given the base fixture's account model, and its hooks capture this fixture,
  // so it has to go while both still exist.
  void closeAll() override { controller.reset(); }

  // The controller is made at the first call and reused afterwards, as the program would do.
  // `dark` and `noService` are therefore read only then; a later call merely shows the window
  // again, with or without a report to open.
  void open(std::optional<base::UUID> report = std::nullopt, bool dark = false) {
    if (!controller) {
      MyReportsWindowController::Services services;
      // Hands out the fixture's own sink, so a test can move its time forward and read what was
      // played.
      services.makeSink = [this] { return std::static_pointer_cast<tallowmere::AudioSink>(sink); };
      // The platform's real decoder is used, so the playing test covers decoding too. Only the
      // samples are passed on, and undecodable bytes become an empty optional.
      services.decode = [](base::ByteView bytes, int rate) -> std::optional<std::vector<float>> {
        auto decoded = tallowmere::platform::decodeMPEG4Audio(bytes, rate);
        if (!decoded) return std::nullopt;
        return std::move(decoded->samples);
      };
      services.updateNow = [this] { ++updates; };
      controller = std::make_unique<MyReportsWindowController>(models, &model->account(), look(dark), services);
      controller->reportBug = [this] { ++reportBugs; };
      controller->noService = noService;
    }
    controller->show(report);
    settle();
  }
  // Needs an earlier `open`, because there is no controller before it.
  QWidget& window() { return *controller->window(); }
  template <typename W = QWidget>
  W* shown(const char* name) {
    return visible<W>(window(), name);
  }
  // `isVisibleTo` asks whether a widget would show along with the window, so hidden blocks are
  // left out, while rows scrolled out of sight still count.
  int shownCount(const char* name) {
    int count = 0;
    for (auto* found : window().findChildren<QWidget*>(name))
      if (found->isVisibleTo(&window())) ++count;
    return count;
  }
  // Only a release is sent, without a press, which suits widgets that act on the release, such as
  // the rows; push buttons are driven with their own `click`. A null widget fails the test but
  // returns only from this helper, so the caller carries on.
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    settle();
  }
  // A row's accessible name is its support ID, which makes it the key here. The result is null
  // when the list has no such row, and tests use that to show that a report is gone.
  QWidget* row(const std::string& supportID) {
    for (auto* found : window().findChildren<QWidget*>("myReports.row"))
      if (found->accessibleName().toStdString() == supportID) return found;
    return nullptr;
  }
  // Numbers run from 1, and only number 3 is marked as changed, so a list of one or two has no
  // changed report.
  std::vector<ReportSummary> listOf(int count) {
    std::vector<ReportSummary> reports;
    for (int number = 1; number <= count; ++number) reports.push_back(mySummary(number, number == 3));
    return reports;
  }

  std::unique_ptr<MyReportsWindowController> controller;
  int updates = 0;
  int reportBugs = 0;
  bool noService = false;
};

// A build without a service has no reports to show and says so, with no sign-in to offer.
TEST_F(MyReportsWindowTest, WithoutTheServiceTheListSaysThereAreNoReportsAndOffersNoSignIn) {
  // Without a session the list would normally show its signed-out block, as the first case of the
  // next test does. Dropping it here proves that the missing service takes precedence.
  models->account->signedIn.reset();
  noService = true;
  open();
  ASSERT_NE(shown<QLabel>("myReports.noService"), nullptr);
  EXPECT_EQ(shown<QLabel>("myReports.noService")->text().toStdString(),
            "This build of Tallowmere has no service, so it has no reports to show.");
  for (const auto* offered : {"myReports.signedOut", "myReports.signIn", "myReports.email"})
    EXPECT_EQ(shown(offered), nullptr) << offered;
  ASSERT_NE(shown<QLabel>("myReports.noneChosen"), nullptr);
  EXPECT_TRUE(shown<QLabel>("myReports.noneChosen")->text().isEmpty()) << "nothing to choose";
  picture(window(), "my-reports-no-service");
}

TEST_F(MyReportsWindowTest, TheListColumnShowsTheBlockOfItsState) {
  // A submitted draft belonging to the signed-in account. It is only built here; the case that
  // needs it writes it to the store.
  ReportDraft waiting(base::UUID::random(), {1'700'000'000'000, 0});
  waiting.state = ReportDraft::State::submitted;
  waiting.accountID = accountID;
  waiting.text = "  Waiting for the network  ";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* block;  // the one visible block, or the rows
    int rows;
    bool email;
  };
  // Each `arrange` captures by reference and runs inside the loop, after the shared state has been
  // put back and before the window opens. The expected rows and email belong to the same moment.
  const std::vector<Case> cases{
      {"signed out", [&] { models->account->signedIn.reset(); }, "myReports.signedOut", 0, false},
      {"locked", [&] { models->account->locked = true; }, "myReports.locked", 0, true},
      {"unreachable", [&] { models->service->lists.push_back(std::unexpected(ServiceError(ServiceUnreachable{}))); },
       "myReports.unreachable", 0, true},
      {"nothing sent", [] {}, "myReports.empty", 0, true},
      {"a waiting report and nothing sent", [&] { ASSERT_TRUE(models->store().write(waiting)); }, "myReports.notSent",
       0, true},
      {"three sent",
       [&] {
         models->service->lists.push_back(ReportList{listOf(3), 1});
       },
       "myReports.row", 3, true},
  };
  for (const auto& c : cases) {
    // Earlier cases sign out, lock the account or leave a draft in the store, so all three are
    // undone before each case. Without this the locked case would still be signed out, and the
    // last case would start with the waiting draft.
    models->account->signedIn = ReportsAccount::Session{accountID, "zoe@example.org"};
    models->account->locked = false;
    models->store().remove(waiting.clientID);
    c.arrange();
    open();
    EXPECT_EQ(window().size(), QSize(860, 720)) << c.name;
    EXPECT_EQ(window().minimumSize(), QSize(860, 480)) << c.name;
    EXPECT_NE(shown(c.block), nullptr) << c.name;
    // The case's own block is skipped, and the other names must be hidden. For the waiting report
    // this means the "nothing sent" block has to stay away although the service's list is empty.
    for (const auto* other : {"myReports.signedOut", "myReports.locked", "myReports.empty", "myReports.loading"})
      if (std::string(other) != c.block) {
        EXPECT_EQ(shown(other), nullptr) << c.name << ": " << other;
      }
    EXPECT_EQ(shownCount("myReports.row"), c.rows) << c.name;
    EXPECT_EQ(shown("myReports.email") != nullptr, c.email) << c.name;
    ASSERT_NE(shown<QLabel>("myReports.noneChosen"), nullptr) << c.name;
    EXPECT_EQ(shown<QLabel>("myReports.noneChosen")->text().isEmpty(), c.rows == 0)
        << c.name << ": \"Choose a report\" only beside reports to choose from";
    // Three reports cover three kinds of row: number 1 carries the fix 2.3 (512), number 2 has no
    // first words and so is named as spoken, and number 3 is the changed one.
    if (c.rows == 3) {
      EXPECT_EQ(shownCount("myReports.rowDot"), 1) << "only the changed report has its dot";
      EXPECT_EQ(row("TM-1002")->findChild<QLabel*>("myReports.rowWords")->accessibleName().toStdString(),
                words(L10n::myReportsSpoken));
      EXPECT_EQ(row("TM-1001")->findChild<QLabel*>("myReports.rowStatus")->text().toStdString(), "Fixed in 2.3 (512)");
    }
    // Only the window closes; the controller stays for the next case, whose `open` has to make a
    // new window and model. Six cases therefore end with six models made.
    window().close();
    settle();
    EXPECT_EQ(controller->model(), nullptr) << "closing drops the model";
  }
  EXPECT_EQ(models->myReportsModelsMade, int(cases.size())) << "each window has a model of its own";
}

TEST_F(MyReportsWindowTest, AFullPageShowsTheOlderRowWhichLoadsTheNextPageWhenSeen) {
  // Answers are served in the order they are queued: 50 reports for the first load, then 3 for the
  // next. The second list counts on from 51, so no support ID appears twice.
  models->service->lists.push_back(ReportList{listOf(50), 0});
  std::vector<ReportSummary> older;
  for (int number = 51; number <= 53; ++number) older.push_back(mySummary(number));
  models->service->lists.push_back(ReportList{older, 0});
  open();
  ASSERT_EQ(shownCount("myReports.row"), 50);
  ASSERT_NE(window().findChild<QWidget*>("myReports.olderReports"), nullptr);
  EXPECT_EQ(models->service->takeCalls(), (std::vector<std::string>{"reports", "emails"}))
      << "nothing more until the row is seen";
  // Scrolling to the end brings the older row into view, and that alone starts the next load. The
  // 3 new reports join the 50 already there, giving 53.
  auto* list = window().findChild<QScrollArea*>("myReports.list");
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  settle();
  EXPECT_EQ(shownCount("myReports.row"), 53);
  EXPECT_EQ(window().findChild<QWidget*>("myReports.olderReports"), nullptr) << "a short page ends the list";
}

TEST_F(MyReportsWindowTest, AReplyTypedOnOneReportIsKeptWhileAnotherIsOpen) {
  auto reports = listOf(3);
  models->service->lists.push_back(ReportList{reports, 0});
  // Each opening of a page takes one queued detail. This test opens report 1, then 2, then 1
  // again, so report 1's detail is queued twice, each time just before its click.
  models->service->details.push_back(myDetail(reports[0]));
  open();
  click(row("TM-1001"));
  ASSERT_NE(shown("myReports.page"), nullptr);
  EXPECT_EQ(shown<QLabel>("myReports.supportID")->text().toStdString(), "TM-1001");
  EXPECT_EQ(shownCount("myReports.message"), 2);
  EXPECT_NE(shown("myReports.fix"), nullptr);
  EXPECT_EQ(shown("myReports.haveFix"), nullptr) << "this computer runs build 417, before the fix's 512";
  EXPECT_EQ(shown<QLabel>("myReports.youHave")->text().toStdString(), "You have 2.1 (417).");
  shown<QPushButton>("myReports.updateNow")->click();
  EXPECT_EQ(updates, 1);
  auto* field = shown<QPlainTextEdit>("myReports.field");
  auto* send = shown<QPushButton>("myReports.send");
  EXPECT_FALSE(send->isEnabled());
  field->setPlainText(" \n ");
  settle();
  EXPECT_FALSE(send->isEnabled()) << "spaces and line breaks are no reply";
  field->setPlainText("Still happens in 2.1");
  settle();
  EXPECT_TRUE(send->isEnabled());
  picture(window(), "my-reports-page");

  models->service->details.push_back(myDetail(reports[1]));
  click(row("TM-1002"));
  ASSERT_EQ(shown<QLabel>("myReports.supportID")->text().toStdString(), "TM-1002");
  // An empty field here shows that the reply belongs to the report and not to the page.
  EXPECT_EQ(shown<QPlainTextEdit>("myReports.field")->toPlainText().toStdString(), "");
  models->service->details.push_back(myDetail(reports[0]));
  click(row("TM-1001"));
  ASSERT_EQ(shown<QLabel>("myReports.supportID")->text().toStdString(), "TM-1001");
  // The detail from the service carries no reply text, so these words can only have been kept on
  // this side.
  EXPECT_EQ(shown<QPlainTextEdit>("myReports.field")->toPlainText().toStdString(), "Still happens in 2.1");
}

TEST_F(MyReportsWindowTest, TheWithdrawQuestionNamesTheReportReturnConfirmsAndEscapeCancels) {
  auto reports = listOf(2);
  // Opening at a report loads the list twice: once as the view appears, once before choosing.
  models->service->lists.push_back(ReportList{reports, 0});
  models->service->lists.push_back(ReportList{reports, 0});
  models->service->details.push_back(myDetail(reports[1]));
  open(reports[1].id, true);
  ASSERT_NE(shown("myReports.page"), nullptr) << "show at a report opens its page";
  picture(window(), "my-reports-page-dark");
  shown<QPushButton>("myReports.withdraw")->click();
  settle();
  auto* question = partsOf(*controller->view()->page()).withdrawQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->findChild<QLabel*>("myReports.withdrawHeading")->text().toStdString(), "Withdraw “TM-1002”?");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(question, &escape);
  settle();
  EXPECT_EQ(partsOf(*controller->view()->page()).withdrawQuestion(), nullptr);
  models->service->takeCalls();
  EXPECT_EQ(models->service->takeCalls(), std::vector<std::string>{}) << "Escape withdraws nothing";

  // The first question is gone by now, so a new one is asked for and its pointer fetched again.
  controller->view()->page()->askToWithdraw();
  question = partsOf(*controller->view()->page()).withdrawQuestion();
  ASSERT_NE(question, nullptr);
  // Queued before Return is sent, because the list is loaded again once the report is withdrawn.
  // It leaves out report 2, which is why that row is expected to vanish.
  models->service->lists.push_back(ReportList{{reports[0]}, 0});
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return goes straight to the confirm button, so this shows what the button does with the key,
  // not where the focus starts.
  QApplication::sendEvent(question->findChild<QPushButton*>("myReports.withdrawConfirm"), &enter);
  settle();
  // The calls are taken once into a variable so that both iterators belong to the same vector. The
  // withdrawal is searched for, since other calls may stand beside it.
  const auto calls = models->service->takeCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "withdraw"), calls.end()) << "Return confirms";
  EXPECT_EQ(row("TM-1002"), nullptr);
  EXPECT_NE(shown("myReports.noneChosen"), nullptr);
}

TEST_F(MyReportsWindowTest, TheSpokenDescriptionPlaysFromMemoryToItsEnd) {
  const auto file = root / "spoken.m4a";
  {
    // The encoder lives in its own block, so it is finished and destroyed before the file is read
    // back.
    auto encoded =
        tallowmere::EncodedAudioFile::create(file, tallowmere::EncodedAudioFile::Kind::aacInMPEG4, 48'000, 64'000);
    ASSERT_NE(encoded, nullptr);
    // At 48,000 samples a second this is one second of sound. The peak of 0.3 stays well above the
    // 0.1 tested at the end, which leaves room for what lossy encoding changes.
    std::vector<float> tone(48'000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * float(std::sin(double(i) * 0.06));
    ASSERT_TRUE(encoded->append(tone));
    ASSERT_TRUE(encoded->finish());
  }
  const auto bytes = base::files::readFile(file);
  ASSERT_TRUE(bytes);
  auto reports = listOf(1);
  auto detail = myDetail(reports[0]);
  const auto audio = base::UUID::random();
  const auto image = base::UUID::random();
  const auto broken = base::UUID::random();
  using A = ReportDetail::Attachment;
  // One sound, one good picture and one whose bytes are no picture. The bad one still counts in
  // the total, so the good one is "Picture 1 of 2" although it is the only one shown.
  detail.attachments = {
      A{audio, ReportAttachmentKind::audio, 1, "audio/mp4", std::int64_t(bytes->size()),
        std::string("https://files.test/a")},
      A{image, ReportAttachmentKind::image, 1, "image/png", 1'000'000, std::string("https://files.test/i")},
      A{broken, ReportAttachmentKind::image, 2, "image/png", 1'000'000, std::string("https://files.test/b")}};
  models->service->stored["https://files.test/a"] = base::Bytes(bytes->begin(), bytes->end());
  const auto png = myPNG(Qt::darkMagenta);
  models->service->stored["https://files.test/i"] = base::Bytes(png.begin(), png.end());
  models->service->stored["https://files.test/b"] = base::bytesOf("not a picture");
  models->service->lists.push_back(ReportList{reports, 0});
  models->service->details.push_back(detail);
  open(reports[0].id);
  // The button appears only after the attachments have been fetched, so the test waits for it
  // instead of settling once.
  ASSERT_TRUE(settleUntil([&] { return shown("myReports.play") != nullptr; }));
  EXPECT_EQ(shownCount("myReports.picture"), 1) << "a picture that does not decode takes no space";
  EXPECT_EQ(shown("myReports.picture")->accessibleName().toStdString(), "Picture 1 of 2");
  // The count includes failed attempts: one for the good picture and one for the broken one.
  EXPECT_EQ(controller->view()->pictures().decoded(), 2) << "each picture decoded once";
  auto* play = shown<QPushButton>("myReports.play");
  play->click();
  settle();
  EXPECT_EQ(shown<QPushButton>("myReports.play")->accessibleName().toStdString(), words(L10n::myReportsStop));
  // 1.2 seconds runs past the end of the one-second tone. The player learns of the end by asking
  // at intervals, so the button's return to Play is waited for.
  sink->advanceSeconds(1.2);
  ASSERT_TRUE(settleUntil([&] {
    return shown<QPushButton>("myReports.play")->accessibleName().toStdString() == words(L10n::myReportsPlay);
  }));
  const auto played = sink->output();
  // The tone had 48,000 samples; the lower bound allows for a codec that does not give back
  // exactly as many.
  EXPECT_GT(played.size(), 40'000u);
  float loudest = 0;
  for (auto sample : played) loudest = std::max(loudest, std::abs(sample));
  EXPECT_GT(loudest, 0.1f) << "the tone was decoded, not silence";
  EXPECT_EQ(controller->view()->pictures().decoded(), 2) << "redraws decode nothing again";
  EXPECT_FALSE(tallowmere::platform::decodeMPEG4Audio(base::bytesOf("ID3 not mp4 at all"), 48'000).has_value());
}

TEST_F(MyReportsWindowTest, AMinimisedWindowShownAgainKeepsItsModelAndAClosedOneStartsAfresh) {
  auto reports = listOf(2);
  models->service->lists.push_back(ReportList{reports, 0});
  models->service->details.push_back(myDetail(reports[0]));
  open(reports[0].id);
  shown<QPlainTextEdit>("myReports.field")->setPlainText("Half a reply");
  settle();
  auto* first = controller->window();
  const auto firstModel = controller->model();
  first->showMinimized();
  settle();
  // Opened without naming a report, and the minimised window must still keep the chosen report and
  // its half-written reply.
  open();
  EXPECT_EQ(controller->window(), first);
  EXPECT_EQ(controller->model(), firstModel);
  EXPECT_FALSE(first->isMinimized());
  EXPECT_EQ(models->myReportsModelsMade, 1);
  EXPECT_EQ(controller->model()->messageText(), "Half a reply");

  window().close();
  settle();
  open();
  EXPECT_EQ(models->myReportsModelsMade, 2);
  EXPECT_EQ(controller->model()->chosenID(), std::nullopt) << "nothing of the closed window's model carries over";
  // The hook was set on the controller at the first `open`, so it has to work from the second
  // window as well.
  shown<QPushButton>("myReports.reportBug")->click();
  EXPECT_EQ(reportBugs, 1);
}

}  // namespace reportwindowstest
