#pragma once

#include <optional>

#include "base/Bytes.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "core/Settings/LibraryViewChoices.hpp"
#include "core/Settings/SettingsGroup.hpp"

namespace tallowmere {

// The library window's choices and those of export: day headings, the facts pane, the video
// pane and speaker lanes, the export format and what it includes, the Markdown copies' folder.
class LibrarySettings : public SettingsGroup {
 public:
  using SettingsGroup::SettingsGroup;

  std::optional<base::Bytes> transcriptsFolderBookmark() const;
  void setTranscriptsFolderBookmark(const std::optional<base::Bytes>& value);
  bool markdownCopyOn() const { return values_.flag(SettingsKey::markdownCopyOn, false); }
  void setMarkdownCopyOn(bool value) { values_.setFlag(SettingsKey::markdownCopyOn, value); }
  bool showDayHeadings() const { return values_.flag(SettingsKey::showDayHeadings, false); }
  void setShowDayHeadings(bool value) { values_.setFlag(SettingsKey::showDayHeadings, value); }
  bool factsPaneShown() const { return values_.flag(SettingsKey::factsPaneShown, true); }
  void setFactsPaneShown(bool value) { values_.setFlag(SettingsKey::factsPaneShown, value); }
  FactsPaneView factsPaneView() const;
  void setFactsPaneView(FactsPaneView value);
  ExportFormat exportFormat() const;
  void setExportFormat(ExportFormat value);
  bool videoPaneHidden() const { return values_.flag(SettingsKey::videoPaneHidden, false); }
  void setVideoPaneHidden(bool value) { values_.setFlag(SettingsKey::videoPaneHidden, value); }
  bool speakerLanesExpanded() const { return values_.flag(SettingsKey::speakerLanesExpanded, true); }
  void setSpeakerLanesExpanded(bool value) { values_.setFlag(SettingsKey::speakerLanesExpanded, value); }
  // A fraction, stored as whole ten-thousandths between 0 and 10000. NaN removes the key.
  std::optional<double> videoPaneHeight() const;
  void setVideoPaneHeight(std::optional<double> value);
  bool exportIncludesRecording() const { return values_.flag(SettingsKey::exportIncludesRecording, false); }
  void setExportIncludesRecording(bool value) { values_.setFlag(SettingsKey::exportIncludesRecording, value); }
  bool wholeExportIncludesRecordings() const { return values_.flag(SettingsKey::wholeExportIncludesRecordings, true); }
  void setWholeExportIncludesRecordings(bool value) {
    values_.setFlag(SettingsKey::wholeExportIncludesRecordings, value);
  }
};

}  // namespace tallowmere
