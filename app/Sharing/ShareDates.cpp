#include "app/Sharing/ShareDates.hpp"

#include <QDateTime>
#include <QRegularExpression>

namespace tallowmere::app {
namespace {

QDateTime shareDateTime(const marlowgate::Timestamp& at, const QTimeZone& zone) {
  return QDateTime::fromMSecsSinceEpoch(at.millisecondsSince1970, zone);
}

}  // namespace

QString ShareDates::moment(const std::optional<marlowgate::Timestamp>& at) const {
  if (!at) return {};
  // The locale's short date tells whether the day comes before the month.
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  const bool dayFirst = shortDate.indexOf('d') < shortDate.indexOf('M');
  const QString format =
      QString(dayFirst ? "d MMM" : "MMM d") + QStringLiteral(", ") + locale.timeFormat(QLocale::ShortFormat);
  return locale.toString(shareDateTime(*at, zone), format);
}

QString ShareDates::longDate(const std::optional<marlowgate::Timestamp>& at) const {
  if (!at) return {};
  QString format = locale.dateFormat(QLocale::LongFormat);
  // The weekday and the separators that tie it to the rest go; the rest keeps the locale's order.
  static const QRegularExpression weekday(QStringLiteral("d{4}[,.\\s]*|[,\\s]*d{4}"));
  format.remove(weekday);
  return locale.toString(shareDateTime(*at, zone).date(), format.trimmed());
}

ShareDates ShareDates::inLocale(const std::string& catalogueLocale) {
  return ShareDates{.locale = QLocale(QString::fromStdString(catalogueLocale))};
}

QString ShareDates::longDate(const std::optional<std::chrono::system_clock::time_point>& at) const {
  if (!at) return {};
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(at->time_since_epoch()).count();
  return longDate(marlowgate::Timestamp{.millisecondsSince1970 = milliseconds, .offsetSeconds = 0});
}

}  // namespace tallowmere::app
