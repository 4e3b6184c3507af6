#include "app/Sharing/ShareAskSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The small round mark before each line of what a share holds; screen readers skip it.
class ShareAskDot final : public QWidget {
 public:
  ShareAskDot(Appearance appearance, int lineHeight) : colour_(qColour(Palette::label, appearance)) {
    setFixedSize(4, lineHeight);
    setAccessibleName({});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(0, height() / 2.0 - 2, 4, 4));
  }

 private:
  QColor colour_;
};

}  // namespace

ShareAskSheet::ShareAskSheet(const L10n::Strings& strings, Appearance appearance, Acts acts, QWidget* parent)
    : SharingSheet(sharingText(strings.words(L10n::shareAskTitle)), "share.ask", appearance, parent),
      acts_(std::move(acts)) {
  auto* holds = new QWidget;
  auto* column = new QVBoxLayout(holds);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(line(sharingText(strings.words(L10n::shareAskBody)), Typography::body(), Palette::label));
  for (const auto key : {L10n::shareAskHoldsTranscript, L10n::shareAskHoldsPictures, L10n::shareAskHoldsNever}) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* words = line(sharingText(strings.words(key)), Typography::body(), Palette::label);
    row->addWidget(new ShareAskDot(appearance, words->fontMetrics().height()), 0, Qt::AlignTop);
    row->addWidget(words, 1);
    column->addLayout(row);
  }
  frame().add(holds);
  addLine(sharingText(strings.words(L10n::shareAskEncrypted)), Typography::callout(), Palette::cardSecondaryText);
  addLine(sharingText(strings.words(L10n::shareAskPrivacy)), Typography::callout(), Palette::cardSecondaryText);

  notNow_ = button(sharingText(strings.words(L10n::shareAskNotNow)), "share.ask.notNow");
  continue_ = primaryButton(sharingText(strings.words(L10n::shareAskContinue)), "share.ask.continue");
  // Continue looks like the way on, but Return must not give the consent.
  continue_->setDefault(false);
  const auto notNow = [this] {
    if (acts_.decide) acts_.decide(false);
    if (acts_.close) acts_.close();
  };
  connect(notNow_, &QPushButton::clicked, this, notNow);
  connect(continue_, &QPushButton::clicked, this, [this] {
    if (acts_.close) acts_.close();
    if (acts_.decide) acts_.decide(true);
  });
  escape = notNow;
  addButtons({notNow_, continue_});
}

}  // namespace tallowmere::app
