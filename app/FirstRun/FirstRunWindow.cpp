/*
 * Builds the terms window once, in the constructor, and afterwards changes only the line about
 * altered terms, which showConsent() sets from the model's consent state. That method runs at
 * construction, on each consent change and before each showing, so the line doesn't depend on
 * which comes first. Each way out ends in closeEvent(), which emits `closed`: Escape and the close
 * button go there directly, while the agree button and Return pass through agree(), which records
 * the acceptance first.
 */
#include "app/FirstRun/FirstRunWindow.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/Shell/Placement.hpp"
#include "app/UI/Layouts.hpp"
#include "core/App/AppModel.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

QLabel* wrappingLabel(const QString& text, const char* name = nullptr) {
  auto* label = new QLabel(text);
  // Plain text keeps any markup characters in a translated string visible as typed instead of
  // rendering them.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (name) label->setObjectName(name);
  return label;
}

QPushButton* linkButton(const QString& text, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  button->setStyleSheet("QPushButton { color: palette(link); text-decoration: underline; border: none; padding: 0; }");
  return button;
}

}  // namespace

FirstRunWindow::FirstRunWindow(std::shared_ptr<AppModel> model, Words words, std::string site,
                               std::function<void(const std::string& address)> openAddress)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(std::move(model)),
      words_(std::move(words)) {
  setObjectName("firstRun.window");
  setWindowTitle(words_.of(L10n::firstRunTitle.literal));
  setAccessibleName(words_.of(L10n::firstRunTitle.literal));

  auto* column = columnOn(this, 16, {28, 28, 28, 28});
  // Ties the window to the layout's size hint: the person can't resize it, and it grows or shrinks
  // when the changed line appears or goes.
  column->setSizeConstraint(QLayout::SetFixedSize);

  auto* headingGroup = innerColumn(4);
  auto* heading = wrappingLabel(words_.of(L10n::termsHeading.literal), "terms.heading");
  QFont headingFont = heading->font();
  headingFont.setFamily("serif");
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
  headingFont.setWeight(QFont::DemiBold);
  heading->setFont(headingFont);
  headingGroup->addWidget(heading);
  // Starts empty; showConsent() fills it and decides whether it shows.
  changed_ = wrappingLabel({}, "terms.changed");
  changed_->setStyleSheet("color: #c0392b;");
  headingGroup->addWidget(changed_);
  column->addLayout(headingGroup);

  column->addWidget(wrappingLabel(words_.of(L10n::termsSentence.literal)));
  auto* warranty = wrappingLabel(words_.of(L10n::termsWarranty.literal), "terms.warranty");
  warranty->setContentsMargins(12, 12, 12, 12);
  warranty->setStyleSheet("QLabel { background: palette(midlight); border-radius: 8px; }");
  column->addWidget(warranty);

  auto* links = innerRow(8);
  auto* policy = linkButton(words_.of(L10n::privacyPolicyLink.literal), "terms.link.policy");
  auto* terms = linkButton(words_.of(L10n::privacyTermsLink.literal), "terms.link.terms");
  // The handlers hold their own copies of `openAddress` and `site`, because the constructor's
  // parameters are gone by the time a link is clicked.
  connect(policy, &QPushButton::clicked, [openAddress, site] { openAddress(LegalDocuments::policyAddress(site)); });
  connect(terms, &QPushButton::clicked, [openAddress, site] { openAddress(LegalDocuments::termsAddress(site)); });
  links->addWidget(policy);
  links->addWidget(terms);
  links->addStretch();
  column->addLayout(links);

  auto* usage = wrappingLabel(words_.of(L10n::termsUsageLine.literal));
  usage->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(usage);

  auto* agreeRow = new QHBoxLayout;
  auto* agreeButton = new QPushButton(words_.of(L10n::termsAgree.literal));
  // keyPressEvent() looks the button up by this name. If the two differ, Return finds no button
  // and does nothing.
  agreeButton->setObjectName("terms.agree");
  agreeButton->setDefault(true);
  connect(agreeButton, &QPushButton::clicked, this, [this] { agree(); });
  agreeRow->addWidget(agreeButton);
  agreeRow->addStretch();
  column->addLayout(agreeRow);

  // Gives the wrapped text a width from which its height follows: 480 less a 28 margin on both
  // sides leaves 424, and the warranty's own 12 margins leave its words 400. This has to come
  // after the labels have joined the window's layouts, since findChildren() sees just the labels
  // that are children by now.
  for (auto* label : findChildren<QLabel*>()) label->setFixedWidth(480 - 2 * 28);
  // The callback uses `changed_`, so that label must exist before observing starts. The direct
  // call below sets the line's first state without waiting for a change.
  consentWatch_ = model_->consent().changeNotifier().observe([this] { showConsent(); });
  showConsent();
}

FirstRunWindow::~FirstRunWindow() = default;

// An earlier acceptance with a date shows the line, and none hides it. The text is left alone when
// hiding, so it may hold an old date until the next showing sets it.
void FirstRunWindow::showConsent() {
  const auto earlier = model_->consent().earlierAcceptance();
  changed_->setVisible(earlier.has_value());
  if (earlier) changed_->setText(words_.changedSince(*earlier));
}

void FirstRunWindow::showNear(std::optional<QRect> panel) {
  // The order matters: the changed line affects the height, adjustSize() turns that into the
  // window's size, and both placements below calculate from that size.
  showConsent();
  adjustSize();
  std::vector<Placement::Screen> screens;
  for (auto* screen : QGuiApplication::screens()) screens.push_back({screen->geometry(), screen->availableGeometry()});
  if (panel) {
    move(Placement::besidePanel(frameGeometry().size(), *panel, screens));
  } else if (auto* primary = QGuiApplication::primaryScreen()) {
    const QRect area = primary->availableGeometry();
    // Centres by moving back half the window from the middle of the area. In an area of 1920 by
    // 1040 at 0,0 the centre is 959,519, so a window of 480 by 600 goes to 719,219. Clamping then
    // deals with a window that would reach over the area's edge.
    move(Placement::clampedInto(QRect(area.center() - QPoint(width() / 2, height() / 2), size()), area));
  }
  show();
  raise();
  activateWindow();
}

void FirstRunWindow::agree() {
  // Recorded before closing, so whoever hears `closed` can already read the new acceptance from
  // the model.
  model_->acceptTerms();
  close();
}

void FirstRunWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Emitted from inside the close, before Qt hides the window, so a listener can still find it
  // visible.
  emit closed();
}

void FirstRunWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // Return agrees through the default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A button's default mark acts on Return only within a QDialog, and this is a plain QWidget,
    // so the key is passed on by hand. Using click() keeps one path to agree() for mouse and
    // keyboard.
    if (auto* button = findChild<QPushButton*>("terms.agree")) button->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tallowmere::app
