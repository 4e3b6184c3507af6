/*
 * Opens the link menu on a bare window and checks its items, its place and what each choice does.
 * A choice goes two ways: to its target, the clipboard or the mail sender, and to the callback,
 * which notes the route in sent. Closing the menu must reach neither.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <vector>

#include "app/Sharing/LinkMenu.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Sharing/LinkSender.hpp"

namespace tallowmere::app::testing {
namespace {

// Stands in for the mail program: it keeps each mail so that a test can compare it.
class NotedLinkSender final : public LinkSender {
 public:
  void email(const Mail& mail) override { mails.push_back(mail); }
  std::vector<Mail> mails;
};

class LinkMenuTest : public WidgetTest {
 protected:
  // The window is shown and its events handled before a menu opens, so its geometry is settled
  // when positions are mapped to the screen.
  void SetUp() override {
    WidgetTest::SetUp();
    window_ = std::make_unique<QMainWindow>();
    auto* content = new QWidget;
    window_->setCentralWidget(content);
    window_->setGeometry(40, 30, 700, 500);
    window_->show();
    QApplication::processEvents();
  }
  // Reverse order of creation: the menu was opened on the window and goes first.
  void TearDown() override {
    menu_.reset();
    window_.reset();
    WidgetTest::TearDown();
  }
  // The menu returned belongs to menu_, so a second call replaces it and ends the earlier
  // reference.
  QMenu& open() {
    menu_ = std::make_unique<LinkMenu>(english(), sender);
    menu_->open(*window_, {.address = link, .title = "Q3 plan & budget"},
                [this](ShareSentVia via) { sent.push_back(via); });
    QApplication::processEvents();
    return *menu_->shown();
  }
  static QAction* item(QMenu& menu, const char* name) { return menu.findChild<QAction*>(name); }

  const std::string link = "https://example.org/s/0f4c1e0a-4b7e-4a36-9d5f-1c2b3a4d5e6f#Zm9vYmFyYmF6cXV4";
  std::shared_ptr<NotedLinkSender> sender = std::make_shared<NotedLinkSender>();
  std::vector<ShareSentVia> sent;
  std::unique_ptr<QMainWindow> window_;

 private:
  std::unique_ptr<LinkMenu> menu_;
};

TEST_F(LinkMenuTest, CopyLinkComesFirstThenEmailAndTheMenuOpensBelowTheTopOfTheContent) {
  auto& menu = open();
  QStringList words;
  for (const auto* action : menu.actions()) words << action->text();
  EXPECT_EQ(words, (QStringList{"Copy Link", "Email…"}));
  EXPECT_TRUE(menu.isVisible());
  const auto* content = window_->centralWidget();
  // Half the content's width across and 80 pixels down: with the 700 pixel wide window that is
  // (350, 80) in the content, then mapped to the screen.
  EXPECT_EQ(menu.geometry().topLeft(), content->mapToGlobal(QPoint(content->width() / 2, 80)));
  writeScreenshot(menu.grab().toImage(), "share-link-menu");
}

TEST_F(LinkMenuTest, CopyLinkPutsTheAddressAndItsTextOnTheClipboard) {
  auto& menu = open();
  item(menu, "share.menu.copyLink")->trigger();
  const auto* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->urls().size(), 1);
  // Fully encoded, because the default form of toString() may decode some characters and then
  // differ from the link.
  EXPECT_EQ(data->urls().front().toString(QUrl::FullyEncoded).toStdString(), link);
  EXPECT_EQ(data->text().toStdString(), link);
  EXPECT_EQ(sent, std::vector<ShareSentVia>{ShareSentVia::copy});
  EXPECT_TRUE(sender->mails.empty());
}

TEST_F(LinkMenuTest, EmailHandsTheTitleAndTheLinkToTheMailProgram) {
  auto& menu = open();
  item(menu, "share.menu.email")->trigger();
  EXPECT_EQ(sender->mails, (std::vector<LinkSender::Mail>{{.subject = "Q3 plan & budget", .link = link}}));
  EXPECT_EQ(sent, std::vector<ShareSentVia>{ShareSentVia::mail});
}

TEST_F(LinkMenuTest, ClosingTheMenuWithoutAChoiceTellsNothing) {
  auto& menu = open();
  menu.close();
  // Handles pending events first, so a callback that arrives late would still be caught.
  QApplication::processEvents();
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(sender->mails.empty());
}

}  // namespace
}  // namespace tallowmere::app::testing
