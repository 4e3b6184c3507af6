#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/Listeners.hpp"
#include "core/Export/WholeExportValues.hpp"

namespace tallowmere {

class LibraryModel;

// Where an export of the whole library stands, as its window shows it.
struct WholeExportStage {
  using Path = std::filesystem::path;
  struct Reading {
    bool operator==(const Reading&) const = default;
  };
  struct Before {
    WholeExportPlan plan;
    bool operator==(const Before&) const = default;
  };
  struct Running {
    WholeExportProgress progress;
    bool operator==(const Running&) const = default;
  };
  struct Finished {
    std::int64_t written = 0;
    Path folder;
    std::int64_t notDownloaded = 0;
    bool operator==(const Finished&) const = default;
  };
  // Ended early: by the person (`Stopped`) or by a failure (`Failed`).
  struct Ended {
    std::int64_t written = 0;
    std::int64_t total = 0;
    Path folder;
    std::int64_t notDownloaded = 0;
    bool operator==(const Ended&) const = default;
  };
  struct Stopped : Ended {
    bool operator==(const Stopped&) const = default;
  };
  struct Failed : Ended {
    bool operator==(const Failed&) const = default;
  };
  struct NotEnoughSpace {
    std::int64_t needed = 0;
    std::int64_t transcripts = 0;
    bool operator==(const NotEnoughSpace&) const = default;
  };
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  struct RefusedRecordingsFolder {
    bool operator==(const RefusedRecordingsFolder&) const = default;
  };
  struct RefusedNotEmpty {
    bool operator==(const RefusedNotEmpty&) const = default;
  };

  std::variant<Reading, Before, Running, Finished, Stopped, Failed, NotEnoughSpace, Empty, RefusedRecordingsFolder,
               RefusedNotEmpty>
      value;
  bool operator==(const WholeExportStage&) const = default;

  template <typename T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
};

// An export of the whole library into a new folder, in a window of its own: reading the plan,
// the choice of including the recordings, the folder, the run with its progress and Stop, and
// what was written at the end. The window draws `stage()` and answers the host's calls; the flow
// decides. A new flow is made for each export. Main thread only, except the run's progress,
// which any thread may report: it waits in a slot until the window takes it (`takeProgress`),
// so the window redraws as often as it chooses and never more.
class WholeExportFlow : public std::enable_shared_from_this<WholeExportFlow> {
 public:
  using Path = std::filesystem::path;

  class Host {
   public:
    virtual ~Host() = default;
    // Shows the window, or brings it to the front when it is shown.
    virtual void presentWindow() = 0;
    virtual void closeWindow() = 0;
    // A new folder for the export, its name filled in with `suggestedName`; none when cancelled.
    virtual std::optional<Path> chooseFolder(const std::string& suggestedName) = 0;
    // Shows the folder in the file manager.
    virtual void reveal(const Path& folder) = 0;
  };

  static std::shared_ptr<WholeExportFlow> make(std::shared_ptr<LibraryModel> library, Host& host);

  // Shows the window and reads the plan.
  void start();
  // The window's buttons.
  void chooseFolder();
  void transcriptsOnly();
  void showFolder();
  // Stops a running export (the window stays until it has stopped), else closes the window.
  void cancel();
  void done();
  void setIncludeRecordings(bool include);
  // Applies the newest progress the run reported since the last call, while it runs.
  void takeProgress();

  const WholeExportStage& stage() const { return stage_; }
  bool includeRecordings() const { return includeRecordings_; }
  bool windowOpen() const { return windowOpen_; }
  bool panelOpen() const { return panelOpen_; }
  const std::optional<Path>& destination() const { return destination_; }

  // Told after every change of the stage or of the include choice.
  base::Listeners<> changed;
  // A pause before each record the run writes; none as made (tests use it to stop part way).
  std::optional<std::chrono::milliseconds> pauseBeforeEach;

 private:
  struct ProgressSlot;
  WholeExportFlow(std::shared_ptr<LibraryModel> library, Host& host);
  void present();
  void close();
  void chosen(const Path& folder);
  void run(const Path& into, bool includeRecordings);
  void ended(const WholeExportOutcome& outcome, const Path& folder);
  void setStage(WholeExportStage stage);

  std::shared_ptr<LibraryModel> library_;
  Host& host_;
  WholeExportStage stage_;
  bool includeRecordings_ = true;
  std::optional<Path> destination_;
  bool windowOpen_ = false;
  bool panelOpen_ = false;
  // The running export's reports; a new run has a new slot, so none of an earlier run arrives.
  std::shared_ptr<ProgressSlot> progress_;
};

}  // namespace tallowmere
