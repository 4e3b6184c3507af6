/*
 * Turns the library window's richer choices into stored text, bytes and whole numbers, and back.
 * Enum values are written as their raw text, and a missing one reads as a fixed default. The video
 * pane's height is a fraction kept as an integer, so the two height methods must use the same
 * factor of 10000.
 */
#include "core/Settings/LibrarySettings.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere {

std::optional<base::Bytes> LibrarySettings::transcriptsFolderBookmark() const {
  return values_.bytes(SettingsKey::transcriptsFolderBookmark);
}

void LibrarySettings::setTranscriptsFolderBookmark(const std::optional<base::Bytes>& value) {
  values_.setBytes(SettingsKey::transcriptsFolderBookmark, value);
}

FactsPaneView LibrarySettings::factsPaneView() const {
  return values_.choice<FactsPaneView>(SettingsKey::factsPaneView).value_or(FactsPaneView::record);
}

void LibrarySettings::setFactsPaneView(FactsPaneView value) {
  values_.setText(SettingsKey::factsPaneView, std::string(base::toText(value)));
}

ExportFormat LibrarySettings::exportFormat() const {
  // Only the exact text "pdf" selects PDF; an absent or different value reads as Markdown.
  return values_.text(SettingsKey::exportFormat) == "pdf" ? ExportFormat::pdf : ExportFormat::markdown;
}

void LibrarySettings::setExportFormat(ExportFormat value) {
  values_.setText(SettingsKey::exportFormat, std::string(base::toText(value)));
}

std::optional<double> LibrarySettings::videoPaneHeight() const {
  auto stored = values_.number(SettingsKey::videoPaneHeight);
  if (!stored) return std::nullopt;
  return static_cast<double>(*stored) / 10000.0;
}

void LibrarySettings::setVideoPaneHeight(std::optional<double> value) {
  // NaN has no stored form: it removes the key like an absent value.
  if (!value || std::isnan(*value)) return values_.setNumber(SettingsKey::videoPaneHeight, std::nullopt);
  // Capping before the cast keeps large values and infinity within range: 1.7 becomes 1.0 and is
  // stored as 10000.
  double fraction = std::min(*value, 1.0);
  // Zero and below store 0, negative infinity included. Otherwise the value is rounded: 0.42567
  // gives 4256.7, stored as 4257 and read back as 0.4257.
  auto tenThousandths = fraction <= 0 ? 0 : static_cast<std::int64_t>(std::round(fraction * 10000.0));
  values_.setNumber(SettingsKey::videoPaneHeight, tenThousandths);
}

}  // namespace tallowmere
