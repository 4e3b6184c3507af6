#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "core/TranscriptOutput/TranscriptPdf.hpp"

namespace tallowmere {

// What an included recording holds, as the export sheet says it under its checkbox.
struct ExportHolds {
  enum class Main { noRecording, track, tracks, trackVideo, all, video };
  Main main = Main::noRecording;
  bool camera = false;      // a camera video comes too
  std::int64_t images = 0;  // image files that come too
  bool operator==(const ExportHolds&) const = default;

  static ExportHolds of(const LibraryOutput::ExportRecording& recording);
};

// What the export sheet of one record shows.
struct RecordExportMode {
  struct Choosing {
    bool operator==(const Choosing&) const = default;
  };
  struct Exporting {
    bool operator==(const Exporting&) const = default;
  };
  struct Failed {
    bool noSpace = false;
    bool operator==(const Failed&) const = default;
  };
  std::variant<Choosing, Exporting, Failed> value;
  bool operator==(const RecordExportMode&) const = default;
};

// Exporting the open record: the sheet where the person picks the format and whether the
// recording comes along, the choice of where to write, the write, and a failure with Try Again.
// The window draws the sheet and answers the chooser (`Host`); the flow decides. The chooser has
// no hook to refuse a destination while it is open, so a destination inside the recordings is
// refused after the choice and the chooser comes back saying why. Main thread only.
class RecordExportFlow : public std::enable_shared_from_this<RecordExportFlow> {
  // What tests read of it (core/Library/tests/LibraryProbes.hpp).
  friend class RecordExportFlowProbe;

 public:
  using Path = std::filesystem::path;

  // The write in progress or the last one that failed, kept for Try Again.
  struct Attempt {
    ExportFormat format = ExportFormat::markdown;
    bool withRecording = false;
    Path url;
    bool operator==(const Attempt&) const = default;
  };

  // What the chooser is asked: a file of that format, or (no format) a new folder, offered under
  // the suggested name; `refused` when the previous choice lay inside the recordings.
  struct DestinationAsk {
    std::string suggestedName;
    std::optional<ExportFormat> file;
    bool refused = false;
    bool operator==(const DestinationAsk&) const = default;
  };

  // What the sheet is made from when it is shown.
  struct Sheet {
    RecordExportMode mode;
    LibraryOutput::ExportRecording recording;
    ExportFormat format = ExportFormat::markdown;
    bool includes = false;
    ExportHolds holds;
  };

  class Host {
   public:
    virtual ~Host() = default;
    // Shows a new sheet; the earlier one is always closed first.
    virtual void showSheet(const Sheet& sheet) = 0;
    virtual void closeSheet() = 0;
    // Where to write; none when the person cancelled.
    virtual std::optional<Path> chooseDestination(const DestinationAsk& ask) = 0;
  };

  // `paper`: the page size of a PDF, asked at each write (the locale's Letter or A4).
  static std::shared_ptr<RecordExportFlow> make(std::shared_ptr<LibraryModel> library, Host& host,
                                                std::function<PageSize()> paper);

  // Shows the sheet with the choices.
  void present();
  // The sheet's Export button: keeps the choices, asks where, writes.
  void exportChosen(ExportFormat format, bool includes);
  void tryAgain();
  // The sheet's Cancel: stops a running folder export and closes the sheet.
  void cancel();

  const std::optional<RecordExportMode>& mode() const { return mode_; }

 private:
  RecordExportFlow(std::shared_ptr<LibraryModel> library, Host& host, std::function<PageSize()> paper);
  void show(RecordExportMode mode);
  void closeSheet();
  void write(const Attempt& attempt);
  void folderWritten(LibraryOutput::FolderExportOutcome outcome);

  std::shared_ptr<LibraryModel> library_;
  Host& host_;
  std::function<PageSize()> paper_;
  std::optional<RecordExportMode> mode_;
  std::optional<Attempt> lastAttempt_;
  // What the recording held when the sheet was last made; its Export acts on that.
  LibraryOutput::ExportRecording recording_;
};

}  // namespace tallowmere
