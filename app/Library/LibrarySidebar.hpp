#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>

#include "app/Library/LibraryActions.hpp"
#include "app/UI/HoverTracking.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QStackedLayout;

namespace tallowmere::app {

// One destination of the sidebar: a title, an optional count, and a ground when chosen or hovered.
// On the rail it is a short caption, centred and broken between words, never cut.
class SidebarRow final : public HoverTracking<QAbstractButton> {
  Q_OBJECT
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class SidebarRowParts;

 public:
  enum class Form { tree, rail };
  SidebarRow(const QString& title, Appearance appearance, bool strong, QWidget* parent, Form form = Form::tree);
  void setCount(std::optional<std::int64_t> count, const QString& text);
  void setChosen(bool chosen);
  bool chosen() const { return chosen_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr int railPadding = 4;
  QRect captionRect() const;

  Appearance appearance_;
  bool strong_;
  Form form_;
  bool chosen_ = false;
  QString count_;
};

// The library window's left pane, as a 190-point tree (all records with their count, people,
// series; at the foot the problem reports and the settings) or as a 76-point rail of the same
// destinations, each a caption of at most `railItemWidth`.
class LibrarySidebar final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class LibrarySidebarParts;

 public:
  static constexpr int treeWidth = 190;
  static constexpr int railWidth = 76;
  static constexpr int railItemWidth = 60;

  LibrarySidebar(const LibraryActions& actions, const L10n::Strings& strings, Appearance appearance,
                 QWidget* parent = nullptr);

  void setRail(bool rail);
  bool rail() const { return rail_; }
  // The records screen is shown, with no filter: the all-records row is chosen.
  void show(std::int64_t records, bool allRecordsChosen);
  // Where the people and series rows open their screens.
  std::function<void(LibraryScreen)> openScreen;
  // The people and series counts, and which screen is shown.
  void showScreens(LibraryScreen shown, std::int64_t people, std::int64_t series);
  // The rail's library item: leaves the rail.
  std::function<void()> leaveRail;
  std::function<void()> showAllRecords;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeTree(const LibraryActions& actions, const L10n::Strings& strings);
  QWidget* makeRail(const LibraryActions& actions, const L10n::Strings& strings);
  void open(LibraryScreen screen);

  const L10n::Strings& strings_;
  Appearance appearance_;
  QStackedLayout* forms_ = nullptr;
  SidebarRow* allRecords_ = nullptr;
  SidebarRow* railLibrary_ = nullptr;
  SidebarRow* people_ = nullptr;
  SidebarRow* series_ = nullptr;
  SidebarRow* railPeople_ = nullptr;
  SidebarRow* railSeries_ = nullptr;
  bool rail_ = false;
};

}  // namespace tallowmere::app
