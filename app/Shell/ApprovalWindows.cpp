#include "app/Shell/ApprovalWindows.hpp"

#include <QRect>
#include <algorithm>
#include <set>

#include "app/Shell/ApprovalWindow.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/App/AppModel.hpp"

namespace tallowmere::app {

QPoint ApprovalWindows::besideTheMiddle(QRect area) { return {area.left() + area.width() * 3 / 4, area.center().y()}; }

ApprovalWindows::ApprovalWindows(std::shared_ptr<AppModel> model, settings::Look look, ScreenArea screenArea)
    : model_(std::move(model)), look_(look), screenArea_(std::move(screenArea)) {
  watching_ = model_->approvalWatcher().changeNotifier().observe([this] { follow(); });
  follow();
}

ApprovalWindows::~ApprovalWindows() = default;

void ApprovalWindows::systemWillSleep() { model_->approvalWatcher().stop(); }

void ApprovalWindows::systemDidWake() { model_->approvalWatcher().start(); }

std::vector<ApprovalWindow*> ApprovalWindows::windows() const {
  std::vector<ApprovalWindow*> open;
  for (const auto& shown : model_->approvalWatcher().shown())
    if (auto found = windows_.find(shown.id); found != windows_.end()) open.push_back(found->second.get());
  return open;
}

void ApprovalWindows::follow() {
  const auto& shown = model_->approvalWatcher().shown();
  std::set<base::UUID> listed;
  for (const auto& request : shown) {
    listed.insert(request.id);
    if (auto found = windows_.find(request.id); found != windows_.end()) {
      found->second->refresh();
      continue;
    }
    const auto& session = model_->account().session();
    auto window = std::make_unique<ApprovalWindow>(model_->approvalWatcher(), request.id,
                                                   session ? session->email : std::string{}, look_);
    window->adjustSize();
    // In the middle of the screen's right half before it shows, so that it appears where it stays,
    // and again once shown, when the frame a window manager puts around it is known. Not in the
    // very middle: that is where the code sheet it asks the person to type into comes up, when
    // the other computer is a program on this same screen.
    auto centre = [&](QRect place) {
      if (!screenArea_) return;
      place.moveCenter(besideTheMiddle(screenArea_()));
      window->move(place.topLeft());
    };
    centre(window->geometry());
    window->show();
    centre(window->frameGeometry());
    window->raise();
    windows_.emplace(request.id, std::move(window));
  }
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (listed.contains(it->first)) {
      ++it;
      continue;
    }
    // Perhaps its own Done is being pressed: the window goes once that press is over.
    it->second->hide();
    it->second.release()->deleteLater();
    it = windows_.erase(it);
  }
}

}  // namespace tallowmere::app
