// This computer's device row and the content-free copy of every usage event.
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "packages/events/QueuedEvent.hpp"

namespace tallowmere {

// Stores one row per call and returns before the insert has run, so the caller learns nothing of a
// failure. The closure copies the event because it runs after this call may have returned. The row
// gets a fresh random id, not the event's own, so handing over the same event twice makes two
// rows.
void StoreSync::recordEvent(const marlowgate::QueuedEvent& event) {
  const auto written = host_.now();  // on the caller's thread: when the store was handed the event
  host_.queue().async([this, event, written] {
    // Properties go into a single text column as compact JSON; if they cannot be printed, the row
    // is still written with an empty string there.
    auto properties = marlowgate::JSONValue(event.properties).print(marlowgate::JSONStyle::compact);
    // The columns createdAt and updatedAt take the moment of the handover, while the column at
    // keeps the event's own time, so the two can differ.
    auto done = host_.connection().run(
        "INSERT INTO events (id, createdAt, updatedAt, deletedAt, deviceID, name, at, installID, appVersion, build, "
        "osVersion, machineClass, locale, configVersion, appID, properties) VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)",
        {base::UUID::random().text(), written.text(), written.text(), store_.deviceID().text(), event.name,
         event.at.text(), event.installID.text(), event.appVersion, event.build, event.osVersion, event.machineClass,
         event.locale, event.configVersion, event.appID, properties.value_or("")});
    // A success leaves the flag alone: once one insert has failed, later failures stay unlogged
    // here even if others worked in between.
    if (done) return;
    // Only the first failure is logged: a full disk would otherwise log once per event.
    bool first = eventWriteFailed_.change([](bool& failed) { return !std::exchange(failed, true); });
    // The exchange returns the old flag: the first failure finds false and logs, the second finds
    // true and does not.
    if (first) host_.logWriteFailed(done.error().status);
  });
}

// Gives events in the order of their rows, each as a map from column name to text. A failed read
// looks the same as an empty table.
std::vector<std::map<std::string, std::string>> StoreSync::storedEvents() {
  // The order must match the columns of the SELECT below, since values are paired with keys by
  // position alone.
  static const std::vector<std::string> keys{"name",          "at",        "installID",    "appVersion",
                                             "build",         "osVersion", "machineClass", "locale",
                                             "configVersion", "appID",     "properties",   "deviceID"};
  return host_.onQueue([&](SQLiteConnection& db) {
    std::vector<std::map<std::string, std::string>> events;
    auto rows = db.rows(
        "SELECT name, at, installID, appVersion, build, osVersion, machineClass, locale, configVersion, appID, "
        "properties, deviceID FROM events ORDER BY rowid");
    if (!rows) return events;
    for (const auto& row : *rows) {
      std::map<std::string, std::string> event;
      // Every key is present in every map; a column that is missing or does not read as text
      // becomes an empty string.
      for (std::size_t i = 0; i < keys.size(); ++i)
        event[keys[i]] = i < row.size() ? stored::readText(row[i]).value_or("") : "";
      events.push_back(std::move(event));
    }
    return events;
  });
}

// Looks for the row first, then updates or inserts. Touched at 1000 and again at 5000, the row
// keeps firstSeenAt 1000 and has lastSeenAt 5000, because the update leaves firstSeenAt and
// createdAt out.
RecordStore::Outcome StoreSync::touchDevice(const std::string& kind, const std::string& name,
                                            const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto count = db.scalar("SELECT count(*) FROM devices WHERE id = ?", {stored::id(store_.deviceID())});
    if (!count) return std::unexpected(count.error());
    const bool known = *count && (*count)->integer().value_or(0) > 0;
    auto done =
        known ? db.run(
                    "UPDATE devices SET name = ?, kind = ?, lastSeenAt = ?, updatedAt = ?, deviceID = ? "
                    "WHERE id = ?",
                    {name, kind, moment.text(), moment.text(), store_.deviceID().text(), store_.deviceID().text()})
              : db.run(
                    "INSERT INTO devices (id, createdAt, updatedAt, deletedAt, deviceID, kind, name, "
                    "firstSeenAt, lastSeenAt) VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?)",
                    {store_.deviceID().text(), moment.text(), moment.text(), store_.deviceID().text(), kind, name,
                     moment.text(), moment.text()});
    if (!done) return std::unexpected(done.error());
    return false;
  });
}

std::vector<StoreSync::Device> StoreSync::devices() {
  return host_.onQueue([&](SQLiteConnection& db) {
    std::vector<Device> devices;
    auto rows = db.rows("SELECT id, kind, name, firstSeenAt, lastSeenAt FROM devices ORDER BY rowid");
    if (!rows) return devices;
    for (const auto& row : *rows) {
      auto id = stored::readID(row[0]);
      // Without a readable id the row is skipped; an unreadable kind or name only becomes empty.
      if (!id) continue;
      devices.push_back({*id, stored::readText(row[1]).value_or(""), stored::readText(row[2]).value_or(""),
                         stored::readMoment(row[3]), stored::readMoment(row[4])});
    }
    return devices;
  });
}

}  // namespace tallowmere
