#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>
#include <mutex>
#include <vector>

#include "platform/App/PortalLinkSender.hpp"
#include "testsupport/PrivateBusTest.hpp"

namespace {

using tallowmere::LinkSender;
using tallowmere::platform::PortalLinkSender;

// The desktop portal's mail interface as the bus knows it: it notes the options of every mail it
// is asked to compose.
class StandInMailPortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")

 public:
  // Guards both lists: the slot takes it to append, the tests take it to read.
  std::mutex lock;
  std::vector<QVariantMap> composed;
  std::vector<QString> parents;

 public slots:
  // Both lists grow under one lock, so a test that sees a mail in composed also finds its parent
  // at the same index.
  Q_SCRIPTABLE QDBusObjectPath ComposeEmail(const QString& parent, const QVariantMap& options) {
    std::lock_guard guard(lock);
    parents.push_back(parent);
    composed.push_back(options);
    return QDBusObjectPath("/org/freedesktop/portal/desktop/request/1_1/mail");
  }
};

class PortalLinkSenderTest : public testsupport::PrivateBusTest<StandInMailPortal> {
 protected:
  void startPortal() { startStandIn("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Desktop"); }
};

// A title that would end a query value early, start a new field or cut the address at a fragment
// if it were pasted into the address; the link's key sits in its own fragment.
const LinkSender::Mail trickyMail{.subject = "Q3 plan & budget=final #2 50% + more?body=spam",
                                  .link =
                                      "https://example.org/s/0f4c1e0a-4b7e-4a36-9d5f-1c2b3a4d5e6f#"
                                      "Zm9vYmFyYmF6cXV4cXV1eGZvb2JhcmJhenF1eHF1dXg"};

TEST_F(PortalLinkSenderTest, ThePortalComposesTheMailWithTheTitleAndTheLinkAsItsFields) {
  startPortal();
  std::vector<std::string> opened;
  PortalLinkSender sender(address_.toStdString(), [&](const std::string& address) { opened.push_back(address); });
  sender.email(trickyMail);
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard guard(standIn().lock);
    return !standIn().composed.empty();
  }));
  {
    // Taken for this block only, so that it is free again before the event loop turns below and a
    // further ComposeEmail call would not have to wait.
    std::lock_guard guard(standIn().lock);
    const auto& options = standIn().composed.front();
    EXPECT_EQ(options.value("subject").toString().toStdString(), trickyMail.subject);
    EXPECT_EQ(options.value("body").toString().toStdString(), trickyMail.link);
    EXPECT_FALSE(options.contains("address")) << "the person chooses the recipient in the mail program";
    EXPECT_EQ(standIn().parents.front(), QString());
  }
  // The portal's answer has come back: no mail address is opened besides.
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(opened.empty());
}

TEST_F(PortalLinkSenderTest, WithoutAPortalAMailtoAddressOpensWhoseFieldsDecodeToTheTitleAndTheLink) {
  std::vector<std::string> opened;
  PortalLinkSender sender(address_.toStdString(), [&](const std::string& address) { opened.push_back(address); });
  sender.email(trickyMail);
  ASSERT_TRUE(runUntil([&] { return !opened.empty(); }));
  ASSERT_EQ(opened.size(), 1u);
  // StrictMode refuses characters that should have been escaped; the default tolerant mode would
  // mend them and hide the mistake.
  const QUrl address(QString::fromStdString(opened.front()), QUrl::StrictMode);
  ASSERT_TRUE(address.isValid()) << opened.front();
  EXPECT_EQ(address.scheme(), "mailto");
  EXPECT_TRUE(address.path().isEmpty()) << "no recipient";
  EXPECT_FALSE(address.hasFragment()) << "the link's key stays inside the body";
  const QUrlQuery query(address);
  // With only its & left raw, the title would split into "Q3 plan " and a field " budget", making
  // three items with the body.
  EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2) << "the title starts no field of its own";
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), trickyMail.subject);
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), trickyMail.link);
}

TEST(PortalLinkSenderMailto, AnEmptyTitleLeavesAnEmptySubject) {
  const auto address = PortalLinkSender::mailto({.subject = "", .link = "https://example.org/s/a#k"});
  const QUrlQuery query(QUrl(QString::fromStdString(address)));
  // Asked separately because queryItemValue gives an empty string for a missing field as well as
  // for an empty one.
  EXPECT_TRUE(query.hasQueryItem("subject"));
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), QString());
  // This holds only if the # is escaped: left raw, it would end the body at "/s/a" and make "k"
  // the fragment of the mailto address.
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), "https://example.org/s/a#k");
}

}  // namespace

#include "PortalLinkSenderTests.moc"
