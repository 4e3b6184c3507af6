/*
 * Shows a measured amount and runs a removal, both through functions that answer later. Showing
 * the row starts a measurement; a removal's answer starts the confirmation timer and measures
 * again. The answers and the timer change bytes_, removed_ and removing_ and then call redraw,
 * which sets the widgets from those three. Answers touch widgets, so they must arrive on the main
 * thread.
 */
#include "app/Settings/DownloadedRecordingsRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/Settings/SettingsWords.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

DownloadedRecordingsRow::DownloadedRecordingsRow(const Look& look, SettingsActions actions, QWidget* parent)
    : QWidget(parent),
      look_(look),
      actions_(std::move(actions)),
      self_(std::make_shared<DownloadedRecordingsRow*>(this)) {
  auto* column = columnOn(this, 4, {0, 9, 0, 9});
  auto* line = innerRow(10);
  line->addWidget(titleLabel(look, look.words(L10n::downloadedRecordings)));
  line->addStretch();
  amount_ = secondaryLabel(look, {}, "settings.downloadedRecordings.value");
  line->addWidget(amount_);
  remove_ = new QPushButton(look.words(L10n::downloadedRecordingsRemove));
  remove_->setObjectName("settings.downloadedRecordings.remove");
  remove_->setAccessibleName(look.words(L10n::downloadedRecordingsRemove));
  smallBordered(remove_, look);
  connect(remove_, &QPushButton::clicked, this, [this] { remove(); });
  line->addWidget(remove_);
  column->addLayout(line);

  auto* sentence = innerRow(5);
  mark_ = new QLabel;
  mark_->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(12, 12));
  sentence->addWidget(mark_, 0, Qt::AlignTop);
  note_ = plainLabel(look, {}, Typography::footnote(), Palette::librarySecondaryText,
                     "settings.downloadedRecordings.sentence", true);
  sentence->addWidget(note_, 1);
  column->addLayout(sentence);
  setMinimumHeight(40);

  // One timeout ends one confirmation; start on a running timer begins the full wait again.
  confirmation_.setSingleShot(true);
  confirmation_.setInterval(confirmationMilliseconds);
  connect(&confirmation_, &QTimer::timeout, this, [this] {
    removed_.reset();
    redraw();
  });
  // Before the first measurement the amount is 0, so the button starts out disabled.
  redraw();
}

// An answer may still hold the shared cell, so the cell is emptied here and not just released.
DownloadedRecordingsRow::~DownloadedRecordingsRow() { *self_ = nullptr; }

void DownloadedRecordingsRow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  measure();
}

void DownloadedRecordingsRow::measure() {
  // Without this function the amount stays 0 and the button stays disabled.
  if (!actions_.downloadedBytes) return;
  actions_.downloadedBytes([weak = std::weak_ptr(self_)](std::int64_t bytes) {
    auto held = weak.lock();
    // The lock fails once the cell is freed; the pointer inside is null if the row went while
    // something still held the cell.
    if (!held || !*held) return;
    (*held)->bytes_ = bytes;
    (*held)->redraw();
  });
}

void DownloadedRecordingsRow::remove() {
  if (removing_ || !actions_.removeDownloaded) return;
  // Set before the request, so an answer given during the call can clear it for good.
  removing_ = true;
  redraw();
  actions_.removeDownloaded([weak = std::weak_ptr(self_)](std::int64_t freed) {
    auto held = weak.lock();
    if (!held || !*held) return;
    auto& row = **held;
    row.removing_ = false;
    // Another amount starts the 8 seconds again; the same amount leaves the running wait alone.
    if (row.removed_ != freed || !row.confirmation_.isActive()) row.confirmation_.start();
    // Stored after the comparison above, which needs the previous amount.
    row.removed_ = freed;
    row.redraw();
    // The freed amount need not be everything, so what is left is measured and not worked out by
    // subtraction.
    row.measure();
  });
}

void DownloadedRecordingsRow::redraw() {
  amount_->setText(qText(words::downloadedAmount(look_.strings, bytes_)));
  remove_->setEnabled(bytes_ > 0 && !removing_);
  mark_->setVisible(removed_.has_value());
  // Tests whether there was a removal, not how much it freed: 0 bytes still shows the
  // confirmation.
  note_->setText(removed_
                     ? qText(look_.strings.fill(
                           L10n::downloadedRecordingsRemovedFormat,
                           {L10n::Argument::text("size", DisplayFormats::bytes(*removed_, look_.strings.locale()))}))
                     : look_.words(L10n::downloadedRecordingsNote));
}

}  // namespace tallowmere::app::settings
