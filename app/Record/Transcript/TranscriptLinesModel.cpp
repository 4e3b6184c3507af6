#include "app/Record/Transcript/TranscriptLinesModel.hpp"

#include <algorithm>

#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

TranscriptLinesModel::TranscriptLinesModel(const L10n::Strings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(strings) {}

bool TranscriptLinesModel::update(const std::vector<DisplayLine>& lines, std::int64_t version,
                                  const std::string& title) {
  if (version == version_ && title == title_ && lines.size() == lines_.size()) return false;
  beginResetModel();
  lines_ = lines;
  version_ = version;
  title_ = title;
  endResetModel();
  return true;
}

int TranscriptLinesModel::rowOf(std::int64_t index) const {
  // Lines are numbered by their place in the list; look there first.
  if (index >= 0 && index < static_cast<std::int64_t>(lines_.size()) &&
      lines_[static_cast<std::size_t>(index)].index == index)
    return static_cast<int>(index);
  auto found = std::find_if(lines_.begin(), lines_.end(), [&](const DisplayLine& line) { return line.index == index; });
  return found == lines_.end() ? -1 : static_cast<int>(found - lines_.begin());
}

int TranscriptLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant TranscriptLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const DisplayLine& line = lines_[static_cast<std::size_t>(index.row())];
  if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole) {
    const auto* turn = line.turn();
    if (!turn) return {};
    const std::string speaker = speakerWords ? speakerWords(turn->speaker) : std::string();
    return QString::fromStdString(strings_.fill(
        L10n::libraryTurnSpokenFormat,
        {L10n::Argument::text("time", ElapsedClock::panel(turn->start)), L10n::Argument::text("speaker", speaker),
         L10n::Argument::text("text", turn->text)}));
  }
  return {};
}

}  // namespace tallowmere::app
