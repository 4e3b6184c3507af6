#include <systemd/sd-bus.h>

#include <QPainter>
#include <future>

#include "app/Shell/StatusGlyph.hpp"
#include "app/Shell/StatusItem.hpp"
#include "app/Shell/tests/QtApplication.hpp"
#include "app/Shell/tests/ShellParts.hpp"
#include "app/Shell/tests/StandInTrayHost.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/GlyphSweep.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "testsupport/Eventually.hpp"

namespace appmodeltest {
namespace {

using tallowmere::app::StatusItem;
using namespace tallowmere::app::testing;
using tallowmere::platform::testing::PrivateBus;

// The status item over a real model; the panel is a flag, the clock is the test's.
class StatusItemTest : public AppModelTest {
 protected:
  // The model must be launched before the item is built, since the item is given the model's
  // recording. The hooks capture the fixture and read its fields at each call, so a test steers
  // the item by changing `now` or `panelShown`. `reducedMotion` is copied instead and stays fixed
  // for the item's life.
  void makeItem(bool reducedMotion = false, const std::string& busAddress = {}) {
    qtApplication();
    launch();
    item = std::make_unique<StatusItem>(
        model->held(model->recording()),
        StatusItem::Hooks{.label = [](StatusIcon icon) { return "label " + std::string(base::toText(icon)); },
                          .panelIsShown = [this] { return panelShown; },
                          .openPanel =
                              [this](QRect) {
                                ++opens;
                                panelShown = true;
                              },
                          .closePanel =
                              [this] {
                                // The flag falls before the item is told, so a `panelIsShown`
                                // asked from within `panelClosed()` already answers false.
                                panelShown = false;
                                item->panelClosed();  // as the panel's own close tells it
                              },
                          .reducedMotion = [reducedMotion] { return reducedMotion; },
                          .now = [this] { return now; },
                          .wordsChangedWhileOpen = [this] { ++wordChanges; }},
        busAddress);
  }

  void TearDown() override {
    item.reset();  // it holds the model
    AppModelTest::TearDown();
  }

  std::unique_ptr<StatusItem> item;
  bool panelShown = false;
  int opens = 0;
  int wordChanges = 0;
  // Starts well above zero and stands still between steps, so two toggles in a row happen at the
  // same moment.
  std::int64_t now = 1'000;
};

// The panel closes at 1000, and the steps then click at 1100, 1250 and 1251. The first two are
// swallowed and the third opens, so the quiet time includes 250 and ends at 251. It counts from
// the close: were it restarted by the swallowed click at 1250, the one at 1251 would be swallowed
// too.
TEST_F(StatusItemTest, AClickClosesAnOpenPanelAndAClickRightAfterACloseDoesNotOpenItAgain) {
  makeItem();
  item->toggle();
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(model->state().panelIsOpen) << "the model hears of the opening first";
  item->toggle();
  EXPECT_FALSE(panelShown);
  EXPECT_FALSE(model->state().panelIsOpen);

  struct Step {
    std::int64_t after;
    int opens;
  };
  // The click that closed a popup by landing outside it comes in just after the close.
  for (const auto& step : {Step{100, 1}, Step{150, 1}, Step{1, 2}}) {
    now += step.after;
    item->toggle();
    EXPECT_EQ(opens, step.opens) << "at " << now;
  }
}

TEST_F(StatusItemTest, EachNewSecondOfTheClockTellsThatTheItemMayHaveMovedButOnlyWhileThePanelIsOpen) {
  makeItem();
  acceptTerms();
  start();
  record(2.0);
  main.drain();
  EXPECT_EQ(wordChanges, 0) << "the panel is closed";
  item->toggle();
  ASSERT_TRUE(panelShown);
  // Taken with the panel already open, so the refresh below differs from the later `record(1.0)`
  // only in that no recorded time is added.
  const auto before = item->toolTip();
  model->recording().refresh(true);
  main.drain();
  EXPECT_EQ(item->toolTip(), before);
  EXPECT_EQ(wordChanges, 0) << "the same words";
  record(1.0);
  main.drain();
  EXPECT_NE(item->toolTip(), before);
  EXPECT_EQ(wordChanges, 1);
  model->recording().finishRecording();
  main.drain();
}

TEST_F(StatusItemTest, WhileRecordingTheGlyphSweepsAndTheTooltipCarriesTheClock) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "motion reduced" : "motion");
    makeItem(reduced);
    acceptTerms();
    EXPECT_EQ(item->shown().icon, StatusIcon::idle);
    EXPECT_EQ(item->toolTip(), "label idle");
    start();
    record(3.0);
    main.drain();
    EXPECT_EQ(item->shown().icon, StatusIcon::recording);
    EXPECT_EQ(partsOf(*item).isSweeping(), !reduced);
    EXPECT_EQ(item->toolTip(), "label recording\n0:03");
    // Without a tray host on a bus the tray is an X11 one: the clock is drawn on the picture.
    ASSERT_FALSE(partsOf(*item).isNotifierItem());
    EXPECT_EQ(item->title(), "0:03");
    EXPECT_NE(partsOf(*item).trayImage(), partsOf(*item).currentImage()) << "the clock on the glyph";
    if (reduced) {
      // Compares whole images, so size and colour must match the item's own drawing as well as the
      // position: 64 pixels, in the palette's window text colour.
      EXPECT_EQ(partsOf(*item).currentImage(),
                tallowmere::app::StatusGlyph::draw(StatusIcon::recording, GlyphSweep::reducedPosition, 64,
                                                   QApplication::palette().color(QPalette::WindowText)))
          << "the glyph stands still at its last position";
    }

    model->recording().pauseRecording();
    main.drain();
    EXPECT_EQ(item->shown().icon, StatusIcon::paused);
    EXPECT_FALSE(partsOf(*item).isSweeping());
    EXPECT_EQ(item->toolTip(), "label paused");
    EXPECT_EQ(item->title(), "");
    EXPECT_EQ(partsOf(*item).trayImage(), partsOf(*item).currentImage()) << "the glyph alone";
    model->recording().finishRecording();
    main.drain();
    EXPECT_EQ(item->shown().icon, StatusIcon::idle);
    // The next round launches a new model, so this one goes first, and the item before it because
    // it holds the model. The drain then clears what the two left queued.
    item.reset();
    model.reset();
    main.drain();
  }
}

// What the tray host does over the bus, on a thread of the host's own while this thread's events
// run, as the item answers from them.
template <typename Call>
auto asTheHost(Call call) {
  // The sd-bus calls block until the item replies, and the item replies from this thread's event
  // loop. Made on this thread they would wait for an answer that could not be sent, hence
  // `std::launch::async` and not a deferred call.
  auto answer = std::async(std::launch::async, [call] {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return decltype(call(bus)){};
    auto result = call(bus);
    sd_bus_flush_close_unref(bus);
    return result;
  });
  // A zero wait only polls the future, which leaves this thread free to process events between
  // looks.
  tallowmere::testsupport::eventually([&] {
    QCoreApplication::processEvents();
    return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  });
  return answer.get();
}

// A property call that fails leaves "(unread)", so it cannot pass for an empty label. sd-bus
// allocates `value` for the caller, so it is copied into `read` before being freed; on failure it
// is still null, which `free` accepts.
std::string itemProperty(const std::string& service, const char* name) {
  return asTheHost([service, name](sd_bus* bus) {
    char* value = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::string read = "(unread)";
    if (sd_bus_get_property_string(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", name,
                                   &error, &value) >= 0)
      read = value;
    std::free(value);
    sd_bus_error_free(&error);
    return read;
  });
}

TEST_F(StatusItemTest, WithATrayHostTheClockIsTheItemsTitleAndLabelAndTheHostsClickOpensThePanel) {
  PrivateBus bus(PrivateBus::Kind::session);
  if (!bus.ready()) GTEST_SKIP() << "no dbus-daemon";
  StandInTrayHost host;
  ASSERT_TRUE(host.ready());
  makeItem(false, std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  ASSERT_TRUE(partsOf(*item).isNotifierItem());
  // Looked at without waiting, so registration has to be complete by the time `makeItem` returns.
  // The host must therefore own the watcher's name before the item is made.
  ASSERT_EQ(host.items().size(), 1u) << "registered with the host's watcher";
  const std::string service = host.items().front();
  EXPECT_EQ(itemProperty(service, "XAyatanaLabel"), "") << "no clock while idle";

  acceptTerms();
  start();
  record(3.0);
  main.drain();
  EXPECT_EQ(itemProperty(service, "XAyatanaLabel"), "0:03");
  EXPECT_EQ(itemProperty(service, "Title"), "0:03");
  EXPECT_EQ(itemProperty(service, "XAyatanaLabelGuide"), "00:00:00") << "the host keeps room for the widest clock";

  // The host's click comes over the bus.
  const bool clicked = asTheHost([service](sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int done = sd_bus_call_method(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                        "Activate", &error, nullptr, "ii", 0, 0);
    sd_bus_error_free(&error);
    return done >= 0;
  });
  ASSERT_TRUE(clicked);
  // A successful reply says only that the item took the call. The opening may follow later through
  // the event loop or the model's queue, so both are run until it shows.
  EXPECT_TRUE(tallowmere::testsupport::eventually([&] {
    QCoreApplication::processEvents();
    main.drain();
    return opens == 1;
  })) << "the click opened the panel";

  model->recording().finishRecording();
  main.drain();
  EXPECT_EQ(itemProperty(service, "XAyatanaLabel"), "");
  // The host and the bus are locals and are gone before `TearDown` runs, so the item is let go
  // here while both still stand.
  item.reset();
}

TEST(StatusGlyph, EachStateHasItsOwnPicture) {
  qtApplication();
  const StatusIcon icons[] = {StatusIcon::recording, StatusIcon::paused, StatusIcon::needsNames,
                              StatusIcon::transcribing, StatusIcon::idle};
  // Five cells of 72 pixels, each holding a 64 pixel picture with a margin of 4: the third starts
  // at x = 2 * 72 + 4 = 148.
  QImage sheet(5 * 72, 72, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  std::vector<QImage> pictures;
  for (int i = 0; i < 5; ++i) {
    pictures.push_back(tallowmere::app::StatusGlyph::draw(icons[i], 0.5, 64, Qt::black));
    painter.drawImage(i * 72 + 4, 4, pictures.back());
  }
  // Painting has to end before the sheet is written out, as the painter is still active on it
  // until then.
  painter.end();
  writeScreenshot(sheet, "status-item-states");
  // Each picture is compared with those after it, which gives ten pairs for five states.
  for (std::size_t a = 0; a < pictures.size(); ++a)
    for (std::size_t b = a + 1; b < pictures.size(); ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
  EXPECT_NE(tallowmere::app::StatusGlyph::draw(StatusIcon::recording, 0, 64, Qt::black),
            tallowmere::app::StatusGlyph::draw(StatusIcon::recording, 1, 64, Qt::black))
      << "the sweep moves the glyph";
}

}  // namespace
}  // namespace appmodeltest
