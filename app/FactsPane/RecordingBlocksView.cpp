/*
 * Builds the whole section once, in the constructor, and never changes it afterwards, so a new
 * summary, block or open state needs a new view. Control runs from the constructor to block() for
 * each block, and from there to placeLines() for each place item. Clicks leave through the
 * callbacks in acts_, which are tested before use, so an unset one makes its click do nothing. The
 * strings are held by reference and read after construction begins, so they must outlive the view.
 */
#include "app/FactsPane/RecordingBlocksView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FactsPane/FactViews.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/RecordingDownloadBar.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// Gathers the call operators of several lambdas into one object, so std::visit picks the lambda by
// the type the item holds. An item type that none of them takes fails to compile instead of being
// dropped at run time.
template <class... F>
struct BlockItemCases : F... {
  using F::operator()...;
};
template <class... F>
BlockItemCases(F...) -> BlockItemCases<F...>;

// Two colours serve the tones: anything other than primary gets the secondary text colour.
const PaletteColour& toneColour(RecordingBlocks::Tone tone) {
  return tone == RecordingBlocks::Tone::primary ? Palette::label : Palette::librarySecondaryText;
}

}  // namespace

RecordingBlocksView::RecordingBlocksView(const L10n::Strings& strings, Appearance appearance,
                                         const RecordingBlocks::Section& section, bool open, RecordingBlockActs acts,
                                         QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance), acts_(std::move(acts)) {
  setObjectName("library.factsPane.recording");
  auto* column = columnOn(this, 2, {0, 8, 0, 8});
  const QString title = QString::fromStdString(strings.words(L10n::factsHowRecorded));
  // The header: the whole row opens and closes the section.
  auto* header = new QPushButton(this);
  header->setObjectName("library.facts.howRecorded");
  header->setFlat(true);
  header->setCheckable(true);
  header->setChecked(open);
  header->setAccessibleName(title);
  header->setAccessibleDescription(qText(section.summary));
  header->setStyleSheet("QPushButton { border: none; text-align: left; padding: 0; background: transparent; }");
  auto* row = rowOn(header, 10);
  auto* chevron = factWords(open ? QStringLiteral("▾") : QStringLiteral("▸"), Palette::librarySecondaryText, appearance,
                            header, false);
  auto* heading = factWords(title, Palette::librarySecondaryText, appearance, header, false);
  heading->setFont(Typography::weighted(Typography::subheadline(), QFont::DemiBold));
  row->addWidget(chevron);
  row->addWidget(heading);
  row->addStretch(1);
  if (!open) {
    auto* summary = factWords(qText(section.summary), Palette::librarySecondaryText, appearance, header, false);
    summary->setObjectName("library.facts.howRecorded.summary");
    row->addWidget(summary);
  }
  // The words lie on top of the button, so they let the mouse through and a press anywhere on the
  // row reaches the button beneath.
  for (int i = 0; i < row->count(); ++i)
    if (auto* w = row->itemAt(i)->widget()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A push button works out its size from its own text and icon, not from a layout set on it, so
  // the height is taken from the row. This has to follow the last addWidget to count every part.
  header->setMinimumHeight(row->sizeHint().height());
  // A click flips only the button's own checked state. The chevron, summary and blocks stay as
  // built until the view is made again.
  connect(header, &QPushButton::clicked, this, [this] {
    if (acts_.toggle) acts_.toggle();
  });
  column->addWidget(header);
  // A closed section ends at its header, and its blocks are never built.
  if (!open) return;
  for (const auto& b : section.blocks) column->addWidget(block(b));
}

QWidget* RecordingBlocksView::block(const RecordingBlocks::Block& block) {
  auto* widget = new QWidget(this);
  if (!block.identifier.empty()) widget->setObjectName(QString::fromStdString(block.identifier));
  auto* column = columnOn(widget, 8);
  if (block.title) {
    auto* title = factWords(qText(*block.title), toneColour(block.titleTone), appearance_, widget);
    title->setFont(Typography::weighted(Typography::callout(), QFont::Medium));
    column->addWidget(title);
  }
  // Items keep their order in the block, with lines, places and removals free to mix.
  for (const auto& item : block.items)
    std::visit(BlockItemCases{
                   [&](const RecordingBlocks::Line& line) {
                     auto* words = factWords(qText(line.text), toneColour(line.tone), appearance_, widget);
                     if (!line.identifier.empty()) words->setObjectName(QString::fromStdString(line.identifier));
                     column->addWidget(words);
                   },
                   [&](const RecordingBlocks::Place& place) { column->addWidget(placeLines(place)); },
                   [&](const RecordingBlocks::Removal& removal) {
                     const bool screen = removal.video == RecordedVideo::screen;
                     auto* link = new LinkButton(
                         QString::fromStdString(strings_.words(screen ? L10n::screenRemove : L10n::cameraRemove)),
                         Typography::callout(), appearance_, widget);
                     link->setObjectName(screen ? "factsPane.screen.remove" : "factsPane.camera.remove");
                     link->setEnabled(removal.enabled);
                     // The video is copied into the handler, because the block is only borrowed
                     // and may be gone by the time of the click.
                     connect(link, &QPushButton::clicked, this, [this, video = removal.video] {
                       if (acts_.remove) acts_.remove(video);
                     });
                     column->addWidget(link, 0, Qt::AlignLeft);
                   },
               },
               item);
  return widget;
}

// Gives the state line, followed by a progress bar while downloading, or by one button at most.
QWidget* RecordingBlocksView::placeLines(const RecordingBlocks::Place& place) {
  auto [widget, column] = columnWidget(8, {}, this);
  const bool trouble = RecordingPlaceLine::isTrouble(place.place);
  auto* line = factWords(qText(RecordingPlaceLine::words(strings_, place.place)),
                         trouble ? Palette::errorText : Palette::librarySecondaryText, appearance_, widget);
  line->setObjectName("library.recording.state");
  column->addWidget(line);
  // A download in progress returns here, so the bar and a button are never shown together.
  if (const auto* downloading = std::get_if<RecordingPlace::Downloading>(&place.place.value)) {
    column->addWidget(new RecordingDownloadBar(RecordingPlaceLine::downloaded(downloading->done, downloading->of),
                                               appearance_, widget));
    return widget;
  }
  const auto act = RecordingPlaceLine::act(place.place);
  // An unset offers counts as a refusal: the state line then stands without a button.
  if (act == RecordingPlaceLine::Act::none || !acts_.offers || !acts_.offers(place.kind, act)) return widget;
  // The words and identifier start as those for playing, and each act changes what differs. Trying
  // again changes the words alone, so its button is still found as library.recording.download.
  L10n::Key words = L10n::recordingPlay;
  const char* identifier = "library.recording.download";
  if (act == RecordingPlaceLine::Act::removeDownloads) {
    words = L10n::recordingRemoveDownloads;
    identifier = "library.recording.removeDownloads";
  } else if (act == RecordingPlaceLine::Act::tryAgain) {
    words = L10n::recordingTryAgain;
  }
  auto* button = new QPushButton(QString::fromStdString(strings_.words(words)), widget);
  button->setObjectName(identifier);
  button->setFont(Typography::callout());
  connect(button, &QPushButton::clicked, this, [this, kind = place.kind, act] {
    if (acts_.place) acts_.place(kind, act);
  });
  column->addWidget(button, 0, Qt::AlignLeft);
  return widget;
}

}  // namespace tallowmere::app
