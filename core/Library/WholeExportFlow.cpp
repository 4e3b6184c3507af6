// The steps of a whole-library export as its window takes them.
#include "core/Library/WholeExportFlow.hpp"

#include <mutex>
#include <type_traits>
#include <utility>

#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOutput.hpp"

namespace tallowmere {

// Shared by the flow and the progress callback, so a report can still be stored after the flow has
// let go of it. Only the newest report is held; one not yet taken is overwritten.
struct WholeExportFlow::ProgressSlot {
  std::mutex lock;
  std::optional<WholeExportProgress> latest;
};

std::shared_ptr<WholeExportFlow> WholeExportFlow::make(std::shared_ptr<LibraryModel> library, Host& host) {
  return std::shared_ptr<WholeExportFlow>(new WholeExportFlow(std::move(library), host));
}

WholeExportFlow::WholeExportFlow(std::shared_ptr<LibraryModel> library, Host& host)
    : library_(std::move(library)),
      host_(host),
      includeRecordings_(library_->output().wholeExportIncludesRecordings()) {}

// Listeners hear only of real changes. A new flow already stands at `Reading`, so the first call
// from `start` notifies nobody.
void WholeExportFlow::setStage(WholeExportStage stage) {
  if (stage == stage_) return;
  stage_ = std::move(stage);
  changed.notify();
}

void WholeExportFlow::setIncludeRecordings(bool include) {
  if (include == includeRecordings_) return;
  includeRecordings_ = include;
  changed.notify();
}

void WholeExportFlow::present() {
  windowOpen_ = true;
  host_.presentWindow();
}

// `windowOpen_` is cleared before the host is called, so a host that answers by calling `cancel`
// or `done` again finds nothing left to close.
void WholeExportFlow::close() {
  if (!windowOpen_) return;
  windowOpen_ = false;
  host_.closeWindow();
}

void WholeExportFlow::start() {
  setStage({WholeExportStage::Reading{}});
  present();
  std::weak_ptr<WholeExportFlow> weak = weak_from_this();
  library_->output().planWholeExport([weak](WholeExportPlan plan) {
    auto flow = weak.lock();
    // The plan counts only while the flow still waits for it; once another stage has been set, a
    // late plan must not replace it. The weak pointer keeps the pending read from holding the flow
    // alive.
    if (!flow || !flow->stage_.is<WholeExportStage::Reading>()) return;
    if (plan.records > 0)
      flow->setStage({WholeExportStage::Before{plan}});
    else
      flow->setStage({WholeExportStage::Empty{}});
  });
}

void WholeExportFlow::chooseFolder() {
  // The include choice is remembered from the first choice of a folder only.
  if (stage_.is<WholeExportStage::Before>()) library_->output().setWholeExportIncludesRecordings(includeRecordings_);
  // `panelOpen_` stays set for as long as the host's call lasts, so a second press of the button
  // during it cannot open another chooser.
  if (!windowOpen_ || panelOpen_) return;
  panelOpen_ = true;
  const auto folder = host_.chooseFolder(library_->output().suggestedWholeExportFolderName());
  panelOpen_ = false;
  // Cancelling the folder chooser closes the whole export.
  if (!folder) return close();
  chosen(*folder);
}

// The folder is remembered before it is checked, so `showFolder` has it even after a refusal, and
// `transcriptsOnly` can reuse it without asking again.
void WholeExportFlow::chosen(const Path& folder) {
  destination_ = folder;
  if (library_->output().wholeExportRefusal(folder) == LibraryOutput::WholeExportRefusal::recordingsFolder) {
    setStage({WholeExportStage::RefusedRecordingsFolder{}});
    return present();
  }
  // A folder that is not empty is told by the run itself, before it writes anything.
  run(folder, includeRecordings_);
}

// Runs again into the same folder without recordings, but leaves `includeRecordings_` and the
// remembered choice as they were.
void WholeExportFlow::transcriptsOnly() {
  if (stage_.is<WholeExportStage::NotEnoughSpace>() && destination_) run(*destination_, false);
}

void WholeExportFlow::showFolder() {
  if (destination_) host_.reveal(*destination_);
}

// While running, this only asks for the stop. The stage changes when the outcome reaches `ended`,
// which is what tells the window how much was written.
void WholeExportFlow::cancel() {
  if (stage_.is<WholeExportStage::Running>()) return library_->output().cancelWholeExport();
  close();
}

void WholeExportFlow::done() { close(); }

// The stage is `Running` before the export begins, because `takeProgress` drops reports in any
// other stage. The progress callback holds the slot and touches nothing else of the flow, which
// lets it run on another thread. The end callback copies the path, since `into` may refer to
// `destination_`, which a later choice replaces.
void WholeExportFlow::run(const Path& into, bool includeRecordings) {
  setStage({WholeExportStage::Running{}});
  present();
  auto slot = std::make_shared<ProgressSlot>();
  progress_ = slot;
  std::weak_ptr<WholeExportFlow> weak = weak_from_this();
  library_->output().runWholeExport(
      into, includeRecordings, pauseBeforeEach,
      [slot](const WholeExportProgress& progress) {
        std::lock_guard hold(slot->lock);
        slot->latest = progress;
      },
      [weak, into](WholeExportOutcome outcome) {
        if (auto flow = weak.lock()) flow->ended(outcome, into);
      });
}

void WholeExportFlow::takeProgress() {
  if (!progress_) return;
  std::optional<WholeExportProgress> latest;
  {
    std::lock_guard hold(progress_->lock);
    // Taking the report empties the slot, so each is applied once. The lock is released before
    // `setStage`, so listeners never run under it and the reporting thread is not held up by them.
    latest = std::exchange(progress_->latest, std::nullopt);
  }
  // A report that arrives after the end never brings the running stage back.
  if (latest && stage_.is<WholeExportStage::Running>()) setStage({WholeExportStage::Running{*latest}});
}

void WholeExportFlow::ended(const WholeExportOutcome& outcome, const Path& folder) {
  using O = WholeExportOutcome;
  using S = WholeExportStage;
  // With the slot gone, `takeProgress` returns at once and nothing reported by this run is applied
  // after its outcome.
  progress_.reset();
  std::visit(
      [&](const auto& end) {
        using End = std::decay_t<decltype(end)>;
        if constexpr (std::is_same_v<End, O::Finished>) {
          setStage({S::Finished{end.written, folder, end.notDownloaded}});
        } else if constexpr (std::is_same_v<End, O::Stopped>) {
          const S::Ended ended{end.written, end.total, folder, end.notDownloaded};
          // Both early ends carry the same counts; only a stop by the person becomes `Stopped`,
          // and other reasons become `Failed`.
          if (end.reason == WholeExportStop::cancelled)
            setStage({S::Stopped{ended}});
          else
            setStage({S::Failed{ended}});
        } else if constexpr (std::is_same_v<End, O::NotEnoughSpace>) {
          setStage({S::NotEnoughSpace{end.needed, end.transcriptsNeed}});
        } else {
          // This branch takes whatever outcome is left, so an alternative added to
          // `WholeExportOutcome` would compile and be shown as a folder that is not empty unless
          // it gets a branch of its own.
          setStage({S::RefusedNotEmpty{}});
        }
      },
      outcome.value);
}

}  // namespace tallowmere
