#pragma once

class QLayout;
class QWidget;

namespace tallowmere::app {

// Takes a widget that is being replaced out of its window at once (out of `layout`, hidden and
// without a parent, so that nothing finds it or its controls any more) and deletes it once the
// event under way is over: that may be a click on one of its own buttons.
void retireWidget(QWidget& widget, QLayout* layout = nullptr);

}  // namespace tallowmere::app
