/*
 * Checks the parts of the account sheets as live widgets: fields, frame, sheet window and primary
 * button. Some tests read widget properties; others grab the rendered pixels, because the button's
 * face and ring exist only as painting. Tests that depend on focus or keys first show a window and
 * wait until it is exposed. The last test assembles the parts in a light and a dark appearance and
 * writes a picture of each.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/AccountSheetWindow.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

constexpr Appearance kitLight{false, false};
constexpr Appearance kitDark{true, false};

class AccountSheetKitTest : public testing::WidgetTest {};

TEST_F(AccountSheetKitTest, AFieldShowsItsRefusalInPlaceOfItsLineAndTakesTheErrorEdge) {
  // The accessible text differs from the label on purpose: the check on the accessible name can
  // then tell which of the two was used.
  AccountField field(english(), kitLight, L10n::accountPassword, "account.field.password",
                     {.secure = true, .accessibilityText = L10n::accountEmail});
  EXPECT_EQ(field.field().objectName(), "account.field.password");
  EXPECT_EQ(field.field().echoMode(), QLineEdit::Password);
  EXPECT_EQ(field.field().accessibleName().toStdString(), english().words(L10n::accountEmail));
  // With neither a line nor a refusal, the label under the field takes no room.
  EXPECT_TRUE(field.under().isHidden());

  field.setLine(QString("At least twelve characters."));
  EXPECT_FALSE(field.under().isHidden());
  EXPECT_EQ(field.under().text(), "At least twelve characters.");
  // Kept so that the refusal's colour can be compared with it, without naming either colour here.
  const auto lineColour = field.under().palette().color(QPalette::WindowText);

  // The tags are part of the test: they must come back as literal characters, since a refusal may
  // hold words from outside.
  field.setRefusal(QString("<b>Wrong</b>"));
  EXPECT_TRUE(field.refused());
  EXPECT_EQ(field.under().text(), "<b>Wrong</b>");
  EXPECT_EQ(field.under().textFormat(), Qt::PlainText);
  EXPECT_EQ(field.under().objectName(), "account.refusal");
  EXPECT_NE(field.under().palette().color(QPalette::WindowText), lineColour);
  // The edge is looked for in the style sheet as a hex colour with alpha, so the field must write
  // it in that same form.
  EXPECT_TRUE(field.field().styleSheet().contains(qColour(Palette::errorBorder, kitLight).name(QColor::HexArgb)));

  // Clearing the refusal must bring back the earlier line without it being set again, and take the
  // error edge away.
  field.setRefusal(std::nullopt);
  EXPECT_EQ(field.under().text(), "At least twelve characters.");
  EXPECT_FALSE(field.field().styleSheet().contains(qColour(Palette::errorBorder, kitLight).name(QColor::HexArgb)));
}

TEST_F(AccountSheetKitTest, SettingAFieldsTextIsNotThePersonsEdit) {
  AccountField field(english(), kitLight, L10n::accountEmail, "account.field.email", {});
  int edits = 0;
  // QLineEdit sends textEdited for typing but not for setText, so the count stays at 0 unless the
  // field passes its own change off as typing.
  QObject::connect(&field.field(), &QLineEdit::textEdited, [&] { ++edits; });
  field.setText("ann@example.com");
  EXPECT_EQ(field.text(), "ann@example.com");
  EXPECT_EQ(edits, 0);
}

// The colour at the middle of the button's left inset, where its face shows no words.
QColor faceColour(PrimaryButton& button) {
  const auto image = button.grab().toImage();
  // The column is 3 + 4 = 7: past the ring's band, which ends at 3, and before the words, which
  // start at 17 or later when the button has at least its hinted width.
  return image.pixelColor(PrimaryButton::ringWidth + 4, image.height() / 2);
}

QColor ringColour(PrimaryButton& button) {
  const auto image = button.grab().toImage();
  // Row 1 lies inside the ring's band of three, and the middle column keeps clear of the rounded
  // corners.
  return image.pixelColor(image.width() / 2, 1);
}

TEST_F(AccountSheetKitTest, ThePrimaryButtonShowsItsStateAndItsRingOnlyForKeyboardFocus) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // Gives the focus somewhere else to go, so that the button can receive it twice.
  auto* other = new QLineEdit;
  auto* button = new PrimaryButton("Continue", kitLight);
  column->addWidget(other);
  column->addWidget(button);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // Compared through rgb(), which leaves alpha out, as the grabbed pixel is already blended.
  EXPECT_EQ(faceColour(*button).rgb(), qColour(Palette::primaryFill, kitLight).rgb());
  button->setEnabled(false);
  // The disabled fill is a tint: it shows over the window's own ground, never the primary fill.
  EXPECT_NE(faceColour(*button).rgb(), qColour(Palette::primaryFill, kitLight).rgb());
  button->setEnabled(true);

  // Taken before the button is given the focus, as the ground that the ring would cover.
  const auto withoutRing = ringColour(*button);
  button->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(button->showsFocusRing());
  EXPECT_EQ(ringColour(*button), withoutRing);
  // The focus has to leave first: setFocus on a widget that already has it sends no new focus
  // event, and the Tab reason would go unseen.
  other->setFocus(Qt::OtherFocusReason);
  button->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(button->showsFocusRing());
  EXPECT_NE(ringColour(*button), withoutRing);
  // At least 24 for the face and 3 for the ring above and below, 30 in all.
  EXPECT_GE(button->sizeHint().height(), PrimaryButton::leastHeight + 2 * PrimaryButton::ringWidth);
  EXPECT_TRUE(button->isDefault());
}

TEST_F(AccountSheetKitTest, TheFrameIsAlwaysFourHundredEightyWideAndGrowsWithALongHint) {
  AccountSheetFrame frame("Sign in", std::nullopt, kitLight);
  auto* field = new AccountField(english(), kitLight, L10n::accountEmail, "account.field.email", {});
  frame.add(field);
  frame.adjustSize();
  EXPECT_EQ(frame.width(), AccountSheetFrame::sheetWidth);
  EXPECT_TRUE(frame.hint().isHidden());
  // Measured while the hint is hidden, so the later difference is the hint's own share.
  const int shortHeight = frame.sizeHint().height();

  frame.setHint(
      QString("A hint long enough to need several lines at this width, so that the sheet must grow to show it whole "
              "rather than cutting it off at the edge of the window, which would hide what the person needs to read."));
  EXPECT_EQ(frame.sizeHint().width(), AccountSheetFrame::sheetWidth);
  // Growth by more than two text lines shows that the hint wrapped and that its full height was
  // counted, not just one line's.
  EXPECT_GT(frame.sizeHint().height(), shortHeight + 2 * frame.hint().fontMetrics().height());
}

TEST_F(AccountSheetKitTest, EscapeDoesWhatTheSheetSaysAndNothingWithoutIt) {
  QWidget parent;
  parent.show();
  AccountSheetWindow sheet(&parent);
  auto* frame = new AccountSheetFrame("Delete", std::nullopt, kitDark);
  sheet.setContent(frame);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  EXPECT_EQ(sheet.width(), AccountSheetFrame::sheetWidth);
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);

  // With no action set, Escape must leave the sheet open and not close it as an ordinary dialog
  // would.
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_TRUE(sheet.isVisible());
  int escapes = 0;
  sheet.escape = [&] { ++escapes; };
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_EQ(escapes, 1);
  // The action only counts, so the sheet is still open: closing is up to the action, not to the
  // key.
  EXPECT_TRUE(sheet.isVisible());
}

TEST_F(AccountSheetKitTest, TheKitAsASheetInBothAppearances) {
  for (auto appearance : {kitLight, kitDark}) {
    AccountSheetFrame frame("Sign in to your account", QString("Use the address and password of your account."),
                            appearance);
    auto* email = new AccountField(english(), appearance, L10n::accountEmail, "account.field.email",
                                   {.placeholder = L10n::accountEmailPlaceholder});
    // Longer than the field can show at the sheet's width; the width check at the end proves that
    // it does not push the sheet wider.
    email->setText("a.person.with.a.rather.long.address@subdomain.of.an.example.organisation.com");
    auto* password =
        new AccountField(english(), appearance, L10n::accountPassword, "account.field.password", {.secure = true});
    password->setText("secret");
    // A refusal under one field and one for the whole sheet appear together, so the picture shows
    // both forms at once.
    password->setRefusal(QString("That password is not right for this account."));
    frame.add(email);
    frame.add(password);
    frame.add(new AccountRefusal("The service cannot be reached. Please try again.", appearance));
    auto* primary = new PrimaryButton("Sign In", appearance);
    frame.add(new AccountButtonRow({accountSecondaryButton("Forgot password?", appearance, "account.sheet.forgot")},
                                   {accountCancelButton(english(), appearance), primary}));
    frame.adjustSize();
    frame.resize(frame.sizeHint());
    // The name depends on the appearance, so the second picture does not overwrite the first.
    writeScreenshot(frame.grab().toImage(), appearance.dark ? "account-sheet-kit-dark" : "account-sheet-kit");
    EXPECT_EQ(frame.width(), AccountSheetFrame::sheetWidth);
  }
}

}  // namespace
}  // namespace tallowmere::app
