/*
 * Turns one share fact into a sentence and a small widget around it. The sentence is chosen by the
 * kind of fact; the constructor stacks an optional name row, the sentence with its buttons and,
 * for a waiting link only, a hidden failure line. The share ID kept for such a link later decides
 * whether a reported failure belongs to this row.
 */
#include "app/Sharing/ShareFactRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/FactsPane/FactViews.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Sharing/SharingLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/SharingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using L10n::Argument;

// With no timestamp the argument is an empty text, so the sentence is filled all the same.
Argument shareFactMoment(const ShareDates& dates, const std::optional<marlowgate::Timestamp>& at) {
  return Argument::text("time", dates.moment(at).toStdString());
}

// Every kind of fact must have a `name` string, or this does not compile. The result refers into
// the fact and must not outlive it.
const std::string& shareFactName(const ShareFact& fact) {
  return std::visit([](const auto& value) -> const std::string& { return value.name; }, fact.value);
}

}  // namespace

std::string ShareFactRow::state(const L10n::Strings& strings, const ShareDates& dates, const ShareFact& fact) {
  if (const auto* link = std::get_if<ShareFact::LinkWaiting>(&fact.value)) {
    // Tested before the channel: a link still waiting to be sent gets this sentence, without a
    // time, even if a channel is set.
    if (link->waitingToSend) return strings.words(L10n::factsSharedWaitingToSend);
    // With no channel known, the row can only say that the link was made. A link with `sentAt` at
    // 15:05 on 17 December and no channel reads as made at "17 Dec, 15:05" in a day-first, 24-hour
    // locale; with a channel it reads as sent that way.
    if (!link->via) return strings.fill(L10n::factsSharedLinkMadeFormat, {shareFactMoment(dates, link->sentAt)});
    return strings.fill(
        L10n::factsSharedLinkSentFormat,
        {shareFactMoment(dates, link->sentAt), Argument::text("channel", L10n::shareVia(strings, *link->via))});
  }
  if (const auto* opened = std::get_if<ShareFact::Opened>(&fact.value))
    return strings.fill(L10n::factsSharedOpenedFormat, {shareFactMoment(dates, opened->at)});
  if (const auto* ongoing = std::get_if<ShareFact::Ongoing>(&fact.value))
    return strings.fill(L10n::factsSharedOngoingFormat, {shareFactMoment(dates, ongoing->at)});
  // The kinds above have returned, so this must be Received; std::get throws for any other, and a
  // new kind needs its own branch before this line.
  const auto& received = std::get<ShareFact::Received>(fact.value);
  return strings.fill(received.how == RecordingDetails::Received::How::ongoing ? L10n::factsFromOngoingFormat
                                                                               : L10n::factsFromLinkFormat,
                      {shareFactMoment(dates, received.at)});
}

ShareFactRow::ShareFactRow(const ShareFact& fact, std::optional<std::string> stopWith, const L10n::Strings& strings,
                           const ShareDates& dates, Appearance appearance, Acts acts, QWidget* parent)
    : QWidget(parent), acts_(std::move(acts)) {
  setObjectName("library.factsPane.share");
  auto* column = columnOn(this, 2);
  const bool received = std::holds_alternative<ShareFact::Received>(fact.value);
  // A share whose person the library does not know (none named, deleted, or not yet read into
  // the library) has no name to show: "Shared with" over nothing reads as a fault, so the row
  // says only what happened.
  const auto name = QString::fromStdString(shareFactName(fact)).trimmed();
  // The name is trimmed first, so one made only of spaces counts as no name.
  if (!name.isEmpty())
    column->addWidget(
        new FactRow(QString::fromStdString(strings.words(received ? L10n::factsFrom : L10n::factsSharedWith)), name,
                    Palette::label, appearance));
  auto* row = innerRow(10);
  state_ = sharingLine(QString::fromStdString(state(strings, dates, fact)), Typography::callout(),
                       Palette::librarySecondaryText, appearance, "library.factsPane.share.state");
  row->addWidget(state_, 1);
  // Both the name and the act are needed for the button. The handler calls the act without a check
  // because it was checked here and the row does not replace it later.
  if (stopWith && acts_.stop) {
    stop_ = new LinkButton(
        QString::fromStdString(strings.fill(L10n::factsStopSharingWithFormat, {Argument::text("name", *stopWith)})),
        Typography::callout(), appearance);
    stop_->setObjectName("library.factsPane.share.stop");
    connect(stop_, &QPushButton::clicked, this, [this] { acts_.stop(); });
    row->addWidget(stop_, 0, Qt::AlignTop);
  }
  if (const auto* link = std::get_if<ShareFact::LinkWaiting>(&fact.value)) {
    withdraw_ =
        new LinkButton(QString::fromStdString(strings.words(L10n::shareWithdraw)), Typography::callout(), appearance);
    withdraw_->setObjectName("library.factsPane.share.withdraw");
    // The ID is copied because `link` points into the caller's fact, which may be gone by the time
    // of the click.
    connect(withdraw_, &QPushButton::clicked, this, [this, id = link->shareID] {
      if (acts_.withdraw) acts_.withdraw(id);
    });
    row->addWidget(withdraw_, 0, Qt::AlignTop);
  }
  column->addLayout(row);
  // A second test of the same kind, made after the row is in the column, so that the failure line
  // falls below the sentence and its button.
  if (const auto* link = std::get_if<ShareFact::LinkWaiting>(&fact.value)) {
    link_ = link->shareID;
    failed_ = sharingLine(QString::fromStdString(strings.words(L10n::shareWithdrawFailed)), Typography::callout(),
                          Palette::errorText, appearance, "library.factsPane.share.withdrawFailed");
    failed_->hide();
    column->addWidget(failed_);
  }
}

void ShareFactRow::showWithdrawFailed(const std::optional<base::UUID>& failedShare) {
  // Passing no share, or another row's share, hides the line again. The test of `link_` comes
  // first because two empty optionals compare equal.
  if (failed_) failed_->setVisible(link_ && failedShare == link_);
}

}  // namespace tallowmere::app
