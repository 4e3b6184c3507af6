/*
 * Feeds sequences of typed texts to one ShareMatchesModel and checks that its row signals alone
 * keep a copy of the list right. A mirror applies each removal and insertion to its own rows;
 * after every text those rows are compared with the model's, and the model's with those of a new
 * model filled by a new recipient. Model and recipient live through a whole case, so each step
 * starts from the rows the step before left.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "app/Sharing/ShareMatchesModel.hpp"
#include "app/Sharing/ShareRecipient.hpp"

namespace tallowmere::app::testing {
namespace {

// A view's copy of the list, kept only from the rows the model says left or came: after each new
// set of matches it must read as the model does, and no change of letters may reset the list
// (which would throw away the view's rows, scroll place and pointer).
struct ShareMatchesMirror {
  explicit ShareMatchesMirror(ShareMatchesModel& model) : model_(model) {
    for (int row = 0; row < model.rowCount(); ++row) rows.push_back(name(row));
    // Only the row numbers are used. Both ends are inclusive while erase stops before its end,
    // hence the + 1: rows 1 to 2 erase from begin + 1 up to begin + 3.
    QObject::connect(
        &model, &QAbstractItemModel::rowsAboutToBeRemoved,
        [this](const QModelIndex&, int first, int last) { rows.erase(rows.begin() + first, rows.begin() + last + 1); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
      // Goes upwards because each place counts on the rows before it being in already: of rows 2
      // to 3, row 3 has its right place only once row 2 is in.
      for (int row = first; row <= last; ++row) rows.insert(rows.begin() + row, name(row));
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
  }
  std::string name(int row) const { return model_.data(model_.index(row), Qt::DisplayRole).toString().toStdString(); }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (int row = 0; row < model_.rowCount(); ++row) names.push_back(name(row));
    return names;
  }

  ShareMatchesModel& model_;
  std::vector<std::string> rows;
  int resets = 0;
};

TEST(ShareMatchesModel, NewLettersTellTheViewOfTheRowsThatLeftAndCameNeverAReset) {
  const std::vector<ShareCandidate> people{
      {base::UUID::random(), "Ines Moreau"}, {base::UUID::random(), "Marek Inesson"},
      {base::UUID::random(), "Bo Lind"},     {base::UUID::random(), "Linus Nessa"},
      {base::UUID::random(), "Nessa Inlet"}, {base::UUID::random(), "Ana Bolin"}};
  struct Case {
    const char* shows;
    std::vector<QString> typed;
  };
  // From the whole list, "ness" keeps Marek Inesson, Linus Nessa and Nessa Inlet, so rows 0, 2 and
  // 5 leave in one step.
  const Case cases[] = {
      {"narrowing letter by letter", {"", "i", "in", "ine", "ines"}},
      {"widening letter by letter", {"ines", "ine", "in", "i", ""}},
      {"rows leave at the start, inside and at the end at once", {"", "ness"}},
      {"rows come between rows that stay", {"ness", "n"}},
      {"every row goes, then every row comes back", {"", "xyz", ""}},
      {"one set for another that shares no row", {"bo", "mar", "lin"}},
      {"the same letters twice", {"in", "in"}},
  };
  for (const auto& c : cases) {
    ShareRecipient recipient(people);
    ShareMatchesModel model(recipient);
    model.show(recipient.matches({}, false));
    // Made after the first show, so it starts from the full list and that first filling counts as
    // no change.
    ShareMatchesMirror mirror(model);
    for (const auto& typed : c.typed) {
      model.show(recipient.matches(typed, false));
      ShareMatchesModel fresh(recipient);
      fresh.show(ShareRecipient(people).matches(typed, false));
      EXPECT_EQ(mirror.rows, mirror.listed()) << c.shows << ": " << typed.toStdString();
      EXPECT_EQ(mirror.listed(), ShareMatchesMirror(fresh).listed()) << c.shows << ": " << typed.toStdString();
    }
    EXPECT_EQ(mirror.resets, 0) << c.shows;
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
