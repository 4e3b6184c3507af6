#pragma once

#include <functional>
#include <memory>
#include <string>

class QImage;

namespace tallowmere::platform {

// The program's item in a desktop's tray, published over the session bus as a StatusNotifierItem
// and registered with the tray host's watcher: its picture, its title, its label (the words a host
// shows beside the picture, such as the running clock of a recording) and its tooltip. A host
// that shows neither title nor label still shows the picture and the tooltip. Clicks on the item
// come back through `Hooks`. Main thread only.
class StatusNotifierItem {
 public:
  struct Hooks {
    // A click (primary), with where the host says it was; 0, 0 when it does not say.
    std::function<void(int x, int y)> activate;
  };
  struct Look {
    std::string title;       // the item's title: the program's name, or the label while there is one
    std::string label;       // shown beside the picture where the host shows labels; empty for none
    std::string labelGuide;  // the widest label the item will show, so the host keeps its width
    std::string toolTipTitle;
    std::string toolTipText;
    bool operator==(const Look&) const = default;
  };

  // Whether a tray host watches for items on the session bus, or on the bus at `address`.
  static bool hostIsPresent(const std::string& address = {});
  // Publishes the item and registers it with the watcher; none when the bus or the watcher
  // refuses it.
  static std::unique_ptr<StatusNotifierItem> make(const std::string& id, Hooks hooks, const std::string& address = {});
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Shows the picture and the words; the host hears only of what changed.
  void show(const QImage& picture, const Look& look);
  // The item's name on the bus, under which the watcher knows it.
  std::string serviceName() const;

 private:
  struct Published;
  explicit StatusNotifierItem(std::unique_ptr<Published> published);
  std::unique_ptr<Published> published_;
};

}  // namespace tallowmere::platform
