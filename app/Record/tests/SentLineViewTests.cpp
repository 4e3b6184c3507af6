/*
 * Checks the sentence that tells with whom a record was shared, first as text and then as a
 * laid-out widget. One test feeds route and offline combinations to SentLineView::words without
 * building a view. The other shows a narrow view, reads its label and link through partsOf, and
 * clicks the link.
 */
#include <QLabel>

#include "app/Record/LinkButton.hpp"
#include "app/Record/SentLineView.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

class SentLineViewTest : public WidgetTest {};

TEST_F(SentLineViewTest, SaysWithWhomTheRecordWasSharedAndHowOnceTheRouteIsKnown) {
  struct Case {
    const char* name;
    // Without a route the offline flag adds nothing: the second row sets it and still expects the
    // bare sentence.
    std::optional<ShareSentVia> via;
    bool offline;
    const char* words;
  };
  const Case cases[] = {
      {"no route yet", std::nullopt, false, "Shared with Ines Moreau"},
      {"no route yet, while offline", std::nullopt, true, "Shared with Ines Moreau"},
      {"by mail", ShareSentVia::mail, false, "Shared with Ines Moreau by email"},
      {"by message", ShareSentVia::messages, false, "Shared with Ines Moreau by a message"},
      {"by a copied link, offline", ShareSentVia::copy, true,
       "Shared with Ines Moreau by a copied link; sent once online"},
      {"by another program", ShareSentVia::other, false, "Shared with Ines Moreau by another app"},
  };
  for (const auto& c : cases) {
    const SentLine line{base::UUID::random(), base::UUID::random(), "Ines Moreau", c.via, c.offline};
    EXPECT_EQ(SentLineView::words(english(), line), c.words) << c.name;
  }
}

TEST_F(SentLineViewTest, ALongNameWrapsAndTheWithdrawLinkCallsItsAction) {
  SentLineView view(english(), Appearance{});
  int withdrawn = 0;
  view.withdraw = [&] { ++withdrawn; };
  view.showLine({base::UUID::random(), base::UUID::random(),
                 "Maximiliane Theodora von Hohenstein-Waldburg and the quarterly planning group", ShareSentVia::mail,
                 false});
  // heightForWidth gives -1 when a widget's height doesn't depend on its width, so the size hint
  // stands in then.
  view.resize(360, view.heightForWidth(360) > 0 ? view.heightForWidth(360) : view.sizeHint().height());
  view.show();
  // Lets pending show and layout events run, as the geometry read below depends on them.
  QApplication::processEvents();
  EXPECT_TRUE(partsOf(view).wordsLabel().text().endsWith("by email"));
  // Two line heights less 2 pixels of slack: with a font height of 16 the label must be taller
  // than 30.
  EXPECT_GT(partsOf(view).wordsLabel().height(), 2 * partsOf(view).wordsLabel().fontMetrics().height() - 2)
      << "the words take more than one line rather than being cut";
  EXPECT_LT(partsOf(view).withdrawLink().geometry().top(),
            partsOf(view).wordsLabel().geometry().top() + partsOf(view).wordsLabel().fontMetrics().height())
      << "the link stays on the first line";
  // No events are processed before the count is read, so the action has to run within click().
  partsOf(view).withdrawLink().click();
  EXPECT_EQ(withdrawn, 1);
  writeScreenshot(view.grab().toImage(), "record-sent-line");
}

}  // namespace
}  // namespace tallowmere::app::testing
