#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/Appearance/Colour.hpp"
#include "core/Library/ConflictCopies.hpp"
#include "core/Library/CopyLine.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere::app {

// The history tab: the recording's day, its start and finish as the local time where it was
// recorded, each edit that lost to another computer's (or won over it) with where the losing
// version is kept (this computer's own to take back), and whether its Markdown copy is written.
class HistoryView final : public QWidget {
  Q_OBJECT

 public:
  // `takeBack` makes this computer's version in a copy the record's again; each copy of this
  // computer's edit offers it under its line.
  HistoryView(const L10n::Strings& strings, Appearance appearance, const marlowgate::Timestamp& start, double length,
              const std::optional<CopyLine>& copy, const std::vector<ConflictCopy>& conflicts = {},
              std::function<void(const ConflictCopy&)> takeBack = {}, QWidget* parent = nullptr);
};

}  // namespace tallowmere::app
