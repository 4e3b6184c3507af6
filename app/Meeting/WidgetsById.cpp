/*
 * Moves each wanted widget from shown_ to taken_ during a refresh, so that whatever is left in
 * shown_ at the end belongs to gone items.
 */
#include "app/Meeting/WidgetsById.hpp"

#include <QWidget>

namespace tallowmere::app {

// Ask for each id once per refresh: a second call no longer finds the widget in shown_ and makes
// another.
QWidget* WidgetsById::take(const base::UUID& id, const std::function<QWidget*()>& make) {
  QWidget* widget = nullptr;
  if (auto found = shown_.find(id); found != shown_.end()) {
    widget = found->second;
    shown_.erase(found);
  } else {
    widget = make();
  }
  taken_[id] = widget;
  takenOrder_.push_back(id);
  return widget;
}

void WidgetsById::settle(const std::function<void(QWidget*, int)>& place) {
  for (auto& [id, widget] : shown_) {
    widget->hide();
    widget->deleteLater();
  }
  shown_ = std::exchange(taken_, {});
  auto order = std::exchange(takenOrder_, {});
  // The same ids in the same order mean that no widget is new, so the layout can stay untouched.
  if (order == order_) return;
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto* widget = shown_.at(order[i]);
    place(widget, int(i));
    widget->show();
  }
  order_ = std::move(order);
}

}  // namespace tallowmere::app
