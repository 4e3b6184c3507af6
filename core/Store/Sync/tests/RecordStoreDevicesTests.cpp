/*
 * Checks the usage events and the device row that the store keeps. Events go in through
 * recordEvent, which returns no outcome, so the tests wait for the writes before reading
 * storedEvents or the log. The device test calls touchDevice twice and compares the whole row
 * after each call.
 */
#include <gtest/gtest.h>

#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "packages/events/QueuedEvent.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

class Devices : public StoreFixture {
 protected:
  // Each event made here has the same eventID, which lets the first test tell the store's own row
  // ids from it.
  static marlowgate::QueuedEvent event(std::string name, marlowgate::JSONObject properties = {}) {
    return {.eventID = uuid(5),
            .name = std::move(name),
            .at = at(500, 0),
            .utcOffsetMinutes = 60,
            .installID = uuid(77),
            .accountID = uuid(6),
            .platform = "linux",
            .vocabularyVersion = 3,
            .appVersion = "2.1",
            .build = "210",
            .osVersion = "12",
            .machineClass = "x86_64",
            .locale = "en_GB",
            .configVersion = "",
            .appID = "app.tallowmere",
            .properties = std::move(properties)};
  }
};

TEST_F(Devices, EventsAreCopiedInOrderWithSortedPropertiesAndTheirOwnIds) {
  store_->sync().recordEvent(event("export_completed", {{"withRecording", true}, {"format", "markdown"}}));
  store_->sync().recordEvent(event("terms_accepted"));
  store_->sync().recordEvent(event("terms_accepted"));
  store_->waitForWrites();
  auto events = store_->sync().storedEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["name"], "export_completed");
  // The properties were given with withRecording first, so this order shows that the keys are
  // sorted.
  EXPECT_EQ(events[0]["properties"], R"({"format":"markdown","withRecording":true})");
  EXPECT_EQ(events[1]["properties"], "{}");
  EXPECT_EQ(events[0]["deviceID"], storeDevice.text());
  EXPECT_EQ(events[0]["at"], at(500, 0).text());
  EXPECT_EQ(events[0]["installID"], uuid(77).text());
  // The exact count catches a field that is added or dropped without notice.
  EXPECT_EQ(events[0].size(), 12u);
  // Three events with one eventID become three rows with different ids.
  EXPECT_EQ(value("SELECT count(DISTINCT id) FROM events"), SQLValue(3));
  EXPECT_EQ(store_->counts().events, 3);
}

TEST_F(Devices, OnlyTheFirstFailedEventIsLogged) {
  // Without the table both events fail to store, yet one log entry is expected.
  exec("DROP TABLE events");
  store_->sync().recordEvent(event("a"));
  store_->sync().recordEvent(event("b"));
  store_->waitForWrites();
  EXPECT_EQ(log_->count("storage.store_write_failed"), 1);
  EXPECT_TRUE(store_->sync().storedEvents().empty());
}

TEST_F(Devices, TheFirstLaunchMakesTheRowAndLaterOnesRefreshIt) {
  ASSERT_EQ(store_->sync().touchDevice("linux", "Ada's laptop", at(100)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->sync().devices(),
            (std::vector<StoreSync::Device>{{storeDevice, "linux", "Ada's laptop", at(100), at(100)}}));
  // Kind and name are replaced and the last-seen moment goes from 100 to 900, while the first-seen
  // moment stays 100.
  ASSERT_EQ(store_->sync().touchDevice("laptop", "Workstation", at(900)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->sync().devices(),
            (std::vector<StoreSync::Device>{{storeDevice, "laptop", "Workstation", at(100), at(900)}}));
  EXPECT_EQ(value("SELECT createdAt FROM devices"), SQLValue(at(100).text()));
  EXPECT_EQ(value("SELECT updatedAt FROM devices"), SQLValue(at(900).text()));
  // A row whose id is no UUID is left out of the list, so the size stays 1.
  exec("INSERT INTO devices (id, kind) VALUES ('not-an-id', 'web')");
  EXPECT_EQ(store_->sync().devices().size(), 1u);
}

}  // namespace
