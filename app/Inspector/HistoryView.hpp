#pragma once

#include <QWidget>
#include <optional>

#include "core/Appearance/Colour.hpp"
#include "core/Library/CopyLine.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere::L10n {
class Strings;
}

namespace tallowmere::app {

// The inspector's history tab: the day of the recording, when it started and finished (in the
// clock of the place where it was made) and the state of its Markdown copy.
class HistoryView final : public QWidget {
  Q_OBJECT

 public:
  HistoryView(const L10n::Strings& strings, Appearance appearance, const marlowgate::Timestamp& start,
              double length, const std::optional<CopyLine>& copy, QWidget* parent = nullptr);
};

}  // namespace tallowmere::app
