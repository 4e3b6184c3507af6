// The library window's people and series screens: the sidebar opens them, the middle pane shows
// them in place of the record view, the facts column shows what is selected on them, and the
// records list folds away while one is shown.
#include <QLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Library/LibrarySidebar.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/People/PeopleFactsPane.hpp"
#include "app/People/PeopleQuestions.hpp"
#include "app/People/PeopleScreen.hpp"
#include "app/People/SeriesScreen.hpp"
#include "app/Sharing/LibrarySharingViews.hpp"
#include "app/Sharing/ShareFlow.hpp"
#include "app/Sharing/SharingFactsGroup.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/LibraryPeople.hpp"
#include "core/People/PeopleModel.hpp"

namespace tallowmere::app {

void LibraryWindow::makePeopleScreens() {
  if (!library_->libraryPeople) return;  // a window over the records alone
  auto& people = library_->libraryPeople->model();
  peopleQuestions_ = std::make_unique<PeopleQuestions>(people, strings_, appearance_, *this);
  people_ = new PeopleScreen(people, peopleQuestions_->actions(), strings_, appearance_);
  series_ = new SeriesScreen(people, strings_, appearance_);
  pages_->addWidget(people_);
  pages_->addWidget(series_);
  // The facts column holds its own content for the records screen; the people facts lie beside it.
  auto* factsLayout = facts_->layout() ? facts_->layout() : new QVBoxLayout(facts_);
  factsLayout->setContentsMargins(0, 0, 0, 0);
  peopleFacts_ = new PeopleFactsPane(people, peopleQuestions_->actions(), strings_, appearance_, facts_);
  peopleFacts_->hide();
  factsLayout->addWidget(peopleFacts_);
  peopleFacts_->setSharing(
      {.partner = [this](const base::UUID& personID) { return library_->sharing().sharingPartner(personID); },
       .facts = [this](const SharingPartner& partner) -> QWidget* {
         return new SharingFactsGroup(*LibrarySharingViews::factsPartner(partner), strings_,
                                      ShareDates::inLocale(strings_.locale()), appearance_,
                                      LibrarySharingViews::factsActs(library_), shareFlow_->sheets());
       }});
  // Selections and acts on the screens are the people model's: the facts column follows them.
  observations_.push_back(people.changeNotifier().observe([this] { scheduleRefresh(0, false); }));
  sidebar_->openScreen = [this](LibraryScreen screen) {
    if (library_->libraryPeople) library_->libraryPeople->model().openScreen(screen);
  };
}

bool LibraryWindow::showScreen() {
  if (!people_) return false;
  auto& people = library_->libraryPeople->model();
  const LibraryScreen screen = *library_->screen;
  sidebar_->showScreens(screen, people.peopleCount(), std::int64_t(people.seriesEntriesAll().size()));
  const bool onScreen = screen != LibraryScreen::records;
  // The list folds away on a screen and comes back as it was when the screen is left.
  if (onScreen && !listFoldedForScreen_ && !listPane_->isHidden()) {
    foldList(true);
    listFoldedForScreen_ = true;
    applyFactsRule();
  } else if (!onScreen && listFoldedForScreen_) {
    foldList(false);
    listFoldedForScreen_ = false;
    applyFactsRule();
  }
  // The facts column's other content gives way to the people facts while a screen is shown. The
  // content that goes hides before the other shows, so the two never share the column, and the
  // column is laid out at once: the records' facts come back whole, read from their top.
  const auto showRecordFacts = [&](bool shown) {
    for (auto* child : facts_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child != peopleFacts_) child->setVisible(shown);
  };
  if (onScreen) {
    showRecordFacts(false);
    peopleFacts_->setVisible(true);
  } else {
    peopleFacts_->setVisible(false);
    showRecordFacts(true);
  }
  if (auto* column = facts_->layout()) column->activate();
  if (!onScreen) return false;
  peopleFacts_->showFacts(screen);
  if (screen == LibraryScreen::people) {
    people_->refresh();
    pages_->setCurrentWidget(people_);
  } else {
    series_->refresh();
    pages_->setCurrentWidget(series_);
  }
  return true;
}

}  // namespace tallowmere::app
