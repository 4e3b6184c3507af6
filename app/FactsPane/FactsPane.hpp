#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/FactsPane/RecordFactsView.hpp"
#include "app/UI/CoalescedCall.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/FactsPaneTabs.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Settings/LibraryViewChoices.hpp"

class QStackedLayout;
class QVBoxLayout;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class HistoryView;
class FactsPaneTabStrip;
class ScreenshotStatusView;

// The facts pane: the facts of whatever the person selected, in the library window's right-hand
// column (and a second one over the words when that column gave way). On the records screen a
// strip of three tabs (facts, images, history) stands over the chosen tab's content; on the
// people and series screens the facts of their selection show without tabs. It reads the library
// model after each of its notices and changes it only through `setFactsPaneView`.
class FactsPane final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/FactsPane/tests/FactsPaneParts.hpp).
  friend class FactsPaneParts;

 public:
  // Views the window makes elsewhere; one not given leaves its place empty.
  struct Views {
    std::function<QWidget*(QWidget* parent)> images;
    std::function<QWidget*(QWidget* parent)> people;  // the people or series screen's selection
  };
  // What the record's facts ask of the window; the pane hands them on as they are.
  using Acts = RecordFactsView::Acts;

  FactsPane(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance, Acts acts,
            Views views = {}, QWidget* parent = nullptr);
  ~FactsPane() override;

  // Reads the model again; changes only what differs.
  void refresh();

  FactsPaneTab tab() const;
  // The content under the strip now shown.
  QWidget* content() const;
  RecordFactsView* facts() const { return facts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void choose(int position);
  void showContent(QWidget* content);

  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  Acts acts_;
  Views views_;
  FactsPaneTabs tabs_;
  std::optional<FactsPaneView> seenView_;
  std::optional<std::optional<base::UUID>> seenVoice_;
  FactsPaneTabStrip* strip_;
  ScreenshotStatusView* status_;
  QWidget* statusRow_;
  QVBoxLayout* body_;
  QWidget* content_ = nullptr;
  RecordFactsView* facts_ = nullptr;
  QWidget* images_ = nullptr;
  QWidget* people_ = nullptr;
  // What the shown line or history was made for, so it is made again only when that changes.
  std::optional<std::string> shownKey_;
  std::vector<base::Observation> observations_;
  CoalescedCall refreshSoon_{*this, [this] { refresh(); }};
};

}  // namespace tallowmere::app
