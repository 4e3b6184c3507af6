#pragma once

#include <string_view>

namespace tallowmere {

// What kind of device a kind word names, for its symbol and its words in the approval windows and
// the devices list. Every word that names no phone or browser is a computer ("linux", "mac", ...).
enum class DeviceKind { computer, phone, web };

constexpr DeviceKind deviceKindOf(std::string_view word) {
  if (word == "iphone") return DeviceKind::phone;
  if (word == "web") return DeviceKind::web;
  return DeviceKind::computer;
}

}  // namespace tallowmere
