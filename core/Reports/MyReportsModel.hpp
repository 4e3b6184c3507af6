#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/Observed.hpp"
#include "base/QueueDeclarations.hpp"
#include "base/UUID.hpp"
#include "core/Environment/AppInfo.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Reports/ReportDraftStore.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/Service/ServiceClient.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class ReportSender;
class ReportsAccount;
class ReportsWatch;

// The model behind the My Reports window: the reports the person sent, page by page, with the
// submitted drafts not yet wholly delivered; the page of one report with its conversation,
// pictures and recording; replying, withdrawing and the report e-mail preference.
//
// Lives on the main thread. Service calls run where `background` puts them and their answers come
// back through the main queue; operations may interleave there, and the guards in the steps keep a
// late answer from landing on the page of another report. Every operation takes an optional `done`
// that runs on the main thread once it is over. Nothing is kept on disk.
class MyReportsModel : public std::enable_shared_from_this<MyReportsModel> {
 public:
  enum class ListState { loading, loaded, failed, signedOut, locked };
  enum class PageState { none, loading, loaded, failed };

  struct NotSent {
    base::UUID id;
    std::optional<std::string> firstWords;
    ReportMoment createdAt;
    bool sending = false;
    bool operator==(const NotSent&) const = default;
  };
  struct FixHere {
    bool have = false;  // else older, with the fix's version and build
    std::string version;
    std::int64_t build = 0;
    bool operator==(const FixHere&) const = default;
  };
  struct MessageClientID {
    std::string text;
    base::UUID id;
    bool operator==(const MessageClientID&) const = default;
  };
  using Done = std::function<void()>;

  struct Setup {
    std::shared_ptr<ReportsAccount> account;
    std::shared_ptr<ServiceClient> service;
    std::shared_ptr<ReportSender> sender;
    ReportDraftStore drafts;
    std::shared_ptr<ReportsWatch> watch;  // may be absent
    std::shared_ptr<marlowgate::Log> log;
    std::function<void(const TallowmereEvent&)> record;
    AppInfo appInfo;
    base::MainQueue* mainQueue = nullptr;
    std::function<void(std::function<void()>)> background;
  };

  static constexpr std::size_t pageSize = 50;
  static constexpr std::size_t firstWordsLength = 120;

  static std::shared_ptr<MyReportsModel> make(Setup setup);

  // The list side.
  void opened(Done done = nullptr);
  void load(Done done = nullptr);
  void refresh(Done done = nullptr);
  void accountChanged(Done done = nullptr);
  void loadOlderReports(Done done = nullptr);

  // The page side.
  void choose(const base::UUID& id, Done done = nullptr);
  void loadOlder(Done done = nullptr);
  void sendMessage(Done done = nullptr);
  void withdraw(std::function<void(bool withdrawn)> done = nullptr);
  void setEmails(bool on, Done done = nullptr);
  void setMessageText(std::string text) { messageText_.set(std::move(text)); }
  std::optional<FixHere> fixHere() const;
  std::pair<std::string, std::string> runningVersion() const { return {setup_.appInfo.version, setup_.appInfo.build}; }

  bool isSignedIn() const;
  bool isLocked() const;
  std::optional<std::string> email() const;
  std::vector<NotSent> notSent() const;
  std::size_t count() const { return reports_->size() + notSent().size(); }
  std::optional<ReportMoment> watchedChange() const;
  int reportsSent() const;

  ListState list() const { return *list_; }
  const std::vector<ReportSummary>& reports() const { return *reports_; }
  bool hasOlder() const { return *hasOlder_; }
  bool loadingOlderReports() const { return *loadingOlderReports_; }
  std::optional<base::UUID> chosenID() const { return *chosenID_; }
  const std::optional<ReportDetail>& page() const { return *page_; }
  PageState pageState() const { return *pageState_; }
  const std::map<base::UUID, base::Bytes>& pictures() const { return *pictures_; }
  const std::optional<base::Bytes>& recording() const { return *recording_; }
  bool loadingOlder() const { return *loadingOlder_; }
  bool sendingMessage() const { return *sendingMessage_; }
  bool messageFailed() const { return *messageFailed_; }
  bool withdrawFailed() const { return *withdrawFailed_; }
  std::optional<bool> emails() const { return *emails_; }
  bool emailsFailed() const { return *emailsFailed_; }
  const std::string& messageText() const { return *messageText_; }
  const std::map<base::UUID, std::string>& typed() const { return typed_; }
  const MessageClientID& messageClientID() const { return messageClientID_; }

  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return notifier_.observe(std::move(observer));
  }

 private:
  explicit MyReportsModel(Setup setup);

  // Runs the signed-in call on the worker and hands its result to `then` on the main thread,
  // unless the model is gone by then.
  template <typename T>
  void call(std::function<ServiceResult<T>(ServiceClient&, const std::string&)> body,
            std::function<void(MyReportsModel&, ServiceResult<T>)> then);
  void readEmails(Done done);
  void lockedOut(const ServiceError& error, std::function<void(bool)> then);
  void fetchFailed(const ServiceError& error);
  // A page of older reports or messages that did not come: the failure is shown unless the reports
  // are locked, and `loading` ends.
  void olderFailed(const ServiceError& error, base::Observed<bool>& loading, Done done);
  void clearPage();
  void markSeen(const base::UUID& id);
  void fetchAttachments(const ReportDetail& detail, std::size_t from, Done done);
  void closeWithdrawn(const ReportDetail& page, std::function<void(bool)> done);

  Setup setup_;
  base::ChangeNotifier notifier_;
  base::Observed<ListState> list_{notifier_, ListState::loading};
  base::Observed<std::vector<ReportSummary>> reports_{notifier_};
  base::Observed<bool> hasOlder_{notifier_, false};
  base::Observed<bool> loadingOlderReports_{notifier_, false};
  base::Observed<std::optional<base::UUID>> chosenID_{notifier_};
  base::Observed<std::optional<ReportDetail>> page_{notifier_};
  base::Observed<PageState> pageState_{notifier_, PageState::none};
  base::Observed<std::map<base::UUID, base::Bytes>> pictures_{notifier_};
  base::Observed<std::optional<base::Bytes>> recording_{notifier_};
  base::Observed<bool> loadingOlder_{notifier_, false};
  base::Observed<bool> sendingMessage_{notifier_, false};
  base::Observed<bool> messageFailed_{notifier_, false};
  base::Observed<bool> withdrawFailed_{notifier_, false};
  base::Observed<std::optional<bool>> emails_{notifier_};
  base::Observed<bool> emailsFailed_{notifier_, false};
  base::Observed<std::string> messageText_{notifier_};
  std::map<base::UUID, std::string> typed_;
  MessageClientID messageClientID_;
};

}  // namespace tallowmere
