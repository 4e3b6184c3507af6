/*
 * Shows the head of the open record as one column: title, facts with their links, details, sharing
 * lines, and the outcome of the last action. The constructor builds the fixed widgets once;
 * `refresh` then fills them from the model and shows or hides the optional ones. `setAppearance`
 * recolours them and writes the facts again, since their colours are part of the text. Presses on
 * links go to the model, except showing an exported file, which goes through the `reveal`
 * callback.
 */
#include "app/Record/RecordHeading.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Record/HeadingTexts.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/RecordTitleField.hpp"
#include "app/Record/SentLineView.hpp"
#include "app/Sharing/EveryMeetingHeadLines.hpp"
#include "app/Sharing/LibrarySharingViews.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

QLabel* plainLabel(const char* identifier, const QFont& font, QWidget* parent) {
  auto* label = plainTextLabel({}, font, parent, false);
  label->setObjectName(identifier);
  return label;
}

}  // namespace

RecordHeading::RecordHeading(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                             QWidget* parent)
    : QWidget(parent), library_(std::move(library)), strings_(strings), appearance_(appearance) {
  setObjectName("library.heading");
  auto* column = columnOn(this, 4, {20, 16, 24, 8});
  title_ = new RecordTitleField(library_, strings_, appearance, this);
  column->addWidget(title_);

  // The facts line keeps its natural size; its links follow it, each after a separator.
  auto* factsRow = innerRow(0, {4, 0, 0, 0});
  facts_ = new QLabel(this);
  facts_->setObjectName("library.meta");
  // Rich text lets `showFacts` colour single parts of the line, which is why the words put into it
  // have to be escaped there.
  facts_->setTextFormat(Qt::RichText);
  facts_->setFont(Typography::subheadline());
  const QString separator = qText(strings_.words(L10n::libraryHeadingSeparator));
  imagesSeparator_ = plainLabel("library.heading.images.separator", Typography::subheadline(), this);
  voicesSeparator_ = plainLabel("library.heading.voicesToName.separator", Typography::subheadline(), this);
  images_ = new LinkButton({}, Typography::subheadline(), appearance, this);
  images_->setObjectName("library.heading.images");
  connect(images_, &QPushButton::clicked, this, [this] { library_->media().showImages(); });
  voices_ = new LinkButton({}, Typography::subheadline(), appearance, this);
  voices_->setObjectName("library.heading.voicesToName");
  voices_->setAccessibleDescription(qText(strings_.words(L10n::countsHint)));
  connect(voices_, &QPushButton::clicked, this, [this] { library_->naming().openFirstUnnamed(); });
  factsRow->addWidget(facts_, 0, Qt::AlignBaseline);
  // Each separator belongs to the link after it, and `showFacts` shows or hides the two together.
  // With no images but voices to name, the line reads facts, separator, voices.
  for (QLabel* gap : {imagesSeparator_, voicesSeparator_}) gap->setText(separator);
  factsRow->addWidget(imagesSeparator_, 0, Qt::AlignBaseline);
  factsRow->addWidget(images_, 0, Qt::AlignBaseline);
  factsRow->addWidget(voicesSeparator_, 0, Qt::AlignBaseline);
  factsRow->addWidget(voices_, 0, Qt::AlignBaseline);
  // The stretch takes the spare width, so the facts and links stay together at the leading edge.
  factsRow->addStretch(1);
  column->addLayout(factsRow);

  details_ = plainLabel("library.heading.details", Typography::callout(), this);
  details_->setWordWrap(true);
  details_->setContentsMargins(4, 0, 0, 0);
  column->addWidget(details_);

  sentLine_ = new SentLineView(strings_, appearance, this);
  sentLine_->hide();
  column->addWidget(sentLine_);
  // An empty column that holds the place between the sent line and the message; `showSharing` puts
  // the record's head lines into it later.
  sharingColumn_ = new QVBoxLayout;
  sharingColumn_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(sharingColumn_);

  message_ = plainLabel("library.actionMessage", Typography::callout(), this);
  message_->setWordWrap(true);
  message_->setContentsMargins(4, 0, 0, 0);
  column->addWidget(message_);

  exported_ = new QWidget(this);
  auto* exportedRow = rowOn(exported_, 6, {4, 0, 0, 0});
  auto* done = plainLabel("library.exported", Typography::callout(), exported_);
  done->setText(qText(strings_.words(L10n::exportDone)));
  exportedShow_ =
      new LinkButton(qText(strings_.words(L10n::libraryShowInFinder)), Typography::callout(), appearance, exported_);
  exportedShow_->setObjectName("library.exported.show");
  connect(exportedShow_, &QPushButton::clicked, this, [this] {
    // The message is read at the moment of the press, so the address is that of the latest export.
    // If another message has replaced it, or no `reveal` is set, the press does nothing.
    const auto& message = library_->actionMessage.get();
    const auto* exported = message ? std::get_if<LibraryMessage::Exported>(&message->value) : nullptr;
    if (exported && reveal) reveal(exported->address);
  });
  exportedRow->addWidget(done, 0, Qt::AlignBaseline);
  exportedRow->addWidget(exportedShow_, 0, Qt::AlignBaseline);
  exportedRow->addStretch(1);
  column->addWidget(exported_);

  // Has to come after all the widgets above exist, because it reaches through their pointers. It
  // also writes the facts if a record is already open; the other texts wait for `refresh`.
  setAppearance(appearance);
}

// Labels take their colour from a copy of the heading's palette in which only the text colour is
// changed, while the title, links and sent line apply the appearance themselves.
void RecordHeading::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  QPalette secondary = palette();
  secondary.setColor(QPalette::WindowText, qColour(Palette::librarySecondaryText, appearance));
  for (QLabel* label : {facts_, imagesSeparator_, voicesSeparator_, details_}) label->setPalette(secondary);
  QPalette needsYou = palette();
  needsYou.setColor(QPalette::WindowText, qColour(Palette::libraryNeedsYou, appearance));
  message_->setPalette(needsYou);
  title_->setAppearance(appearance);
  for (LinkButton* link : {images_, voices_, exportedShow_}) link->setAppearance(appearance);
  sentLine_->setAppearance(appearance);
  // The facts carry colour names inside their HTML, which a palette does not override, so the text
  // must be built again.
  showFacts();
}

// With no record open this returns at once and leaves what was last shown as it is.
void RecordHeading::refresh() {
  const auto& open = library_->open();
  if (!open) return;
  title_->show(*open);
  showFacts();
  const QString details = qText(HeadingTexts::details(strings_, *open, library_->naming().openPeople.get(),
                                                      library_->sharing().receivedFromName(open->id)));
  if (details_->text() != details) details_->setText(details);
  showMessage();
  showSharing();
}

void RecordHeading::showSharing() {
  const auto& open = library_->open();
  const auto& line = library_->sharing().sentLine.get();
  // The model holds one sent line, which may belong to another record, so it is shown only when
  // its record is the open one.
  const bool showsLine = open && line && line->recordID == open->id;
  if (showsLine) {
    sentLine_->showLine(*line, library_->sharing().withdrawFailed.get() == line->shareID);
    // The callback stays stored in the sent line, so it holds the model weakly and does not
    // prolong its life; once the model is gone, a press does nothing. The share's id is copied in,
    // and each showing replaces the callback, so a press withdraws the share on screen.
    std::weak_ptr<LibraryModel> weak = library_;
    // The line goes with the share; a withdrawal that fails leaves it up, saying so.
    sentLine_->withdraw = [weak, share = line->shareID] {
      if (auto model = weak.lock()) model->sharing().withdrawShare(share, [](SharesDone) {});
    };
  }
  sentLine_->setVisible(showsLine);
  if (!open) return;
  // The lines' acts belong to one record: another record gets lines of its own.
  if (headLinesRecord_ != open->id) {
    // Deleting a widget also takes it out of its parent and layout, so the column never holds two
    // sets. Refreshing for records A, A, B builds lines twice, once for A and once for B.
    delete headLines_;
    headLines_ =
        new EveryMeetingHeadLines(strings_, appearance_, LibrarySharingViews::headLineActs(library_, open->id), this);
    sharingColumn_->addWidget(headLines_);
    headLinesRecord_ = open->id;
  }
  // The content is renewed on each refresh, even when the lines are kept; empty lines are hidden
  // so that they take no room in the column.
  headLines_->show(LibrarySharingViews::headLines(*library_, open->id));
  headLines_->setVisible(!headLines_->isEmpty());
}

// Builds the facts twice from the same parts, as coloured HTML for the eye and as plain words for
// screen readers, then updates the two links. A part added to one version must be added to the
// other.
void RecordHeading::showFacts() {
  const auto& open = library_->open();
  if (!open) return;
  const auto facts = HeadingTexts::facts(strings_, *open);
  const std::string separatorWords = strings_.words(L10n::libraryHeadingSeparator);
  // Escaping keeps the words from being read as markup: `A & <b>` goes in as `A &amp; &lt;b&gt;`
  // and appears as typed.
  auto coloured = [&](const PaletteColour& colour, const std::string& words) {
    return QString("<span style=\"color:%1\">%2</span>")
        .arg(qColour(colour, appearance_).name(), qText(words).toHtmlEscaped());
  };
  const QString separator = coloured(Palette::librarySecondaryText, separatorWords);
  // The lead in semibold, the rest in the secondary colour; a state that needs the person stands out.
  QString text = QString("<b>%1</b>").arg(coloured(Palette::librarySecondaryText, facts.lead));
  // The separator goes before each part, never after, so a lead on its own has none trailing. Lead
  // L, parts P and Q, state S and separator "|" give L|P|Q|S.
  for (const auto& part : facts.parts) text += separator + coloured(Palette::librarySecondaryText, part);
  if (facts.state)
    text += separator +
            coloured(facts.stateNeedsYou ? Palette::libraryNeedsYou : Palette::librarySecondaryText, *facts.state);
  // The comparison covers the markup too, so a change of colours alone is enough to set the text
  // again.
  if (facts_->text() != text) facts_->setText(text);
  // The spoken facts are the plain words.
  QString spoken = qText(facts.lead);
  for (const auto& part : facts.parts) spoken += qText(separatorWords + part);
  if (facts.state) spoken += qText(separatorWords + *facts.state);
  facts_->setAccessibleName(spoken);

  const auto images = HeadingTexts::images(strings_, *open);
  imagesSeparator_->setVisible(images.has_value());
  images_->setVisible(images.has_value());
  if (images) images_->setText(qText(*images));
  const auto voices = HeadingTexts::voicesToName(strings_, *open, library_->naming().namingCounts());
  voicesSeparator_->setVisible(voices.has_value());
  voices_->setVisible(voices.has_value());
  if (voices) voices_->setText(qText(*voices));
}

// The model holds one action message of one kind, so at most one of the failure label and the
// export row is visible. With no message, or one of another kind, both are hidden; the label keeps
// its old words while hidden.
void RecordHeading::showMessage() {
  const auto& message = library_->actionMessage.get();
  std::optional<L10n::Key> failure;
  if (message && std::holds_alternative<LibraryMessage::DeleteFailed>(message->value))
    failure = L10n::libraryDeleteFailed;
  if (message && std::holds_alternative<LibraryMessage::WriteFailed>(message->value)) failure = L10n::storeWriteFailed;
  message_->setVisible(failure.has_value());
  if (failure) message_->setText(qText(strings_.words(*failure)));
  exported_->setVisible(message && std::holds_alternative<LibraryMessage::Exported>(message->value));
}

}  // namespace tallowmere::app
