#pragma once

#include <string>

namespace tallowmere {

// A length of time written as a running clock. Fixed, locale-independent texts.
namespace ElapsedClock {

// The compact form for the tray label and beside moments: "0:05", "12:34", "1:02:05".
std::string menuBar(double seconds);

// The fixed form for the panel and transcript positions: "00:00:05", "01:02:05", "100:00:00".
std::string panel(double seconds);

}  // namespace ElapsedClock
}  // namespace tallowmere
