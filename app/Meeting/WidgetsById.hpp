#pragma once

#include <functional>
#include <map>
#include <vector>

#include "base/UUID.hpp"

class QWidget;

namespace tallowmere::app {

// The widgets of a list whose items have identities, kept across refreshes: a refresh takes the
// widget of each item in the new order (the one it had, or a new one), and `settle` then lets the
// widgets of gone items go and, when the order changed, places each widget again. Gone widgets
// are hidden at once and deleted after this turn: one of them may be the sender of the change.
class WidgetsById {
 public:
  // The widget kept for `id`, or a new one from `make`; either is kept for this refresh.
  QWidget* take(const base::UUID& id, const std::function<QWidget*()>& make);
  // Ends the refresh. `place` puts a widget at its position in the layout (it is shown after).
  void settle(const std::function<void(QWidget*, int)>& place);

  const std::vector<base::UUID>& order() const { return order_; }
  QWidget* at(const base::UUID& id) const { return shown_.at(id); }

 private:
  std::map<base::UUID, QWidget*> shown_;
  std::vector<base::UUID> order_;
  std::map<base::UUID, QWidget*> taken_;
  std::vector<base::UUID> takenOrder_;
};

// The same, for one kind of widget.
template <typename Widget>
class KeptWidgets : public WidgetsById {
 public:
  Widget* take(const base::UUID& id, const std::function<Widget*()>& make) {
    return static_cast<Widget*>(WidgetsById::take(id, [&]() -> QWidget* { return make(); }));
  }
  Widget* at(const base::UUID& id) const { return static_cast<Widget*>(WidgetsById::at(id)); }
  std::vector<Widget*> inOrder() const {
    std::vector<Widget*> widgets;
    for (const auto& id : order()) widgets.push_back(at(id));
    return widgets;
  }
};

}  // namespace tallowmere::app
