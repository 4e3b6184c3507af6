#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/SerialQueue.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {
class AppModel;
namespace L10n {
class Strings;
}  // namespace L10n
}  // namespace tallowmere

namespace tallowmere::app {

// A share page's link opened in the program (the page's button, through the desktop's handler of
// "tallowmere:" links): asks the person whether to receive the recording into their account,
// receives it off the main thread through the account's shares pass, and says what became of it.
// The link is outside input: only a share id and a key are read from it
// (`ShareLink::parseProgramLink`); any other text is let go without a word. The share is opened
// on the service this program is signed in to, whatever host the page was on. With record sync off
// here, the question says a received recording comes only through sync, and receiving turns it on.
class ShareLinkOpening {
 public:
  // What the person is asked, and the words of the answer that receives.
  struct Question {
    std::string title;
    std::string detail;
    std::string receive;
    bool operator==(const Question&) const = default;
  };
  struct Hooks {
    // Puts the question; true for the answer that receives. By default a modal message box.
    std::function<bool(const Question& question)> ask;
    // Says what became of the link. By default a modal message box.
    std::function<void(const std::string& words)> tell;
  };

  ShareLinkOpening(std::shared_ptr<AppModel> model, const L10n::Strings& strings, base::MainQueue& mainQueue,
                   Hooks hooks = {});
  ShareLinkOpening(const ShareLinkOpening&) = delete;
  ShareLinkOpening& operator=(const ShareLinkOpening&) = delete;
  ~ShareLinkOpening();

  // On the main thread. A link opened while another is being received waits for it.
  void open(const std::string& text);

 private:
  std::shared_ptr<AppModel> model_;
  const L10n::Strings& strings_;
  base::MainQueue& mainQueue_;
  Hooks hooks_;
  // Cleared as this object goes, so that an answer arriving later is let go.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  base::SerialQueue worker_{"app.tallowmere.share-link"};
};

}  // namespace tallowmere::app
