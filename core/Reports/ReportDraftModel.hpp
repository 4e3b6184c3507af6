#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/Bytes.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/Observed.hpp"
#include "base/QueueDeclarations.hpp"
#include "base/UUID.hpp"
#include "core/Environment/AppInfo.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Reports/ReportDraftStore.hpp"
#include "core/Reports/ReportEvents.hpp"
#include "core/Reports/ReportImages.hpp"
#include "core/Reports/ReportSender.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class CaptureEngine;
class ReportRecorder;
class ReportsAccount;

// The model behind the problem-report window: one draft and everything the person does to it
// (text, pictures, screenshots, a spoken description, the diagnostics preview), kept on disk as
// they work, submitted to the sender, tried again, or thrown away.
//
// Lives on the main thread. What blocks (the recorder's start, converting the description, the
// checksums, the delivery) runs where `background` puts it and comes back through the main
// queue; the model's state is only ever changed on the main thread.
class ReportDraftModel : public std::enable_shared_from_this<ReportDraftModel> {
  // What tests hold still (core/Reports/tests/ReportDraftModelProbe.hpp).
  friend class ReportDraftModelProbe;

 public:
  struct Recording {
    double seconds = 0;
    double level = 0;
    bool operator==(const Recording&) const = default;
  };
  struct Recorded {
    double seconds = 0;
    bool stoppedAtLimit = false;
    bool operator==(const Recorded&) const = default;
  };
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  struct Refused {
    bool operator==(const Refused&) const = default;
  };
  struct RecorderFailed {
    bool operator==(const RecorderFailed&) const = default;
  };
  struct MeetingRecording {
    bool operator==(const MeetingRecording&) const = default;
  };
  using Recorder = std::variant<Recording, Recorded, Idle, Refused, RecorderFailed, MeetingRecording>;

  struct NotImage {
    std::string name;
    bool operator==(const NotImage&) const = default;
  };
  struct TooLarge {
    std::string name;
    std::int64_t bytes = 0;
    bool operator==(const TooLarge&) const = default;
  };
  struct Limit {
    bool operator==(const Limit&) const = default;
  };
  struct NothingToTake {
    bool operator==(const NothingToTake&) const = default;
  };
  struct ScreenshotFailed {
    bool operator==(const ScreenshotFailed&) const = default;
  };
  // A picture taken in whose file could not be written into the draft's folder.
  struct NotSaved {
    std::string name;
    bool operator==(const NotSaved&) const = default;
  };
  using PictureLine = std::variant<NotImage, TooLarge, Limit, NothingToTake, ScreenshotFailed, NotSaved>;

  using ImageResult = ReportEvents::ImageResult;
  using Cancel = std::function<void()>;
  using Done = std::function<void()>;

  struct Setup {
    ReportDraftStore store;
    std::shared_ptr<ReportSender> sender;
    std::shared_ptr<ReportsAccount> account;
    std::shared_ptr<CaptureEngine> capture;
    std::shared_ptr<ReportImageCoder> images;
    std::shared_ptr<marlowgate::Log> log;
    std::function<void(const TallowmereEvent&)> record;
    std::function<marlowgate::Timestamp()> now;
    std::function<bool()> isMeetingRecording;
    // Makes the diagnostics document's text and hands it back on the main thread.
    std::function<void(std::function<void(std::string)>)> makeDiagnostics;
    // A recorder writing into the given folder.
    std::function<std::shared_ptr<ReportRecorder>(const std::filesystem::path&)> makeRecorder;
    bool recordingWritesOnItsOwn = false;
    AppInfo appInfo;
    std::string deviceModel;
    std::string osVersion;
    base::MainQueue* mainQueue = nullptr;
    std::function<void(std::function<void()>)> background;
    // Runs the work on the main thread after that many seconds, unless cancelled first.
    std::function<Cancel(double seconds, std::function<void()>)> after;
  };

  static constexpr std::size_t mostTextUnits = 10'000;
  static constexpr std::int64_t largestDiagnosticsBytes = 5'000'000;
  static constexpr double saveAfterSeconds = 1;
  static constexpr double pollEverySeconds = 0.1;

  static std::shared_ptr<ReportDraftModel> make(Setup setup);
  ~ReportDraftModel();

  void opened();
  void setText(const std::string& text);
  ImageResult addImage(base::ByteView data, const std::string& name, const std::optional<std::string>& type,
                       ReportImageSource source);
  // A picture whose file is too large to be read at all: refused as too large, by its size.
  ImageResult addUnreadImage(const std::string& name, std::int64_t bytes, ReportImageSource source);
  // Bytes of the screenshot, none when there was nothing to take, or false when taking it failed.
  void screenshotTaken(const std::expected<std::optional<base::Bytes>, bool>& result, const std::string& name);
  void removeImage(const base::UUID& id);
  std::optional<std::filesystem::path> imageFile(const ReportDraft::Image& image) const;

  void record(Done done = nullptr);
  void stop() { stop(false); }
  void removeRecording();
  std::optional<std::filesystem::path> recordingFile() const;
  void poll();

  void submit(Done done = nullptr);
  void tryAgain(Done done = nullptr);
  void save();
  void discard();

  bool signedIn() const;
  bool canSubmit() const;
  bool isRecording() const { return std::holds_alternative<Recording>(*recorder_); }
  bool imagesFull() const { return draft_->images.size() >= static_cast<std::size_t>(ReportImages::most); }
  std::optional<ReportSender::Phase> phase() const;

  const ReportDraft& draft() const { return *draft_; }
  const Recorder& recorder() const { return *recorder_; }
  const std::optional<PictureLine>& pictureLine() const { return *pictureLine_; }
  const std::optional<std::string>& diagnosticsText() const { return *diagnosticsText_; }
  bool submitted() const { return *submitted_; }
  bool discarded() const { return *discarded_; }
  bool recordingUnprepared() const { return *recordingUnprepared_; }
  bool recordingSilent() const { return *recordingSilent_; }

  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return notifier_.observe(std::move(observer));
  }

  // Cut to at most `units` UTF-16 code units, never inside a character.
  static std::string within(const std::string& text, std::size_t units);

 private:
  struct Prepared;
  explicit ReportDraftModel(Setup setup);
  ReportDraft freshDraft() const;
  void changed();
  void write();
  void stop(bool atLimit);
  void discardRecording();
  void schedulePoll();
  void startRecorder(Done done);
  void afterSend(const base::UUID& clientID, Done done);
  void logError(marlowgate::LogCode code);
  // The refusal of a picture before it is looked at (the draft sent or full), if any.
  std::optional<ImageResult> refusedBeforeLooking(ReportImageSource source);
  ImageResult refuseTooLarge(const std::string& name, std::int64_t bytes);
  void senderChanged();

  Setup setup_;
  base::ChangeNotifier notifier_;
  base::Observed<ReportDraft> draft_;
  base::Observed<Recorder> recorder_{notifier_, Idle{}};
  base::Observed<std::optional<PictureLine>> pictureLine_{notifier_};
  base::Observed<std::optional<std::string>> diagnosticsText_{notifier_};
  base::Observed<bool> submitted_{notifier_, false};
  base::Observed<bool> discarded_{notifier_, false};
  base::Observed<bool> recordingUnprepared_{notifier_, false};
  base::Observed<bool> recordingSilent_{notifier_, false};
  std::shared_ptr<ReportRecorder> recorderSession_;
  Cancel saving_;
  Cancel polling_;
  bool written_ = false;
  bool pollsOnItsOwn_ = true;
  bool starting_ = false;    // a recorder is being started
  bool submitting_ = false;  // a submission is being prepared
  base::Observation senderSeen_;
  base::Observation accountSeen_;
};

}  // namespace tallowmere
