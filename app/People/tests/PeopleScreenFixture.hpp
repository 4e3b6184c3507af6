#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/People/PeopleListModel.hpp"
#include "app/People/PeopleListView.hpp"
#include "app/People/PeopleQuestions.hpp"
#include "app/People/PeopleScreen.hpp"
#include "app/People/PersonRowDelegate.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/People/tests/PeopleModelFixture.hpp"

// The people screen over the real people model of a small library on disk (core's fixture: Ann
// speaks in and is listed in records 1 to 3, Bob is listed in all three, Cy in record 2; the user
// "Me" is in none), with the window's real questions, shown offscreen.
namespace tallowmere::app::testing {

class PeopleScreenTest : public tallowmere::testing::PeopleModelFixture {
 protected:
  struct Helpers : WidgetTest {
    using WidgetTest::english;
    using WidgetTest::waitFor;
    using WidgetTest::writeScreenshot;
  };

  void SetUp() override {
    PeopleModelFixture::SetUp();
    qtApplication();
    window = std::make_unique<QWidget>();
    window->resize(760, 460);
    questions = std::make_unique<PeopleQuestions>(*model, english(), Appearance{}, *window);
    peopleScreen = new PeopleScreen(*model, questions->actions(), english(), Appearance{}, window.get());
    peopleScreen->setGeometry(window->rect());
    model->openScreen(LibraryScreen::people);
    window->show();
    pump();
  }
  void TearDown() override {
    window.reset();
    questions.reset();
    PeopleModelFixture::TearDown();
  }

  static const L10n::Strings& english() { return Helpers::english(); }

  // Runs the file work of acts, the model's notices and the widgets' events.
  void pump() {
    for (int turn = 0; turn < 3; ++turn) {
      settle();
      QCoreApplication::processEvents();
    }
    peopleScreen->refresh();
    QCoreApplication::processEvents();
  }

  PeopleListView& list() const { return peopleScreen->list(); }
  std::vector<std::string> rowNames() const {
    std::vector<std::string> names;
    for (const auto& entry : peopleScreen->rows().entries()) names.push_back(entry.name);
    return names;
  }
  int rowOf(const base::UUID& id) const { return peopleScreen->rows().rowOf(id); }
  QRect rowRect(const base::UUID& id) const { return list().visualRect(peopleScreen->rows().index(rowOf(id))); }

  // A point of the row on the part asked for, found through the same geometry the row is drawn with.
  QPoint pointOn(const base::UUID& id, PersonRowPart part) const {
    const QRect rect = rowRect(id);
    // Never (0, 0): Qt Test reads a null point as the widget's centre.
    for (int y = rect.top() + 2; y <= rect.bottom(); y += 2)
      for (int x = rect.left() + 2; x <= rect.right(); x += 2)
        if (list().delegate().partAt(rect, rowOf(id), {x, y}) == part) return {x, y};
    ADD_FAILURE() << "no such part in the row";
    return rect.center();
  }
  void click(const base::UUID& id, PersonRowPart part, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint at = pointOn(id, part);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, at);
    pump();
  }
  // Moves the pointer over the row, so its pill shows.
  void hover(const base::UUID& id) {
    const QPointF at(rowRect(id).center());
    QMouseEvent move(QEvent::MouseMove, at, list().viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(list().viewport(), &move);
  }
  void clickPill(const base::UUID& id, PersonRowPart button) {
    hover(id);
    click(id, button);
  }
  void key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&list(), Qt::Key(key), modifiers);
    pump();
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<PeopleQuestions> questions;
  PeopleScreen* peopleScreen = nullptr;
};

}  // namespace tallowmere::app::testing
