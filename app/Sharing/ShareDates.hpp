#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <optional>
#include <string>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere::app {

// The dates the sharing views show, in the person's locale and in this computer's time zone: the
// offset a timestamp carries says where it was taken, not where it is read, so it is not used.
// No timestamp gives the empty text. Tests pass a pinned locale and zone.
struct ShareDates {
  QLocale locale{};
  QTimeZone zone = QTimeZone::systemTimeZone();

  // Day of the month, abbreviated month, hour and minute in the locale's order and clock (no year
  // and no weekday): "Dec 17, 3:05 PM", "17 Dec, 15:05".
  QString moment(const std::optional<marlowgate::Timestamp>& at) const;
  // The locale's long date without the weekday or a time: "December 17, 2026".
  QString longDate(const std::optional<marlowgate::Timestamp>& at) const;
  QString longDate(const std::optional<std::chrono::system_clock::time_point>& at) const;

  // In the catalogue's locale ("en", "pl"), the one the record dates are written in, and this
  // computer's time zone: what the windows show.
  static ShareDates inLocale(const std::string& catalogueLocale);
};

}  // namespace tallowmere::app
