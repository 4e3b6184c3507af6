#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <mutex>
#include <string>
#include <vector>

#include "platform/App/WebOpener.hpp"
#include "testsupport/PrivateBusTest.hpp"

namespace {

using tallowmere::platform::WebOpener;

// The desktop portal as the bus knows it: it notes the addresses it is asked to open.
class FakeOpenURIPortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

 public:
  // Guards `opened`: the slot appends under it, and the tests take it for each look at the list.
  std::mutex lock;
  std::vector<QString> opened;

 public slots:
  Q_SCRIPTABLE QDBusObjectPath OpenURI(const QString&, const QString& uri, const QVariantMap&) {
    std::lock_guard guard(lock);
    opened.push_back(uri);
    return QDBusObjectPath("/org/freedesktop/portal/desktop/request/1_1/t");
  }
};

class WebOpenerTest : public testsupport::PrivateBusTest<FakeOpenURIPortal> {
 protected:
  void startPortal() { startStandIn("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Desktop"); }
};

// The part after the # has to arrive unchanged, with its dot, hyphen and underscore, so the tests
// compare the whole string.
const std::string handoverAddress = "https://web.example.org/from-linux#Code1.a-b_c";

TEST_F(WebOpenerTest, ThePortalOpensTheAddressWithItsFragmentAndNothingElseDoes) {
  startPortal();
  std::vector<std::string> fallbacks;
  WebOpener opener(address_.toStdString(), [&](const std::string& address) { fallbacks.push_back(address); });
  opener.open(handoverAddress);
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard guard(standIn().lock);
    return !standIn().opened.empty();
  }));
  {
    std::lock_guard guard(standIn().lock);
    EXPECT_EQ(standIn().opened.front().toStdString(), handoverAddress);
  }
  // A fallback could still follow the portal's call, so the loop gets 20 more turns of at most 20
  // ms each before the empty list counts as proof.
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(fallbacks.empty());
}

TEST_F(WebOpenerTest, WithoutAPortalTheAddressGoesToTheFallback) {
  std::vector<std::string> fallbacks;
  // The portal is not started here, so nothing on this private bus owns its name.
  WebOpener opener(address_.toStdString(), [&](const std::string& address) { fallbacks.push_back(address); });
  opener.open(handoverAddress);
  ASSERT_TRUE(runUntil([&] { return !fallbacks.empty(); }));
  EXPECT_EQ(fallbacks, std::vector<std::string>{handoverAddress});
}

}  // namespace

#include "WebOpenerTests.moc"
