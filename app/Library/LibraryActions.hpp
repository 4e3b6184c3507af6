#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/AccountModel/WebHandover.hpp"
#include "core/Environment/RecordingActivity.hpp"
#include "core/Library/ImportRefusal.hpp"
#include "core/Localization/Key.hpp"

namespace tallowmere::app {

// What the library window's views may ask of the rest of the program, handed to them by the
// window and grouped by what they reach. An action that is not given is a command the program
// cannot carry out yet: its button or menu item stays disabled.
struct LibraryActions {
  // The recording the record button starts and finishes.
  struct Recording {
    std::function<void()> start;
    std::function<bool()> canStart;
    // Start was pressed before the terms were accepted; and the terms window brought forward.
    std::function<bool()> waitsForTerms;
    std::function<void()> showTerms;
    // Finishes the recording under way, as the program's own finish does.
    std::function<void()> finish;
    // The recording under way, or none; read again after every notice the window follows.
    std::function<RecordingActivity()> activity;
  };
  // The web application: whether it opens for this account at all (never in a build without a
  // service), whether it can show a record (synced and not deleted there), the facts pane's web
  // row of a record (none unless the web opens and sync is on; then whether the record is there),
  // the opening, on a record or on the library, with how it went, and why the web cannot open
  // in this build at all (none where it can).
  struct Web {
    std::function<bool()> canOpen;
    std::function<bool(const base::UUID&)> available;
    std::function<std::optional<bool>(const base::UUID&)> row;
    std::function<void(std::optional<base::UUID>, WebOpenSource, std::function<void(WebOpenOutcome)>)> view;
    std::function<std::optional<L10n::Key>()> unavailableWhy;
  };

  Recording recording;
  Web web;
  // Imports the files; answers how many were taken.
  std::function<std::int64_t(const std::vector<std::filesystem::path>&)> importFiles;
  // The import queue's refusal of a file while one waits to be shown, and its clearing once it was.
  std::function<std::optional<ImportRefusal>()> importRefusal;
  std::function<void()> clearImportRefusal;
  // Asks the person before deleting the records (the window's own question).
  std::function<void(const std::set<base::UUID>&)> askToDelete;
  // Asks the person before merging the records into one (the window's own question).
  std::function<void(const std::set<base::UUID>&)> askToMerge;
  // Asks before rebuilding a record's speakers from its transcription (the window's own question).
  std::function<void(const base::UUID&)> resetSpeakers;
  std::function<void()> openSettings;
  // Shows a file selected in the desktop's file manager ("Show in Files").
  std::function<void(const std::filesystem::path&)> reveal;
  std::function<void()> openReportBug;
  std::function<void()> openMyReports;
  // The site a share's link points at (the maker's when not given).
  std::string shareSite;
};

}  // namespace tallowmere::app
