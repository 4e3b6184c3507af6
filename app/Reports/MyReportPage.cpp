/*
 * Shows one report from the model as a scrolling column of sections and lets the person play the
 * recording, reply or withdraw. refresh() is the single way in: it rebuilds the sections when the
 * page, the number of pictures or the presence of a recording has changed, and otherwise only
 * updates the live controls. The section builders leave pointers to those controls in members, so
 * rebuild() has to run before refresh() touches them. Decoded thumbnails are kept in
 * ReportPagePictures, apart from the widgets, so a rebuild does not decode them again.
 */
#include "app/Reports/MyReportPage.hpp"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/Meeting/ThumbnailLoader.hpp"
#include "app/Reports/FieldTextMirror.hpp"
#include "app/Reports/ReportWords.hpp"
#include "app/UI/BusyBar.hpp"
#include "app/UI/CentredPicture.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Reports/MyReportsModel.hpp"

namespace tallowmere::app::reports {

namespace {

constexpr int pageThumbWidth = 92;
constexpr int pageThumbHeight = 62;

// Gives an empty string for blank text. Once a first character is found a last one exists too, so
// the second search cannot fail: for " hi " the positions are 1 and 2, and the length is 2.
std::string pageTrimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

QLabel* sectionHeading(const Look& look, L10n::Key key) {
  auto* label =
      plainLabel(look, look.words(key).toUpper(), Typography::weighted(Typography::subheadline(), QFont::DemiBold),
                 Palette::cardSecondaryText);
  label->setAccessibleDescription(QStringLiteral("heading"));
  return label;
}

RoundedBox* pageCard(const Look& look) {
  return new RoundedBox(look, {Palette::cardFill, Palette::separator, 1, false, 8});
}

QVBoxLayout* pageColumn(QWidget* widget, int spacing, int margin = 0) {
  auto* column = columnOn(widget, spacing, {margin, margin, margin, margin});
  return column;
}

// One thumbnail: the picture filling 92 × 62 points, clipped to rounded corners.
class PageThumbnail final : public QWidget {
 public:
  // Keeps its own QPixmap, which shares the pixel data, so the widget does not depend on the
  // pointer it was made from.
  PageThumbnail(const QPixmap& picture, QWidget* parent = nullptr) : QWidget(parent), picture_(picture) {
    setFixedSize(pageThumbWidth, pageThumbHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    // Expanding scales by the larger ratio so that no gap is left. A 200 × 100 picture becomes 124
    // × 62, and the clip cuts off the 32 extra points of width.
    painter.drawPixmap(
        centredScaledIn(picture_.deviceIndependentSize(), QSizeF(size()), Qt::KeepAspectRatioByExpanding), picture_,
        QRectF(picture_.rect()));
  }

 private:
  QPixmap picture_;
};

}  // namespace

// Decodes a picture at most once per id and answers from the cache after that, without looking at
// `bytes` again. Null means either not fetched yet or not usable. Missing bytes are not
// remembered, so a later call that brings them still decodes; a failed decode is remembered as a
// null pixmap and not tried again.
const QPixmap* ReportPagePictures::picture(const base::UUID& id, const base::Bytes* bytes) {
  if (auto found = pictures_.find(id); found != pictures_.end())
    return found->second.isNull() ? nullptr : &found->second;
  if (!bytes) return nullptr;
  // No copy is made here: `bytes` must stay alive until the reader is done, which is before this
  // method returns. The finished pixmap has its own pixels.
  auto data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const auto size = reader.size();
  QPixmap made;
  // The size is asked for before any pixels are decoded, so an oversized picture is turned away
  // early. The product is taken in 64 bits because 50000 × 50000 does not fit an int. An invalid
  // size or too many pixels leaves `made` null.
  if (size.isValid() && qint64(size.width()) * size.height() <= ThumbnailLoader::maximumPixels) {
    // The limit is in megabytes and static, so it applies to image readers across the whole
    // process.
    reader.setAllocationLimit(256);
    // Reads at twice the thumbnail's size, still covering it: a 4000 × 3000 picture within the
    // limit is scaled to 184 × 138, enough for 184 × 124.
    reader.setScaledSize(size.scaled(pageThumbWidth * 2, pageThumbHeight * 2, Qt::KeepAspectRatioByExpanding));
    const auto image = reader.read();
    if (!image.isNull()) made = QPixmap::fromImage(image);
  }
  // Counts attempts, so pictures that were refused or could not be read are included.
  ++decoded_;
  auto& kept = pictures_[id] = made;
  return kept.isNull() ? nullptr : &kept;
}

MyReportPage::MyReportPage(std::shared_ptr<MyReportsModel> model, MyReportsActions actions, const Look& look,
                           ReportPagePictures& pictures, MyReportsPlayer& player, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      actions_(std::move(actions)),
      look_(look),
      pictures_(pictures),
      player_(player) {
  setObjectName("myReports.page");
  auto* outer = pageColumn(this, 0);
  auto* scroll = verticalScroll();
  auto* content = new QWidget;
  content->setObjectName("myReports.pageContent");
  column_ = pageColumn(content, 18, 24);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  refresh();
}

MyReportPage::~MyReportPage() = default;

// Without a page it returns at once and leaves whatever is on screen. Typing a reply does not by
// itself meet the conditions for a rebuild, so the field keeps its focus and caret.
void MyReportPage::refresh() {
  const auto& page = model_->page();
  if (!page) return;
  // Only the number is compared: a picture that arrives triggers a rebuild, while new bytes under
  // an id already fetched do not.
  const auto pictures = model_->pictures().size();
  const bool recording = model_->recording().has_value();
  if (!shown_ || *shown_ != *page || shownPictures_ != pictures || shownRecording_ != recording) {
    // Playback stops only on a change to another report. When the same report gains a message or a
    // picture, the sound goes on and the new play button picks up its state below.
    if (shown_ && shown_->id != page->id) player_.stop();
    shown_ = *page;
    shownPictures_ = pictures;
    shownRecording_ = recording;
    rebuild(*page);
  }
  // The draft lives in the model, so the empty field made by a rebuild gets its text back here.
  fieldText_->show(model_->messageText());
  field_->setEnabled(!model_->sendingMessage());
  // A reply of nothing but spaces and line breaks cannot be sent. Trimming serves this check only
  // and does not alter the model's text.
  send_->setEnabled(!model_->sendingMessage() && !pageTrimmed(model_->messageText()).empty());
  showIf(messageFailed_, model_->messageFailed());
  // This label and the play button exist only for some reports, hence the null checks; the reply
  // controls are made in every rebuild.
  if (withdrawFailed_) showIf(withdrawFailed_, model_->withdrawFailed());
  if (play_) {
    // The button shows a bare square or triangle, so the accessible name has to say in words what
    // a press will do.
    play_->setText(player_.playing() ? QStringLiteral("\u25A0") : QStringLiteral("\u25B6"));
    play_->setAccessibleName(look_.words(player_.playing() ? L10n::myReportsStop : L10n::myReportsPlay));
  }
}

void MyReportPage::rebuild(const ReportDetail& detail) {
  // Deleting a layout item does not delete its widget, so both go. The stretch at the end has a
  // null widget, which delete accepts. Sections must be added as widgets: a nested layout here
  // would leave its child widgets behind.
  while (auto* item = column_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The old controls are gone now. These two are not made for every report, so they are cleared
  // first to keep refresh() off deleted widgets.
  play_ = nullptr;
  withdrawFailed_ = nullptr;
  column_->addWidget(headingSection(detail));
  column_->addWidget(statusBox(detail));
  column_->addWidget(sentSection(detail));
  column_->addWidget(conversation(detail));
  column_->addWidget(history(detail));
  if (detail.canWithdraw) column_->addWidget(withdrawSection());
  column_->addStretch();
}

QWidget* MyReportPage::headingSection(const ReportDetail& detail) {
  auto [section, column] = columnWidget(4);
  auto title = Typography::weighted(Typography::title2(), QFont::DemiBold);
  title.setFamily(QStringLiteral("serif"));
  auto* id = plainLabel(look_, qText(detail.supportID), title, Palette::label, "myReports.supportID");
  id->setAccessibleDescription(QStringLiteral("heading"));
  column->addWidget(id);
  column->addWidget(
      secondaryLabel(look_,
                     qText(L10n::myReportsSent(look_.strings, ReportTexts::longForm(look_.strings, detail.createdAt),
                                               detail.appVersion, std::to_string(detail.build))),
                     "myReports.sentLine", true));
  return section;
}

QWidget* MyReportPage::statusBox(const ReportDetail& detail) {
  auto* box = pageCard(look_);
  box->setObjectName("myReports.status");
  auto* column = pageColumn(box, 4, 14);
  column->addWidget(plainLabel(look_, qText(ReportStatusWords::words(look_.strings, detail.status, detail.fixed)),
                               Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label,
                               "myReports.statusWords", true));
  if (auto sentence = ReportStatusWords::sentence(look_.strings, detail.status, detail.fixed))
    column->addWidget(secondaryLabel(look_, qText(*sentence), "myReports.statusSentence", true));
  // From here on the report is fixed and the fix is present, which the dereference below relies
  // on.
  if (detail.status != ReportStatus::fixed || !detail.fixed) return box;
  auto [fix, fixColumn] = columnWidget(4);
  fix->setObjectName("myReports.fix");
  fixColumn->setContentsMargins(0, 4, 0, 0);
  const auto& fixed = *detail.fixed;
  if (fixed.notes && !fixed.notes->empty()) {
    fixColumn->addWidget(
        secondaryLabel(look_,
                       qText(look_.strings.fill(L10n::myReportsFixNotesFormat,
                                                {L10n::Argument::text("version", fixed.version.value_or("")),
                                                 L10n::Argument::text("build", std::to_string(fixed.build))})),
                       nullptr, true));
    fixColumn->addWidget(
        plainLabel(look_, qText(*fixed.notes), Typography::callout(), Palette::label, "myReports.fixNotes", true));
  }
  // There are three outcomes: no answer adds nothing, a fix already in the running version adds
  // one sentence, and otherwise the running version is shown with the two buttons.
  if (const auto here = model_->fixHere()) {
    if (here->have) {
      fixColumn->addWidget(plainLabel(look_, look_.words(L10n::myReportsHaveFix), Typography::callout(), Palette::label,
                                      "myReports.haveFix", true));
    } else {
      const auto [version, build] = model_->runningVersion();
      fixColumn->addWidget(plainLabel(
          look_,
          qText(look_.strings.fill(L10n::myReportsYouHaveFormat,
                                   {L10n::Argument::text("version", version), L10n::Argument::text("build", build)})),
          Typography::callout(), Palette::label, "myReports.youHave", true));
      auto* row = new QHBoxLayout;
      auto* whatsNew = new QPushButton(look_.words(L10n::myReportsWhatsNew));
      whatsNew->setObjectName("myReports.whatsNew");
      standardButton(whatsNew, look_);
      connect(whatsNew, &QPushButton::clicked, this, [this] {
        // The action may be left unset; calling an empty std::function would throw, so the click
        // then does nothing.
        if (actions_.whatsNew) actions_.whatsNew();
      });
      auto* update = new PrimaryButton(look_.words(L10n::myReportsUpdateNow), look_.appearance);
      update->setObjectName("myReports.updateNow");
      update->setAutoDefault(false);
      update->setDefault(false);
      connect(update, &QPushButton::clicked, this, [this] {
        if (actions_.updateNow) actions_.updateNow();
      });
      row->addWidget(whatsNew);
      row->addWidget(update);
      row->addStretch();
      fixColumn->addLayout(row);
    }
  }
  column->addWidget(fix);
  return box;
}

// Each part appears only if there is something for it: the text, the recording once the model
// holds it, and the pictures that could be decoded.
QWidget* MyReportPage::sentSection(const ReportDetail& detail) {
  auto [section, column] = columnWidget(12);
  column->addWidget(sectionHeading(look_, L10n::myReportsWhatYouSent));
  if (!detail.text.empty()) {
    auto* text = plainLabel(look_, qText(detail.text), Typography::title3(), Palette::label, "myReports.text", true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(text);
  }
  if (model_->recording()) {
    auto* card = pageCard(look_);
    card->setObjectName("myReports.recording");
    auto* row = rowOn(card, 12, {14, 14, 14, 14});
    // Made without a symbol or name; refresh() sets both right after the rebuild.
    play_ = new QPushButton;
    play_->setObjectName("myReports.play");
    play_->setFixedSize(28, 28);
    standardButton(play_, look_);
    // Added to the style sheet already on the button, so this must follow standardButton().
    // Without padding the symbol has the full 28 points.
    play_->setStyleSheet(play_->styleSheet() + "QPushButton { padding: 0; }");
    connect(play_, &QPushButton::clicked, this, [this] {
      // The bytes are looked up at the click, not captured, so a recording the model no longer has
      // is simply not played. The refresh then swaps the symbol.
      if (const auto& bytes = model_->recording()) player_.toggle(*bytes);
      refresh();
    });
    row->addWidget(play_);
    row->addWidget(titleLabel(look_, look_.words(L10n::myReportsSpoken)));
    row->addStretch();
    column->addWidget(card);
  }
  // The ids are gathered first so that the total counts pictures still on their way. With three
  // images and the second not fetched, the thumbnails are named as numbers 1 and 3 of 3, and the
  // numbers stay the same when it arrives.
  std::vector<base::UUID> images;
  for (const auto& attachment : detail.attachments)
    if (attachment.kind == ReportAttachmentKind::image) images.push_back(attachment.id);
  if (!images.empty()) {
    auto* row = innerRow(8);
    const auto& fetched = model_->pictures();
    for (std::size_t index = 0; index < images.size(); ++index) {
      const auto found = fetched.find(images[index]);
      // An image that is not fetched is passed as null, yet can still come from the cache. Null
      // back means no thumbnail for now.
      const auto* picture = pictures_.picture(images[index], found == fetched.end() ? nullptr : &found->second);
      if (!picture) continue;
      auto* thumbnail = new PageThumbnail(*picture);
      thumbnail->setObjectName("myReports.picture");
      thumbnail->setAccessibleName(qText(look_.strings.fill(
          L10n::myReportsPictureFormat, {L10n::Argument::text("number", std::to_string(index + 1)),
                                         L10n::Argument::text("total", std::to_string(images.size()))})));
      row->addWidget(thumbnail);
    }
    row->addStretch();
    column->addLayout(row);
  }
  return section;
}

QWidget* MyReportPage::message(const ReportMessage& message) {
  auto [widget, column] = columnWidget(4);
  widget->setObjectName("myReports.message");
  auto* header = innerRow(4);
  const bool mine = message.author == ReportAuthor::you;
  header->addWidget(plainLabel(look_, look_.words(mine ? L10n::myReportsYou : L10n::myReportsBuilders),
                               Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  header->addWidget(secondaryLabel(look_, qText(ReportTexts::shortForm(look_.strings, message.at))));
  header->addStretch();
  column->addLayout(header);
  // The person's own messages get a filled bubble with no border colour; replies get the card fill
  // with a separator border.
  auto* bubble = new RoundedBox(look_, {mine ? Palette::libraryWell : Palette::cardFill,
                                        mine ? std::nullopt : std::optional(Palette::separator), 1, false, 8});
  auto* inside = pageColumn(bubble, 0, 14);
  auto* body =
      plainLabel(look_, qText(message.body), Typography::title3(), Palette::label, "myReports.messageBody", true);
  inside->addWidget(body);
  column->addWidget(bubble);
  auto* copy = new QAction(look_.words(L10n::myReportsCopy), widget);
  copy->setObjectName("myReports.copy");
  // The text is captured by value, so copying needs neither the page nor the message. The action
  // belongs to the message widget and goes with it in a rebuild.
  connect(copy, &QAction::triggered, widget,
          [text = qText(message.body)] { QApplication::clipboard()->setText(text); });
  widget->addAction(copy);
  widget->setContextMenuPolicy(Qt::ActionsContextMenu);
  widget->setAccessibleName(look_.words(mine ? L10n::myReportsYou : L10n::myReportsBuilders) + ", " +
                            qText(message.body));
  return widget;
}

// Makes the controls that refresh() uses without a null check, so they must be created here
// whatever the report's state.
QWidget* MyReportPage::conversation(const ReportDetail& detail) {
  auto [section, column] = columnWidget(12);
  column->addWidget(sectionHeading(look_, L10n::myReportsConversation));
  if (detail.olderMessages) {
    // The request below is queued, so it runs from the event loop once this rebuild is over, and a
    // change it makes to the model cannot reach a half-built page. If the page is destroyed first,
    // the call is dropped.
    auto* spinner = busyBar(40, 6);
    spinner->setObjectName("myReports.olderMessages");
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    // Shown with the page: the older messages are asked for once per showing.
    QMetaObject::invokeMethod(
        this,
        [model = std::weak_ptr(model_)] {
          if (auto held = model.lock()) held->loadOlder();
        },
        Qt::QueuedConnection);
  }
  if (detail.messages.empty())
    column->addWidget(secondaryLabel(look_, look_.words(L10n::myReportsNoReply), "myReports.noReply"));
  for (const auto& each : detail.messages) column->addWidget(message(each));

  auto* row = innerRow(12);
  field_ = new QPlainTextEdit;
  field_->setObjectName("myReports.field");
  field_->setAccessibleName(look_.words(L10n::myReportsField));
  field_->setPlaceholderText(look_.words(L10n::myReportsField));
  field_->setFont(Typography::body());
  // Heights follow the font: with a line spacing of 20 the field is 72 to 172 high. The floor of
  // 56 matters only for a spacing of 14 or less, where three lines plus 12 would come to less.
  const int line = QFontMetrics(field_->font()).lineSpacing();
  field_->setMinimumHeight(std::max(56, line * 3 + 12));
  field_->setMaximumHeight(line * 8 + 12);
  // The mirror is a child of the field, so deleting the field in a rebuild removes it too, and
  // each new field needs a new one.
  fieldText_ = new FieldTextMirror(*field_, [this](const std::string& text) { model_->setMessageText(text); });
  row->addWidget(field_, 1);
  send_ = new PrimaryButton(look_.words(L10n::myReportsSend), look_.appearance);
  send_->setObjectName("myReports.send");
  // No key sends a reply: Return in the field is a new line.
  send_->setAutoDefault(false);
  send_->setDefault(false);
  // The connection holds the model weakly, so the button does not keep it alive; `held` keeps it
  // for the length of the call.
  connect(send_, &QPushButton::clicked, this, [model = std::weak_ptr(model_)] {
    if (auto held = model.lock()) held->sendMessage();
  });
  row->addWidget(send_, 0, Qt::AlignBottom);
  column->addLayout(row);
  if (detail.status == ReportStatus::closed)
    column->addWidget(secondaryLabel(look_, look_.words(L10n::myReportsReopens), "myReports.reopens"));
  // Always made; refresh() decides straight after the rebuild whether it is seen.
  messageFailed_ = plainLabel(look_, look_.words(L10n::myReportsUnreachable), Typography::callout(), Palette::label,
                              "myReports.messageFailed");
  column->addWidget(messageFailed_);
  return section;
}

QWidget* MyReportPage::history(const ReportDetail& detail) {
  auto [section, column] = columnWidget(4);
  section->setObjectName("myReports.history");
  column->addWidget(sectionHeading(look_, L10n::myReportsHistory));
  for (const auto& change : detail.history) {
    auto* row = innerRow(4);
    // Only a step to fixed is worded with the fix's details; the other steps are given none, even
    // when the report has since been fixed.
    const auto fix = change.status == ReportStatus::fixed ? detail.fixed : std::nullopt;
    row->addWidget(titleLabel(look_, qText(ReportStatusWords::words(look_.strings, change.status, fix)),
                              "myReports.historyWords"));
    row->addWidget(secondaryLabel(look_, qText(ReportTexts::shortForm(look_.strings, change.at))));
    row->addStretch();
    column->addLayout(row);
  }
  return section;
}

QWidget* MyReportPage::withdrawSection() {
  auto [section, column] = columnWidget(4);
  column->addWidget(settings::rule(look_));
  auto* row = innerRow(12);
  row->addWidget(titleLabel(look_, look_.words(L10n::myReportsMistake)));
  auto* withdraw = new QPushButton(look_.words(L10n::myReportsWithdraw));
  withdraw->setObjectName("myReports.withdraw");
  standardButton(withdraw, look_);
  connect(withdraw, &QPushButton::clicked, this, [this] { askToWithdraw(); });
  row->addWidget(withdraw);
  row->addStretch();
  column->addLayout(row);
  column->addWidget(secondaryLabel(look_, look_.words(L10n::myReportsWithdrawHint), nullptr, true));
  withdrawFailed_ = plainLabel(look_, look_.words(L10n::myReportsUnreachable), Typography::callout(), Palette::label,
                               "myReports.withdrawFailed");
  column->addWidget(withdrawFailed_);
  return section;
}

// Does nothing while a sheet is already open, or before a report is shown, since the heading needs
// its support ID.
void MyReportPage::askToWithdraw() {
  if (question_ || !shown_) return;
  // The sheet belongs to the window and can outlive this page, so its buttons use the sheet as
  // context and a weak model, not `this`.
  auto* sheet = new QDialog(window());
  sheet->setObjectName("myReports.withdrawSheet");
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setFixedWidth(380);
  auto* column = pageColumn(sheet, 12, 24);
  column->addWidget(plainLabel(look_,
                               qText(look_.strings.fill(L10n::myReportsWithdrawHeadingFormat,
                                                        {L10n::Argument::text("title", shown_->supportID)})),
                               Typography::weighted(Typography::title3(), QFont::DemiBold), Palette::label,
                               "myReports.withdrawHeading", true));
  column->addWidget(titleLabel(look_, look_.words(L10n::myReportsWithdrawSentence), nullptr, true));
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* cancel = new QPushButton(look_.words(L10n::myReportsCancel));
  cancel->setObjectName("myReports.withdrawCancel");
  standardButton(cancel, look_);
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
  auto* confirm = new QPushButton(look_.words(L10n::myReportsWithdrawButton));
  confirm->setObjectName("myReports.withdrawConfirm");
  settings::destructive(confirm, look_);
  // Return confirms. Cancel is not an auto-default button, so moving the focus to it does not make
  // it the default.
  confirm->setDefault(true);
  connect(confirm, &QPushButton::clicked, sheet, [sheet, model = std::weak_ptr(model_)] {
    // Closing comes first: accept() emits finished before it returns, so `question_` is already
    // null when the model starts to withdraw.
    sheet->accept();
    if (auto held = model.lock()) held->withdraw();
  });
  row->addWidget(cancel);
  row->addWidget(confirm);
  column->addLayout(row);
  // finished comes after confirming, cancelling or Escape alike, so the question can be asked
  // again. With this page as context, the handler is disconnected if the page goes first.
  connect(sheet, &QDialog::finished, this, [this] { question_ = nullptr; });
  question_ = sheet;
  // open() returns at once, so the answer arrives through the connections above, which have to be
  // in place by now.
  sheet->open();
}

}  // namespace tallowmere::app::reports
