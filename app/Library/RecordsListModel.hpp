#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Library/RecordRowTexts.hpp"
#include "base/UUID.hpp"
#include "core/Library/DayGroup.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// The records list as a Qt item model: one item per record, and, when the list is grouped, one
// heading item before each day's records. `update` takes the library model's rows as they are
// now and tells the view only what changed: removed and inserted runs of items, and the items
// whose values differ. A full reset happens only when records change their order, or when more
// than `runsToldApart` runs came or went at once (a search narrowing thousands of rows), which the
// view reads faster whole.
class RecordsListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { recordIDRole = Qt::UserRole + 1, isHeadingRole };
  static constexpr std::size_t runsToldApart = 64;

  struct DayHeading {
    DayGroup::Day day;
    marlowgate::Timestamp first;
    std::int64_t count = 0;
    double length = 0;
    bool operator==(const DayHeading&) const = default;
  };
  // What tells items apart from one update to the next: a row's record, or a heading's day.
  struct Key {
    base::UUID record;  // nil for a heading
    DayGroup::Day day;  // all zero for a row
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::variant<LibraryRow, DayHeading> value;
    bool dayHeadings = false;  // the row's date shows the time of day only
    bool operator==(const Entry& other) const {
      return key == other.key && value == other.value && dayHeadings == other.dayHeadings;
    }
  };

  explicit RecordsListModel(const L10n::Strings& strings, QObject* parent = nullptr);

  void update(const std::vector<LibraryRow>& rows, bool dayHeadings);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const Entry& entry(int index) const { return entries_[static_cast<std::size_t>(index)].entry; }
  // Worked out when first drawn and kept until the item changes.
  const RecordRowTexts& rowTexts(int index) const;
  const DayHeadingTexts& headingTexts(int index) const;
  // The item of a record, or -1.
  int indexOf(const base::UUID& record) const;
  // How many records are listed (headings not counted).
  std::int64_t recordCount() const { return recordCount_; }

 private:
  struct Item {
    Entry entry;
    mutable std::optional<RecordRowTexts> rowTexts;
    mutable std::optional<DayHeadingTexts> headingTexts;
  };
  static void entriesOf(const std::vector<LibraryRow>& rows, bool dayHeadings, std::vector<Entry>& entries);
  // Whether the items are already those of these rows.
  bool shows(const std::vector<LibraryRow>& rows, bool dayHeadings) const;
  // Makes the items those entries, telling the view as little as it can.
  void apply(std::vector<Entry>& next);
  // Removes and inserts runs of items, marking the entries of `next` it moved in; false, with
  // nothing changed, when what stays has changed its order.
  bool applyRemovalsAndInsertions(std::vector<Entry>& next, std::vector<bool>& inserted);
  // Both move the entries out of `next`.
  void replaceAll(std::vector<Entry>& next);
  void reset(std::vector<Entry>& next);

  const L10n::Strings& strings_;
  std::vector<Item> entries_;
  std::vector<Entry> next_;  // the entries of an update being made
  std::int64_t recordCount_ = 0;
};

}  // namespace tallowmere::app
