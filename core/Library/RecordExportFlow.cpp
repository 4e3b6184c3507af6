// The export of one record: the sheet's modes, the choice of a destination and the write.
#include "core/Library/RecordExportFlow.hpp"

#include "core/Library/Media/RecordedVideo.hpp"

namespace tallowmere {

ExportHolds ExportHolds::of(const LibraryOutput::ExportRecording& recording) {
  ExportHolds holds;
  if (recording.files.empty()) return holds;
  std::int64_t tracks = 0;
  bool screen = false;
  for (const auto& file : recording.files) {
    if (file.extension() == ".caf") ++tracks;
    if (file.filename() == fileName(RecordedVideo::screen)) screen = true;
    if (file.filename() == fileName(RecordedVideo::camera)) holds.camera = true;
  }
  using M = Main;
  if (tracks == 1)
    holds.main = screen ? M::trackVideo : M::track;
  else if (tracks == 2)
    holds.main = screen ? M::all : M::tracks;
  else
    holds.main = M::video;
  holds.images = recording.images;
  return holds;
}

std::shared_ptr<RecordExportFlow> RecordExportFlow::make(std::shared_ptr<LibraryModel> library, Host& host,
                                                         std::function<PageSize()> paper) {
  // The constructor is private and so out of make_shared's reach. A shared_ptr must own the flow
  // for weak_from_this in write to work.
  return std::shared_ptr<RecordExportFlow>(new RecordExportFlow(std::move(library), host, std::move(paper)));
}

RecordExportFlow::RecordExportFlow(std::shared_ptr<LibraryModel> library, Host& host, std::function<PageSize()> paper)
    : library_(std::move(library)), host_(host), paper_(std::move(paper)) {}

void RecordExportFlow::present() { show({RecordExportMode::Choosing{}}); }

// Each mode is a new sheet built from what the library holds now. mode_ and recording_ are set
// before showSheet, so a host that answers from within it finds them current.
void RecordExportFlow::show(RecordExportMode mode) {
  closeSheet();
  Sheet sheet;
  sheet.mode = mode;
  sheet.recording = library_->output().exportRecording();
  sheet.format = library_->output().exportFormat();
  sheet.includes = library_->output().exportIncludesRecording() && !sheet.recording.files.empty();
  sheet.holds = ExportHolds::of(sheet.recording);
  mode_ = mode;
  recording_ = sheet.recording;
  host_.showSheet(sheet);
}

void RecordExportFlow::closeSheet() {
  // A closed sheet is not closed twice; mode_ is cleared first, so a host that calls cancel from
  // its closeSheet causes no second call.
  if (!mode_) return;
  mode_.reset();
  host_.closeSheet();
}

void RecordExportFlow::exportChosen(ExportFormat format, bool includes) {
  // The choices are kept only when Export is pressed; the include choice only when it was one.
  const bool hasRecording = !recording_.files.empty();
  library_->output().setExportFormat(format);
  if (hasRecording) library_->output().setExportIncludesRecording(includes);
  const bool withRecording = hasRecording && includes;
  closeSheet();
  const auto name =
      withRecording ? library_->output().suggestedExportFolderName() : library_->output().suggestedExportName(format);
  if (!name) return;  // the record went away meanwhile
  DestinationAsk ask{*name, withRecording ? std::nullopt : std::optional(format), false};
  // Asks until the destination is allowed or the person cancels; once set, refused stays set for
  // the later rounds.
  for (;;) {
    const auto chosen = host_.chooseDestination(ask);
    if (!chosen) return;
    // The folder that will hold the export, as the chooser gave it: a link or ".." is resolved
    // by the check itself.
    if (!library_->output().refusesExport(chosen->parent_path())) return write({format, withRecording, *chosen});
    ask.refused = true;
  }
}

void RecordExportFlow::write(const Attempt& attempt) {
  // Kept before writing, so a failure below leaves it for tryAgain; success clears it.
  lastAttempt_ = attempt;
  if (!attempt.withRecording) {
    if (library_->output().exportFile(attempt.format, paper_(), attempt.url))
      lastAttempt_.reset();
    else
      show({RecordExportMode::Failed{false}});
    return;
  }
  // Shown before the export starts, as the outcome closes or replaces this sheet and cancel stops
  // an export only in this mode. A single file needs no such sheet, since exportFile returns its
  // result directly.
  show({RecordExportMode::Exporting{}});
  // The outcome may come after the flow is gone; the weak pointer then drops it.
  std::weak_ptr<RecordExportFlow> weak = weak_from_this();
  library_->output().exportFolder(attempt.format, paper_(), attempt.url,
                                  [weak](LibraryOutput::FolderExportOutcome outcome) {
                                    if (auto flow = weak.lock()) flow->folderWritten(outcome);
                                  });
}

void RecordExportFlow::folderWritten(LibraryOutput::FolderExportOutcome outcome) {
  using O = LibraryOutput::FolderExportOutcome;
  switch (outcome) {
    case O::written:
      lastAttempt_.reset();
      closeSheet();
      return;
    case O::failed:
    case O::notEnoughSpace:
      show({RecordExportMode::Failed{outcome == O::notEnoughSpace}});
      return;
    case O::cancelled:
      // Cancel has closed the sheet already.
      lastAttempt_.reset();
      return;
  }
}

void RecordExportFlow::tryAgain() {
  closeSheet();
  // A copy, since write assigns lastAttempt_ and may clear it while its parameter is still a
  // reference.
  if (const auto attempt = lastAttempt_) write(*attempt);
}

void RecordExportFlow::cancel() {
  // Looked at before closeSheet, which clears mode_ and with it the sign that a folder export
  // runs.
  if (mode_ && std::holds_alternative<RecordExportMode::Exporting>(mode_->value))
    library_->output().cancelFolderExport();
  closeSheet();
}

}  // namespace tallowmere
