/*
 * Draws the account page and opens the sheets that the account's state calls for. Changes of the
 * model, the consent, the router and the service choice all end in `refresh`, which compares a
 * `Shape` of the facts that decide which blocks exist: a new shape rebuilds the blocks, and
 * otherwise only texts and cards are updated. While the tab is visible, `refresh` also watches for
 * changes since its last pass, such as another account, a new waiting recovery key or a closed
 * sheet, and asks the question that follows. `showEvent` catches up on what a hidden tab passed
 * over.
 */
#include "app/Settings/Account/AccountTab.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Settings/Account/AccountRecoveryKeySheets.hpp"
#include "app/Settings/Account/DevicesCard.hpp"
#include "app/Settings/Account/OwnServiceCard.hpp"
#include "app/Settings/Account/SyncCard.hpp"
#include "app/Settings/SettingsCard.hpp"
#include "app/UI/ElidedLabel.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/RetireWidget.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/App/AccountTabWords.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSync.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/OwnServiceChoice.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

namespace {

using Route = AccountSheets::Route;

// A block on the disabled fill with rounded corners: the notices and the locked block.
class AccountTabNotice : public QWidget {
 public:
  AccountTabNotice(QColor fill) : fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(rect(), 6, 6);
  }

 private:
  QColor fill_;
};

// The stamp counts milliseconds from the start of 1970, so 1500 becomes the moment one and a half
// seconds after it. No stamp gives no moment.
std::optional<std::chrono::system_clock::time_point> momentOf(const std::optional<marlowgate::Timestamp>& stamp) {
  if (!stamp) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(stamp->millisecondsSince1970));
}

// The web application's host name; the address is fixed for the run, whether it may be opened is not.
std::optional<QString> webHostOf(const AccountModel& account) {
  if (!account.web().webBaseURL) return std::nullopt;
  const QUrl address(QString::fromStdString(*account.web().webBaseURL));
  // Only the host is kept, without scheme, port or path. In the encoded form an international name
  // appears in its ASCII spelling.
  const auto host = address.host(QUrl::FullyEncoded);
  // Text without a scheme is parsed as a path and leaves the host empty, so it counts as having no
  // web address and the tab shows no web row.
  if (!address.isValid() || host.isEmpty()) return std::nullopt;
  return host;
}

QFrame* accountTabRule(const Look& look) {
  auto* line = rule(look);
  // Emptied so that a screen reader has no name to read out for a mere dividing line.
  line->setAccessibleName({});
  return line;
}

}  // namespace

// Sets up the lasting parts first, then the observers, then the remembered facts, and draws last.
// The remembered facts start from the present state, so that what is already true at the start is
// not taken for a change.
AccountTab::AccountTab(const Look& look, std::shared_ptr<AppModel> model, AccountSheets& sheets,
                       std::function<void()> showSharing, base::MainQueue& mainQueue, QWidget* parent)
    : QWidget(parent),
      look_(look),
      model_(std::move(model)),
      sheets_(sheets),
      showSharing_(std::move(showSharing)),
      column_(new QVBoxLayout(this)) {
  setObjectName("settings.tab.account");
  dressAsTab(*this, look);
  column_->setContentsMargins(20, 20, 20, 20);
  column_->setSpacing(0);
  // The tab is a page as tall as the window's tallest; its blocks keep their own heights at the top.
  column_->addStretch(1);
  // The service card stays below the blocks, which are made again as the account changes shape.
  const auto& environment = model_->environment();
  // Weak, so that the service choice and its card do not keep the model alive through their
  // callbacks.
  std::weak_ptr<AppModel> weak = model_;
  serviceChoice_ = OwnServiceChoice::make(environment.settings, environment.account.serviceInUse,
                                          environment.account.hasBuiltInService, environment.account.certificateCheck,
                                          mainQueue, [weak](std::function<void()> done) {
                                            // An account belongs to its service: it leaves before another service is
                                            // stored.
                                            auto held = weak.lock();
                                            // `done` must be called on both paths, as the change
                                            // of service waits for it. It runs at once when the
                                            // model is gone or nobody is signed in; otherwise it
                                            // is handed to the sign-out.
                                            if (!held || !held->account().state().signedIn) return done();
                                            held->account().signOut(std::move(done));
                                          });
  serviceCard_ = new OwnServiceCard(look_, serviceChoice_, [weak] {
    auto held = weak.lock();
    return held && held->account().state().signedIn;
  });
  column_->insertWidget(0, serviceCard_);
  // Inserted at 0 after the card, the gap lands above it. Once `build` inserts the blocks at 0
  // too, the column reads: blocks, 14 pixels, service card, stretch.
  column_->insertSpacing(0, 14);
  observations_.push_back(serviceChoice_->changeNotifier().observe([self = QPointer<AccountTab>(this)] {
    if (self) self->refresh();
  }));
  auto& account = model_->account();
  webHost_ = webHostOf(account);
  noService_ = !account.hasService();
  // A key already waiting now does not count as newly appeared; `cameIntoView` has the model
  // settle that one.
  hadPendingKey_ = account.recoveryKey().pendingRecoveryKey().has_value();
  if (const auto& session = account.session()) accountID_ = session->accountID;
  const auto redraw = [self = QPointer<AccountTab>(this)] {
    if (self) self->refresh();
  };
  observations_.push_back(account.changeNotifier().observe(redraw));
  observations_.push_back(model_->consent().changeNotifier().observe(redraw));
  observations_.push_back(model_->changeNotifier().observe(redraw));
  observations_.push_back(sheets_.observe(redraw));
  wanted_ = model_->sync().recordingsSheetWanted();
  hadRoute_ = sheets_.route().has_value();
  refresh();
}

AccountTab::~AccountTab() = default;

// A fact belongs here if it decides whether a block exists or how it is built. One that only
// changes wording belongs in `updateTexts`, since any difference here rebuilds all the blocks.
AccountTab::Shape AccountTab::shapeNow() const {
  const auto& account = model_->account();
  Shape shape;
  shape.signedIn = account.state().signedIn;
  shape.locked = account.state().locked;
  shape.noService = noService_;
  shape.serviceChanging = serviceChoice_->changesAtNextStart();
  shape.hasCopy = account.recoveryKey().hasRecoveryKeyCopy();
  shape.webRow = account.web().canOpenWeb() && webHost_.has_value();
  shape.signInDiffered = model_->consent().signInDiffered();
  // Only whether anyone shares is kept. Going from 0 to 1 adds the row and rebuilds, while going
  // from 2 to 3 leaves the shape equal and changes just the words.
  shape.sharing = model_->sync().peopleSharingCount() >= 1;
  shape.webUnreachable = webUnreachable_;
  return shape;
}

// Order matters: the blocks are made before their texts are set, and sheets are opened last. A
// hidden tab stops after the texts, so it opens nothing and its remembered facts stay as they
// were.
void AccountTab::refresh() {
  const auto shape = shapeNow();
  if (shape != shape_) build(shape);
  updateTexts();
  if (!isVisible()) return;
  // A new account (or none) gets its recovery-key facts afresh.
  const auto& session = model_->account().session();
  const auto id = session ? std::optional(session->accountID) : std::nullopt;
  if (id != accountID_) {
    // Stored before the calls below, so that a refresh they cause does not find the same change
    // again.
    accountID_ = id;
    cameIntoView();
  }
  followPendingKey();
  // The recordings question follows a closing sheet, and comes as soon as it is wanted.
  const bool wanted = model_->sync().recordingsSheetWanted();
  const bool routeNow = sheets_.route().has_value();
  // Asks when the wish is new, or when a sheet has just closed while the wish stands. If it was
  // wanted before and no route was or is set, neither holds, so ordinary redraws do not bring the
  // question back.
  if (wanted && ((!wanted_) || (hadRoute_ && !routeNow))) askRecordingsIfWanted();
  wanted_ = wanted;
  // A computer just approved into an account that syncs is asked once, as the approval closes.
  if (!sheets_.route() && model_->account().sync().joinSyncWanted()) sheets_.show(Route::of(Route::Case::joinSync));
  // Read again, not taken from `routeNow`, because the steps above may have opened a sheet. With
  // the older value the closing of that sheet would go unnoticed.
  hadRoute_ = sheets_.route().has_value();
}

// Replaces all the blocks for a new shape. Pointers into the old blocks are cleared first, since
// `updateTexts` takes a pointer that is not null for a live widget; the builders set again those
// that the new shape has.
void AccountTab::build(const Shape& shape) {
  shape_ = shape;
  email_ = nullptr;
  recoveryWords_ = sharingWords_ = nullptr;
  // With the remembered texts forgotten, the next `updateTexts` fills the new labels even if the
  // facts are the same as before.
  recoveryShown_.reset();
  sharingShown_.reset();
  sync_ = nullptr;
  devices_ = nullptr;
  if (blocks_) retireWidget(*blocks_, column_);
  blocks_ = new QWidget(this);
  columnOn(blocks_, 14);
  // Position 0 keeps the blocks above the gap and the service card, which are never rebuilt.
  column_->insertWidget(0, blocks_);
  shape.signedIn ? buildSignedIn(shape) : buildSignedOut(shape);
}

void AccountTab::buildSignedOut(const Shape& shape) {
  // The cast relies on `build` having given `blocks_` a vertical box through `columnOn`.
  auto* blocks = static_cast<QVBoxLayout*>(blocks_->layout());
  // A build without a service says so, and offers no sign-in or sign-up that could only fail.
  // An account made or signed in now would belong to the service this run is leaving.
  if (shape.serviceChanging) {
    blocks->addWidget(notice(look_.words(L10n::accountServiceChanging), "account.serviceChanging"));
    return;
  }
  // Tested second, so when the service is also about to change, only the notice about the change
  // appears.
  if (shape.noService) {
    blocks->addWidget(notice(look_.words(L10n::accountNoService), "account.noService"));
    return;
  }
  auto* card = new SettingsCard(look_, 9);
  auto [inside, column] = columnWidget(12, {0, 9, 0, 9});
  column->addWidget(titleLabel(look_, look_.words(L10n::accountIntro), nullptr, true));
  column->addWidget(secondaryLabel(look_, look_.words(L10n::accountPromiseBeforeSync), nullptr, true));
  auto* row = innerRow(8);
  row->addStretch(1);
  auto* signIn = new QPushButton(look_.words(L10n::accountSignIn));
  signIn->setObjectName("account.signIn");
  signIn->setAutoDefault(false);
  smallBordered(signIn, look_);
  connect(signIn, &QPushButton::clicked, this, [this] { sheets_.show(Route::of(Route::Case::signIn)); });
  auto* create = new PrimaryButton(look_.words(L10n::accountCreate), look_.appearance);
  create->setObjectName("account.create");
  connect(create, &QPushButton::clicked, this, [this] { sheets_.show(Route::of(Route::Case::create)); });
  row->addWidget(signIn);
  row->addWidget(create);
  column->addLayout(row);
  card->addRow(inside);
  blocks->addWidget(card);
  auto* note = plainLabel(look_, look_.words(L10n::accountEngineNote), Typography::callout(), Palette::cardTertiaryText,
                          nullptr, true);
  note->setContentsMargins(2, 0, 2, 0);
  blocks->addWidget(note);
}

// Builds the blocks without their changing words; `updateTexts` fills those in right after, so a
// label made empty here is not left empty.
void AccountTab::buildSignedIn(const Shape& shape) {
  auto* blocks = static_cast<QVBoxLayout*>(blocks_->layout());
  blocks->addWidget(accountCard(shape));
  // Two questions in one value: whether there is a notice at all, and, by the value inside,
  // whether it uses the on or the off wording.
  if (shape.signInDiffered)
    blocks->addWidget(
        notice(look_.words(*shape.signInDiffered ? L10n::accountSignInDifferedOn : L10n::accountSignInDifferedOff),
               "account.signInDiffered"));
  if (shape.sharing) {
    auto [row, line] = rowWidget(10);
    row->setObjectName("settings.account.sharing");
    row->setMinimumHeight(40);
    auto* label = titleLabel(look_, look_.words(L10n::accountSharing));
    label->setMinimumWidth(110);
    line->addWidget(label);
    sharingWords_ = secondaryLabel(look_, {}, nullptr, true);
    line->addWidget(sharingWords_, 1);
    line->addWidget(small(L10n::accountSharingShow, "settings.account.sharing.show", [this] {
      if (showSharing_) showSharing_();
    }));
    blocks->addWidget(row);
  }
  if (shape.webUnreachable)
    blocks->addWidget(notice(look_.words(L10n::accountViewOnWebUnreachable), "account.viewOnWeb.unreachable"));
  sync_ = new SyncCard(look_, model_->account(), [this] { model_->sync().lookNow(); });
  blocks->addWidget(sync_);
  devices_ = new DevicesCard(look_, model_->account());
  // A rebuild can happen while the tab is already on screen. No show event follows then, so the
  // new card has to be told here.
  devices_->follow(isVisible());
  blocks->addWidget(devices_);
  auto* deleteRow = new QHBoxLayout;
  auto* remove =
      small(L10n::accountDelete, "account.delete", [this] { sheets_.show(Route::of(Route::Case::deleteAccount)); });
  // Set once at building. That is enough because `locked` is part of the shape, so locking or
  // unlocking builds the row again.
  remove->setEnabled(!shape.locked);
  deleteRow->addWidget(remove);
  deleteRow->addStretch(1);
  blocks->addLayout(deleteRow);
}

// Builds the card from the top down. A locked account gets its address, the sign-out button and
// the block for entering the key, and nothing below them.
QWidget* AccountTab::accountCard(const Shape& shape) {
  auto* card = new SettingsCard(look_, 0);
  card->setObjectName("account.card");
  auto [emailRow, line] = rowWidget(10);
  emailRow->setMinimumHeight(40);
  auto* label = titleLabel(look_, look_.words(L10n::accountEmail));
  label->setMinimumWidth(110);
  line->addWidget(label);
  email_ = new ElidedLabel;
  email_->setObjectName("account.email");
  email_->setFont(Typography::callout());
  email_->setColour(look_.colour(Palette::cardSecondaryText));
  line->addWidget(email_, 1);
  line->addWidget(small(L10n::accountSignOut, "account.signOut", [this] { model_->account().signOut(); }));
  card->addRow(emailRow);

  if (shape.locked) {
    card->addRow(accountTabRule(look_));
    auto* padding = new QWidget;
    auto* padded = new QVBoxLayout(padding);
    padded->setContentsMargins(0, 9, 0, 9);
    auto* block = new AccountTabNotice(look_.colour(Palette::disabledFill));
    block->setObjectName("account.locked.block");
    auto* column = columnOn(block, 12, {12, 12, 12, 12});
    column->addWidget(plainLabel(look_, look_.words(L10n::accountLockedSentence), Typography::callout(), Palette::label,
                                 nullptr, true));
    column->addWidget(small(L10n::accountLockedEnterKey, "account.locked.enterKey",
                            [this] { sheets_.show(Route::of(Route::Case::enterKey)); }),
                      0, Qt::AlignLeft);
    padded->addWidget(block);
    card->addRow(padding);
    // Leaving here means `recoveryWords_` stays null for a locked account, which is why
    // `updateTexts` checks it.
    return card;
  }

  card->addRow(accountTabRule(look_));
  auto* passwordRow = new QWidget;
  passwordRow->setMinimumHeight(40);
  auto* passwordLine = new QHBoxLayout(passwordRow);
  passwordLine->setContentsMargins(0, 0, 0, 0);
  passwordLine->addStretch(1);
  passwordLine->addWidget(small(L10n::accountChangePassword, "account.changePassword",
                                [this] { sheets_.show(Route::of(Route::Case::changePassword)); }));
  card->addRow(passwordRow);
  card->addRow(accountTabRule(look_));
  card->addRow(recoveryKeyRow(shape));

  if (shape.webRow) {
    card->addRow(accountTabRule(look_));
    auto [webRow, webLine] = rowWidget(10);
    webRow->setMinimumHeight(40);
    auto* webLabel = titleLabel(look_, look_.words(L10n::accountOnTheWeb));
    webLabel->setMinimumWidth(110);
    webLine->addWidget(webLabel);
    auto* host = new ElidedLabel;
    host->setFont(Typography::callout());
    host->setColour(look_.colour(Palette::cardSecondaryText));
    host->setText(webHost_.value_or(QString{}));
    webLine->addWidget(host, 1);
    auto* view = small(L10n::accountViewOnWeb, "account.viewOnWeb", [this] {
      model_->account().web().openWeb(std::nullopt, WebOpenSource::settings,
                                      [self = QPointer<AccountTab>(this)](WebOpenOutcome outcome) {
                                        if (!self) return;
                                        // This is part of the shape, so the refresh below adds the
                                        // notice when the page was not opened, and removes it
                                        // after a later attempt that succeeds.
                                        self->webUnreachable_ = outcome.saysNotOpened();
                                        self->refresh();
                                      });
    });
    view->setAccessibleName(look_.words(L10n::accountViewOnWebLabel));
    webLine->addWidget(view);
    card->addRow(webRow);
  }
  return card;
}

QWidget* AccountTab::recoveryKeyRow(const Shape& shape) {
  auto [block, column] = columnWidget(4, {0, 9, 0, 9});
  block->setMinimumHeight(40);
  auto [row, line] = rowWidget(10);
  row->setObjectName("account.recoveryKey.row");
  auto* label = titleLabel(look_, look_.words(L10n::accountRecoveryKey));
  label->setMinimumWidth(110);
  line->addWidget(label, 0, Qt::AlignTop);
  recoveryWords_ = secondaryLabel(look_, {}, nullptr, true);
  line->addWidget(recoveryWords_, 1, Qt::AlignTop);
  column->addWidget(row);
  // There are three states. While it is unknown whether a copy exists there are no buttons; known
  // to be absent gives only the button to make a key; known to exist gives both show and make.
  if (shape.hasCopy) {
    auto* buttons = innerRow(8);
    buttons->addStretch(1);
    if (*shape.hasCopy) {
      buttons->addWidget(small(L10n::accountRecoveryKeyShow, "account.recoveryKey.show", [this] {
        auto& account = model_->account();
        // The answer may come after the tab is gone, so the model and the router are reached
        // through `self` from here on.
        account.confirmLogin(LoginReason::showRecoveryKey, [self = QPointer<AccountTab>(this)](LoginAnswer answer) {
          auto owner = ownerCheckAfter(answer);
          // An empty `owner` means the check gave no leave to go on, and nothing opens.
          if (!self || !owner) return;
          auto& account = self->model_->account();
          // Read after the owner's answer, because the state may have changed while the question
          // was open. A waiting key that needs the password takes precedence: the proof then
          // settles that key instead of showing the stored one.
          const bool pending =
              account.recoveryKey().pendingRecoveryKey() && account.recoveryKey().pendingKeyNeedsProof();
          self->sheets_.show(Route::provePassword(
              pending ? AccountSheets::ProofPurpose::pending : AccountSheets::ProofPurpose::show, *owner));
        });
      }));
    }
    buttons->addWidget(small(L10n::accountRecoveryKeyMake, "account.recoveryKey.make",
                             [this] { sheets_.show(Route::of(Route::Case::makeKey)); }));
    column->addLayout(buttons);
  }
  return block;
}

// Each line is worded again only when what it says changed: a sync report sets the sync line alone.
void AccountTab::updateTexts() {
  const auto& account = model_->account();
  const auto& session = account.session();
  if (email_) {
    // Without a session the line is emptied, so an address from before does not linger.
    const auto email = session ? qText(session->email) : QString{};
    if (email_->text() != email) email_->setText(email);
  }
  if (recoveryWords_) {
    RecoveryFacts facts{account.recoveryKey().recoveryKeyMadeAt(),
                        session ? momentOf(session->recoveryKeyGivenAt) : std::nullopt,
                        account.recoveryKey().hasRecoveryKeyCopy()};
    // `recoveryShown_` holds nothing after a build and so differs from any facts, which gets the
    // new label its words on the first pass.
    if (facts != recoveryShown_ || recoveryWords_->text().isEmpty()) {
      recoveryShown_ = facts;
      recoveryWords_->setText(
          qText(AccountTabWords::recoveryKey(facts.madeAt, facts.givenAt, facts.hasCopy, look_.strings)));
    }
  }
  // After a build the remembered count is empty and differs from any number. Later, a report that
  // leaves the count at 3 does not touch the label.
  if (sharingWords_ && sharingShown_ != model_->sync().peopleSharingCount()) {
    sharingShown_ = model_->sync().peopleSharingCount();
    sharingWords_->setText(qText(AccountTabWords::sharingWith(*sharingShown_, look_.strings)));
  }
  // Unlike the labels above, the two cards are told on each pass, with no comparison made here.
  if (sync_) sync_->update(account.state().locked);
  if (devices_) devices_->update();
}

QPushButton* AccountTab::small(L10n::Key words, const char* identifier, std::function<void()> action) {
  return smallButton(look_, look_.words(words), identifier, *this, std::move(action));
}

QWidget* AccountTab::notice(const QString& words, const char* identifier) {
  auto* block = new AccountTabNotice(look_.colour(Palette::disabledFill));
  block->setObjectName(identifier);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(12, 12, 12, 12);
  column->addWidget(plainLabel(look_, words, Typography::callout(), Palette::label, nullptr, true));
  return block;
}

// Does what `refresh` leaves out while the tab is hidden: has the waiting key settled, the facts
// and devices loaded, and the recordings question asked if it is wanted.
void AccountTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (devices_) devices_->follow(true);
  cameIntoView();
  // Remembered before asking, so that the next refresh does not take the same wish for a new one.
  wanted_ = model_->sync().recordingsSheetWanted();
  if (wanted_) askRecordingsIfWanted();
}

void AccountTab::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The counterpart of the call in `showEvent`; a card built while the tab is hidden starts out
  // the same way.
  if (devices_) devices_->follow(false);
}

// Runs when the tab is shown and when the account changes under a visible tab. The waiting key is
// settled first, and the facts are asked for only in its callback, so that they describe the
// account as settling left it.
void AccountTab::cameIntoView() {
  auto& account = model_->account();
  account.recoveryKey().settlePendingRecoveryKey([self = QPointer<AccountTab>(this)] {
    if (!self) return;
    self->model_->account().recoveryKey().refreshRecoveryKeyFacts();
    // A failed load keeps the list shown before; with none the devices card stays away.
    self->model_->account().approval().loadDevices([](const std::optional<std::vector<AccountDevice>>&) {});
  });
}

// Acts only on the step from no waiting key to one; a key that keeps waiting opens nothing more.
// As a hidden tab does not get here, a key that arrived meanwhile and still waits counts as new on
// the next visible refresh.
void AccountTab::followPendingKey() {
  auto& account = model_->account();
  const bool pending = account.recoveryKey().pendingRecoveryKey().has_value();
  const bool appeared = pending && !hadPendingKey_;
  // Updated before a sheet is opened, so that a refresh caused by the new route does not see the
  // key appear a second time.
  hadPendingKey_ = pending;
  if (!appeared) return;
  if (!account.recoveryKey().pendingKeyNeedsProof()) {
    // A key that needs no password is shown directly, but not over a sheet that is already open.
    if (!sheets_.route()) sheets_.show(Route::of(Route::Case::recoveryKey));
    return;
  }
  askForPendingKeyProof(account, sheets_);
}

// Checks both conditions itself, because `showEvent` calls it without looking at the route; an
// open sheet is therefore never replaced by this question.
void AccountTab::askRecordingsIfWanted() {
  if (!sheets_.route() && model_->sync().recordingsSheetWanted()) sheets_.show(Route::of(Route::Case::recordingsSheet));
}

}  // namespace tallowmere::app::settings
