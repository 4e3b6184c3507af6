#pragma once

#include <systemd/sd-bus.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/Capture/tests/MockLogind.hpp"

namespace tallowmere::app::testing {

// A tray host on a private session bus, as a desktop's panel would run it: it owns
// "org.kde.StatusNotifierWatcher", says that a host is registered, and notes every status item
// that registers with it.
class StandInTrayHost {
 public:
  bool ready() const { return service_.ready(); }

  std::vector<std::string> items() {
    std::lock_guard guard(service_.lock());
    return items_;
  }

 private:
  static int registerItem(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<StandInTrayHost*>(data);
    const char* item = nullptr;
    if (sd_bus_message_read(call, "s", &item) < 0) return -EINVAL;
    // An item names its bus name, or only its object path (then the caller is the item).
    std::string name = item;
    if (!name.empty() && name[0] == '/') name = sd_bus_message_get_sender(call);
    self->items_.push_back(name);
    return sd_bus_reply_method_return(call, "");
  }
  static int registerHost(sd_bus_message* call, void*, sd_bus_error*) { return sd_bus_reply_method_return(call, ""); }
  static int hostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                            sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
  }
  static int protocolVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 0);
  }
  static int registeredItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                             sd_bus_error*) {
    auto* self = static_cast<StandInTrayHost*>(data);
    std::vector<const char*> names;
    for (const auto& item : self->items_) names.push_back(item.c_str());
    names.push_back(nullptr);
    return sd_bus_message_append_strv(reply, const_cast<char**>(names.data()));
  }
  static const sd_bus_vtable* table() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", registerItem, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", registerHost, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", registeredItems, 0, 0),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", hostRegistered, 0, 0),
        SD_BUS_PROPERTY("ProtocolVersion", "i", protocolVersion, 0, 0),
        SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
        SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
        SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
        SD_BUS_VTABLE_END,
    };
    return vtable;
  }

  std::vector<std::string> items_;
  // Last: its thread calls the handlers, which use the members above.
  platform::testing::BusService service_{platform::testing::PrivateBus::Kind::session,
                                         "/StatusNotifierWatcher",
                                         "org.kde.StatusNotifierWatcher",
                                         table(),
                                         this,
                                         "org.kde.StatusNotifierWatcher"};
};

}  // namespace tallowmere::app::testing
