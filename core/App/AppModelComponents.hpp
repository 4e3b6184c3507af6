#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Environment/UpdatesLink.hpp"
#include "core/Recordings/FolderWatch.hpp"

namespace tallowmere {

class CrashReportStore;
class EventsSenderLink;
class ForwardingCrashReportSending;
class LaunchRecovery;
class MarkdownCopierLink;
class NetworkPathMonitor;
class ReportImageCoder;
class TranscriptionQueueLink;

// Components the owner of the application model may give in place of the model's own
// (`AppModel::Components`). An absent transcription queue or Markdown copier is made by the
// model (the copier only with a record store); an absent events sender is the inert one that
// sends nothing; without `folderEvents` a folder watch sees no change (it still knows its folders
// and the busy ones).
struct AppModelComponents {
  std::shared_ptr<TranscriptionQueueLink> transcriptions;
  std::shared_ptr<EventsSenderLink> eventsSender;
  std::shared_ptr<MarkdownCopierLink> copier;
  std::function<std::unique_ptr<FolderEventStream>()> folderEvents;
  // Absent: the updates part's own `UpdatesModel`.
  std::shared_ptr<UpdatesLink> updates = nullptr;
  // What the launch finishes before its first scan; absent: nothing is left half done.
  std::shared_ptr<LaunchRecovery> launchRecovery = nullptr;
  // The web application's base address of this build and the desktop's way to open an address
  // in the browser; absent: the account cannot open the web application.
  std::optional<std::string> webBaseURL = std::nullopt;
  std::function<void(const std::string&)> openWebAddress = nullptr;
  // The platform's image codecs for the pictures of problem reports; absent: no report takes
  // a picture.
  std::shared_ptr<ReportImageCoder> reportImages = nullptr;
  // The network path the background senders watch. Given, and without an events sender given,
  // the model makes the program's `EventsSender` over the environment's service; absent, the
  // inert one.
  std::shared_ptr<NetworkPathMonitor> networkPath = nullptr;
  // The store of crash, hang and stall reports the program's watch fills, and the watch's way to
  // the sender. Given with a network path, the model makes the program's crash-report sender and
  // the launch hands it on; absent, the reports wait in their store.
  std::shared_ptr<CrashReportStore> crashReportStore = nullptr;
  std::shared_ptr<ForwardingCrashReportSending> crashReportsThrough = nullptr;
  // The events of the folder of the program's own documents (its top level only); absent: the
  // models document is read at launch and never again.
  std::function<std::unique_ptr<FolderEventStream>()> documentEvents = nullptr;
};

}  // namespace tallowmere
