#include "app/Record/Transcript/TranscriptLinesView.hpp"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>

#include "app/Library/DragReading.hpp"
#include "app/Library/DropOutline.hpp"
#include "app/Library/LibraryWords.hpp"
#include "app/Record/Transcript/PinnedRun.hpp"
#include "app/Record/Transcript/PinnedSpeakerLabel.hpp"
#include "app/Record/Transcript/TranscriptLinesModel.hpp"
#include "app/Record/Transcript/TranscriptRowDelegate.hpp"
#include "app/Record/Transcript/TurnHits.hpp"
#include "app/Record/Transcript/TurnMenu.hpp"
#include "app/UI/CopyDrop.hpp"
#include "app/UI/PaintedRowList.hpp"
#include "app/UI/QtColour.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {

namespace {

// The playing line is placed a quarter of the way down the visible area.
constexpr double followAnchor = 0.25;
constexpr int topInset = 12;
constexpr int bottomInset = 5;

}  // namespace

TranscriptLinesView::TranscriptLinesView(std::shared_ptr<LibraryModel> library, std::shared_ptr<TurnHits> hits,
                                         const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QListView(parent), library_(std::move(library)), hits_(std::move(hits)), strings_(strings) {
  setObjectName("library.transcript");
  model_ = new TranscriptLinesModel(strings, this);
  model_->speakerWords = [this](const SpeakerLabel& label) { return library_->naming().speakerWords(label); };
  model_->playing = [this](std::int64_t index) { return state_.playing && state_.current == index; };
  delegate_ = new TranscriptRowDelegate(strings, appearance, state_, this);
  delegate_->speakerWords = model_->speakerWords;
  delegate_->draftLabel = [this](const std::vector<base::UUID>& voices) {
    return library_->namingField().draftLabel(voices);
  };
  delegate_->reduceMotion = [] { return platform::currentDesktopLook().reduceMotion; };
  connect(&delegate_->caretMotion(), &CaretMotion::moved, this, [this](std::int64_t index) { repaintRow(index); });
  delegate_->imageFile = [this](const base::UUID& id) { return library_->media().imageURL(id); };
  delegate_->imageMissing = [this](const base::UUID& id) { return imageMissing(id); };
  delegate_->chosenImage = [this] { return library_->media().selectedImage.get(); };
  connect(delegate_, &TranscriptRowDelegate::pictureArrived, this, [this] { viewport()->update(); });
  delegate_->scale = devicePixelRatioF();
  model_->imageMissing = delegate_->imageMissing;
  delegate_->setLines(&model_->lines());
  setModel(model_);
  setItemDelegate(delegate_);
  setUniformItemSizes(false);
  setLayoutMode(QListView::Batched);  // long transcripts lay out in steps, the first screen at once
  setBatchSize(200);
  makePaintedRowList(*this);
  setViewportMargins(0, topInset, 0, bottomInset);
  pinned_ = new PinnedSpeakerLabel(appearance, this);
  outline_ = new DropOutline(appearance, viewport());
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  pinned_->speakerWords = model_->speakerWords;
  setAppearance(appearance);
  connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { library_->lines().userScrolled(); });
  measureLater_ = new QTimer(this);
  measureLater_->setSingleShot(true);
  measureLater_->setInterval(300);
  connect(measureLater_, &QTimer::timeout, this, [this] { measureUnmeasured(); });
}

TranscriptLinesView::~TranscriptLinesView() {
  for (auto index : registered_) hits_->remove(index, owner_);
}

void TranscriptLinesView::setAppearance(Appearance appearance) {
  delegate_->setAppearance(appearance);
  pinned_->setAppearance(appearance);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, qColour(Palette::libraryCanvas, appearance));
  colours.setColor(QPalette::Window, qColour(Palette::libraryCanvas, appearance));
  setPalette(colours);
  viewport()->update();
}

TranscriptRowState TranscriptLinesView::readState() const {
  TranscriptRowState state;
  state.current = library_->lines().currentTurn();
  LibraryPlayer& player = library_->app().player();
  state.playing = player.isPlaying();
  state.hasPlayed = player.hasPlayedThisRecord();
  state.position = player.position();
  state.selected = library_->lines().selectedTurns.get();
  state.hovered = hovered_;
  state.hoveredLabel = state_.hoveredLabel;
  state.search = library_->records().searchText.get();
  return state;
}

bool TranscriptLinesView::refresh(const std::vector<DisplayLine>& lines, const std::string& title) {
  if (model_->update(lines, library_->lines().linesVersion.get(), title)) {
    delegate_->setLines(&model_->lines());
    // A new list: what was current or asked for before is not acted on again.
    state_ = readState();
    jumpSeen_ = library_->lines().jumpRequest.get();
    jumpRead_ = true;
    // Nothing of the former lines stays pinned, whatever work on them was still to come.
    library_->lines().setPinnedRun(std::nullopt);
    showPinned();
    draftVoice_ = library_->namingField().editingVoice.get();
    draftSeen_ = draftVoice_ ? library_->namingField().draft.get() : std::string();
    unmeasured_.clear();
    registerSoon_.ask();
    tellSelected();
    return true;
  }
  refreshDraft();
  refreshPlayback();
  return false;
}

// Assistive technology reads the list's name and description only: the description says how many
// turns are selected, and is empty while none is.
void TranscriptLinesView::tellSelected() {
  const auto count = static_cast<std::int64_t>(state_.selected.size());
  const QString words =
      count == 0
          ? QString()
          : QString::fromStdString(strings_.fill(L10n::turnsSelectedFormat, {L10n::Argument::count("count", count)}));
  if (accessibleDescription() != words) setAccessibleDescription(words);
}

bool TranscriptLinesView::refreshDraft() {
  const auto voice = library_->namingField().editingVoice.get();
  const std::string draft = voice ? library_->namingField().draft.get() : std::string();
  if (voice == draftVoice_ && draft == draftSeen_) return false;
  // The labels of the voice typed for now and of the one typed for before show another name.
  std::vector<int> rows = voice ? model_->runHeadsOf(*voice) : std::vector<int>{};
  if (draftVoice_ && draftVoice_ != voice) {
    const auto& before = model_->runHeadsOf(*draftVoice_);
    std::vector<int> both;
    std::set_union(rows.begin(), rows.end(), before.begin(), before.end(), std::back_inserter(both));
    rows = std::move(both);
  }
  draftVoice_ = voice;
  draftSeen_ = draft;
  if (rows.empty()) return false;
  // Only a name that wraps onto another line changes a height; the list is laid out again then.
  // Measuring means laying out a row's words, and a long meeting has hundreds of runs of one
  // voice: the rows in sight are measured at each keystroke, the others once the typing pauses.
  const auto [first, last] = rowsInSight();
  const auto sightBegins = std::lower_bound(rows.begin(), rows.end(), first);
  const auto sightEnds = std::upper_bound(sightBegins, rows.end(), last);
  const std::vector<int> inSight(sightBegins, sightEnds);
  std::vector<int> outOfSight(rows.begin(), sightBegins);
  outOfSight.insert(outOfSight.end(), sightEnds, rows.end());
  std::vector<int> unmeasured;
  std::set_union(unmeasured_.begin(), unmeasured_.end(), outOfSight.begin(), outOfSight.end(),
                 std::back_inserter(unmeasured));
  unmeasured_ = std::move(unmeasured);
  // Out of sight the label is drawn anew when it comes into view; only its height waits.
  delegate_->forgetLayouts(outOfSight);
  if (delegate_->forgetRows(inSight, true)) scheduleDelayedItemsLayout();
  for (int row : inSight) viewport()->update(visualRect(model_->index(row)));
  if (!unmeasured_.empty()) measureLater_->start();
  registerSoon_.ask();  // the labels' frames follow their new width
  return true;
}

std::pair<int, int> TranscriptLinesView::rowsInSight() const {
  const int count = model_->rowCount();
  if (count == 0) return {0, -1};
  const int middle = viewport()->width() / 2;
  const QModelIndex top = indexAt(QPoint(middle, 0));
  const QModelIndex bottom = indexAt(QPoint(middle, viewport()->height() - 1));
  return {top.isValid() ? top.row() : 0, bottom.isValid() ? bottom.row() : count - 1};
}

void TranscriptLinesView::measureUnmeasured() {
  const std::vector<int> rows = std::exchange(unmeasured_, {});
  if (delegate_->forgetRows(rows)) scheduleDelayedItemsLayout();
}

void TranscriptLinesView::refreshPlayback() {
  const TranscriptRowState before = state_;
  state_ = readState();
  if (state_.current != before.current && state_.current && library_->lines().following.get())
    scrollToLine(*state_.current);
  const auto jump = library_->lines().jumpRequest.get();
  if (jumpRead_ && jump != jumpSeen_ && jump) scrollToLine(jump->line);
  jumpSeen_ = jump;
  jumpRead_ = true;
  repaint(before);
  showPinned();
  tellSelected();
}

void TranscriptLinesView::repaint(const TranscriptRowState& before) {
  if (state_ == before) return;
  // Playing or stopping dims or lights every turn, as a new search marks other words in any of
  // them; anything else touches a few rows only.
  if (state_.playing != before.playing || state_.search != before.search) {
    viewport()->update();
    return;
  }
  if (state_.current != before.current) {
    repaintRow(before.current);
    repaintRow(state_.current);
  } else if (state_.position != before.position &&
             state_.mark(state_.current.value_or(-1)) != TranscriptRowState::Mark::none) {
    repaintRow(state_.current);
  }
  if (state_.hasPlayed != before.hasPlayed) repaintRow(state_.current);
  if (state_.hovered != before.hovered) {
    repaintRow(before.hovered);
    repaintRow(state_.hovered);
  }
  if (state_.selected != before.selected) {
    std::set<std::int64_t> changed;
    std::set_symmetric_difference(state_.selected.begin(), state_.selected.end(), before.selected.begin(),
                                  before.selected.end(), std::inserter(changed, changed.begin()));
    for (auto index : changed) repaintRow(index);
  }
}

QRect TranscriptLinesView::rowRect(std::int64_t index) const {
  const int row = model_->rowOf(index);
  return row < 0 ? QRect() : visualRect(model_->index(row));
}

void TranscriptLinesView::repaintRow(std::optional<std::int64_t> index) {
  if (!index) return;
  const QRect rect = rowRect(*index);
  if (rect.isValid()) viewport()->update(rect);
}

void TranscriptLinesView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QListView::scrollTo(index, hint);
  const auto& lines = model_->lines();
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines.size()) return;
  // A run's head shows its own name; any later row of the run, once at the top, has the run's
  // label pinned over it.
  const auto* turn = lines[static_cast<std::size_t>(index.row())].turn();
  if (turn && turn->opensRun) return;
  const int under = PinnedSpeakerLabel::labelHeight() - visualRect(index).top();
  if (under <= 0 || visualRect(index).top() < 0) return;
  verticalScrollBar()->setValue(verticalScrollBar()->value() - under);
}

void TranscriptLinesView::scrollToLine(std::int64_t index) {
  const int row = model_->rowOf(index);
  if (row < 0) return;
  const QRect rect = visualRect(model_->index(row));
  const double target = rect.top() + rect.height() * followAnchor - viewport()->height() * followAnchor;
  scrollingItself_ = true;
  verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(std::lround(target)));
  scrollingItself_ = false;
}

void TranscriptLinesView::resizeEvent(QResizeEvent* event) {
  if (delegate_->setWidth(viewport()->width())) scheduleDelayedItemsLayout();
  QListView::resizeEvent(event);
  registerSoon_.ask();
}

void TranscriptLinesView::wheelEvent(QWheelEvent* event) {
  // The person scrolling stops the transcript from following the playhead.
  library_->lines().userScrolled();
  QListView::wheelEvent(event);
}

void TranscriptLinesView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  registerSoon_.ask();
}

std::optional<LibraryDrops::Target> TranscriptLinesView::turnTarget(QPoint at) const {
  const QModelIndex index = indexAt(at);
  if (!index.isValid()) return std::nullopt;
  const auto& lines = model_->lines();
  if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines.size()) return std::nullopt;
  const auto& line = lines[static_cast<std::size_t>(index.row())];
  const auto* turn = line.turn();
  if (!turn) return std::nullopt;
  return LibraryDrops::Turn{line.index, turn->start};
}

bool TranscriptLinesView::dragAt(QDropEvent& event) {
  const auto target = turnTarget(event.position().toPoint());
  const auto kinds = DragReading::kinds(event.mimeData());
  const std::optional<std::int64_t> turn =
      target ? std::optional(std::get<LibraryDrops::Turn>(*target).index) : std::nullopt;
  // The model hears of the drag each time it reaches another turn, or leaves the turns.
  if (turn != dragTurn_ || !target) {
    dragTurn_ = turn;
    if (target)
      library_->media().drops->dragOver(kinds, *target);
    else
      library_->media().drops->dragEnded();
  }
  showOutline();
  return target && library_->media().drops->accepts(kinds, *target);
}

void TranscriptLinesView::showOutline() {
  const auto* turn = std::get_if<LibraryDrops::Turn>(&library_->media().drops->invitation.get());
  const QRect row = turn ? rowRect(turn->index) : QRect();
  if (!turn || !row.isValid()) return outline_->hide();
  const std::string time = ElapsedClock::panel(turn->time);
  outline_->showOver(row.adjusted(2, 1, -2, -1), QString::fromStdString(strings_.fill(
                                                     L10n::dropImageAtFormat, {L10n::Argument::text("time", time)})));
}

void TranscriptLinesView::dragEnterEvent(QDragEnterEvent* event) {
  dragTurn_.reset();
  // Taken on entering so that moves reach the turns; each move says whether it would land.
  dragAt(*event);
  event->acceptProposedAction();
}

void TranscriptLinesView::dragMoveEvent(QDragMoveEvent* event) { answerCopyDrop(*event, dragAt(*event)); }

void TranscriptLinesView::dragLeaveEvent(QDragLeaveEvent* event) {
  dragTurn_.reset();
  library_->media().drops->dragEnded();
  showOutline();
  event->accept();
}

void TranscriptLinesView::dropEvent(QDropEvent* event) {
  const auto target = turnTarget(event->position().toPoint());
  dragTurn_.reset();
  const bool accepted = target && library_->media().drops->accepts(DragReading::kinds(event->mimeData()), *target);
  const auto taken =
      accepted ? library_->media().drops->dropImages(DragReading::images(*event->mimeData()), *target) : 0;
  library_->media().drops->dragEnded();
  showOutline();
  answerCopyDrop(*event, taken > 0);
}

void TranscriptLinesView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  registerSoon_.ask();
}

void TranscriptLinesView::registerRows() {
  QWidget* top = window();
  const QPoint viewportAt = viewport()->mapTo(top, QPoint(0, 0));
  hits_->transcriptFrame = QRectF(viewportAt, viewport()->size());
  std::set<std::int64_t> shown;
  const auto& lines = model_->lines();
  const int first = indexAt(QPoint(1, 0)).row();
  for (int row = std::max(first, 0); row < static_cast<int>(lines.size()); ++row) {
    const QRect rect = visualRect(model_->index(row));
    if (!rect.isValid() || rect.top() > viewport()->height()) break;
    const DisplayLine& line = lines[static_cast<std::size_t>(row)];
    const auto* turn = line.turn();
    // Only turns and silences can be clicked: both move the playhead to their start.
    if (!turn && !std::holds_alternative<DisplayLine::Silence>(line.content)) continue;
    const double start = line.start();
    if (const auto label = turn ? delegate_->labelRect(row) : std::nullopt)
      hits_->labels[line.index] = label->translated(QPointF(rect.topLeft() + viewportAt));
    else
      hits_->removeLabel(line.index);
    hits_->rows[line.index] = TurnHits::Row{QRectF(rect.translated(viewportAt)),
                                            [library = library_, start] { library->lines().clickTurn(start); },
                                            turn ? std::optional(*turn) : std::nullopt, owner_};
    shown.insert(line.index);
  }
  for (auto index : registered_)
    if (!shown.contains(index)) hits_->remove(index, owner_);
  registered_ = std::move(shown);
  pin();
  hits_->segmentAt = [this, viewportAt](std::int64_t index, QPointF point) -> std::optional<DisplayLine::Segment> {
    const int row = model_->rowOf(index);
    const auto* layout = row < 0 ? nullptr : delegate_->turnLayout(row);
    if (!layout) return std::nullopt;
    const QRect rect = visualRect(model_->index(row));
    const QPointF inWords = point - QPointF(viewportAt) - QPointF(rect.topLeft()) - delegate_->wordsOrigin(row);
    const DisplayLine::Turn& turn = *model_->lines()[static_cast<std::size_t>(row)].turn();
    // The segments' texts follow one another in the turn's text, one space apart.
    int offset = layout->offsetAt(inWords) - layout->wordsOffset();
    for (const auto& segment : turn.segments) {
      const int length = static_cast<int>(QString::fromStdString(segment.text).size()) + 1;
      if (offset < length) return segment;
      offset -= length;
    }
    return turn.segments.empty() ? std::nullopt : std::optional(turn.segments.back());
  };
  emit rowsRegistered();
}

void TranscriptLinesView::pin() {
  hits_->pinnedHeight = PinnedSpeakerLabel::labelHeight();
  library_->lines().setPinnedRun(pinnedRun(*hits_, model_->lines()));
  showPinned();
}

void TranscriptLinesView::showPinned() {
  const auto& run = library_->lines().pinnedRun.get();
  const auto& lines = model_->lines();
  // A pinned run of other lines than these is not shown.
  const bool ours = run && run->index >= 0 && run->index < static_cast<std::int64_t>(lines.size()) &&
                    lines[static_cast<std::size_t>(run->index)].turn() &&
                    *lines[static_cast<std::size_t>(run->index)].turn() == run->turn;
  const auto shown = ours ? run : std::nullopt;
  // While playing, the label is dimmed unless the playing turn belongs to its run.
  std::optional<std::int64_t> playingRun;
  if (state_.current)
    for (auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(*state_.current, 0, std::int64_t(lines.size())));
         at-- > 0;)
      if (lines[at].turn() && lines[at].turn()->opensRun) {
        playingRun = lines[at].index;
        break;
      }
  pinned_->showRun(shown, delegate_->wordsLeft(), state_.playing && shown && playingRun != shown->index);
  if (!shown) {
    hits_->pinnedLabelFrame.reset();
    return;
  }
  const QRect area = viewport()->geometry();
  pinned_->setGeometry(area.left(), area.top() + static_cast<int>(std::lround(shown->push)), area.width(),
                       PinnedSpeakerLabel::labelHeight());
  pinned_->raise();
  if (abovePinned_) abovePinned_->raise();
  hits_->pinnedLabelFrame = QRectF(pinned_->geometry().translated(mapTo(window(), QPoint(0, 0))));
}

void TranscriptLinesView::mousePressEvent(QMouseEvent* event) {
  pressedAt_ = event->position();
  if (event->button() != Qt::LeftButton) QListView::mousePressEvent(event);
}

void TranscriptLinesView::mouseReleaseEvent(QMouseEvent* event) {
  const auto pressed = std::exchange(pressedAt_, std::nullopt);
  if (event->button() != Qt::LeftButton || !pressed) return QListView::mouseReleaseEvent(event);
  if (QLineF(*pressed, event->position()).length() >= clickSlop) return;
  // A click on an image's row chooses it and moves the playhead to it; the second click of a
  // double click shows it full size, unless its file is missing.
  if (const auto* image = imageAt(event->position().toPoint())) {
    const base::UUID id = image->id;
    library_->media().clickImage(id);
    if (std::exchange(imageDoubleClicked_, false) && !imageMissing(id) && library_->media().presentImage)
      library_->media().presentImage(id);
    viewport()->update();
    return;
  }
  registerRows();  // the registry answers for the rows as they lie now
  const QPointF inWindow = viewport()->mapTo(window(), event->position().toPoint());
  if (hits_->onPinnedLabel(inWindow)) {
    if (const auto& run = library_->lines().pinnedRun.get()) beginNaming(run->turn, true);
    return;
  }
  if (const auto label = hits_->labelAt(inWindow)) {
    const int row = model_->rowOf(*label);
    if (const auto* turn = row < 0 ? nullptr : model_->lines()[static_cast<std::size_t>(row)].turn())
      beginNaming(*turn, false);
    return;
  }
  const auto index = hits_->turnIndex(inWindow);
  if (!index) return;
  // Only a plain click plays from the turn; Ctrl toggles it in the selection, Shift extends the selection
  // from its anchor (or starts one), and any other set of keys leaves the turns alone.
  const auto keys = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (keys == Qt::NoModifier) {
    if (const auto click = hits_->turn(inWindow)) click();
    library_->lines().selectTurn(*index, false, false);
  } else if (keys == Qt::ControlModifier) {
    library_->lines().selectTurn(*index, false, true);
  } else if (keys == Qt::ShiftModifier) {
    library_->lines().selectTurn(*index, library_->lines().selectionAnchor.get().has_value(), false);
  }
}

void TranscriptLinesView::beginNaming(const DisplayLine::Turn& turn, bool inPinned) {
  // The person's own voice is never named here.
  if (turn.voiceIDs.empty() || std::holds_alternative<SpeakerLabel::User>(turn.speaker.value)) return;
  std::vector<std::int64_t> segments;
  for (const auto& segment : turn.segments) segments.push_back(segment.index);
  library_->lines().setEditingInPinned(inPinned);
  library_->namingField().beginNaming(turn.voiceIDs.front(), segments, false, false);
}

void TranscriptLinesView::mouseDoubleClickEvent(QMouseEvent* event) {
  imageDoubleClicked_ = event->button() == Qt::LeftButton && imageAt(event->position().toPoint());
  mousePressEvent(event);
}

bool TranscriptLinesView::imageMissing(const base::UUID& id) const {
  const auto& open = library_->open();
  return open && open->missingImages.contains(id);
}

void TranscriptLinesView::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex under = indexAt(event->position().toPoint());
  setHovered(under.isValid() ? std::optional(model_->lines()[static_cast<std::size_t>(under.row())].index)
                             : std::nullopt);
  // The speaker label under the pointer takes its hover look.
  std::optional<std::int64_t> label;
  if (under.isValid())
    if (const auto rect = delegate_->labelRect(under.row());
        rect && rect->translated(visualRect(under).topLeft()).contains(event->position()))
      label = model_->lines()[static_cast<std::size_t>(under.row())].index;
  if (label != state_.hoveredLabel) {
    const TranscriptRowState before = state_;
    state_.hoveredLabel = label;
    repaintRow(before.hoveredLabel);
    repaintRow(label);
  }
}

const RecordingDetails::Image* TranscriptLinesView::imageAt(QPoint point) const {
  const QModelIndex under = indexAt(point);
  if (!under.isValid()) return nullptr;
  return std::get_if<RecordingDetails::Image>(&model_->lines()[static_cast<std::size_t>(under.row())].content);
}

void TranscriptLinesView::contextMenuEvent(QContextMenuEvent* event) {
  // An image's row offers to open the image, read names from it, or remove it (after a question);
  // an image whose file is missing can only be removed.
  if (const auto* image = imageAt(viewport()->mapFromGlobal(event->globalPos()))) {
    QMenu menu;
    menu.setObjectName("library.transcriptImage.menu");
    if (!imageMissing(image->id)) {
      menu.addAction(QString::fromStdString(strings_.words(L10n::imagesOpen)), [library = library_, id = image->id] {
        if (library->media().presentImage) library->media().presentImage(id);
      });
      menu.addAction(QString::fromStdString(strings_.words(L10n::imagesReadNames)),
                     [library = library_, id = image->id] { library->media().readNames(id); })
          ->setEnabled(library_->media().acceptsScreenshot());
      menu.addSeparator();
    }
    menu.addAction(QString::fromStdString(strings_.words(L10n::imagesRemove)), [library = library_, id = image->id] {
      if (library->media().askToRemoveImage) library->media().askToRemoveImage(id);
    });
    menu.exec(event->globalPos());
    return;
  }
  registerRows();
  const QPointF inWindow = viewport()->mapTo(window(), viewport()->mapFromGlobal(event->globalPos()));
  // The menu acts on the turn and the segment under the pointer.
  const auto target = hits_->menuTarget(inWindow);
  if (!target) return;
  auto menu = TurnMenu::make(library_, strings_, target->index, target->turn, target->segment);
  menu->exec(event->globalPos());
}

void TranscriptLinesView::leaveEvent(QEvent* event) {
  setHovered(std::nullopt);
  if (state_.hoveredLabel) {
    const auto was = state_.hoveredLabel;
    state_.hoveredLabel.reset();
    repaintRow(was);
  }
  QListView::leaveEvent(event);
}

void TranscriptLinesView::setHovered(std::optional<std::int64_t> index) {
  if (hovered_ == index) return;
  hovered_ = index;
  const TranscriptRowState before = state_;
  state_.hovered = index;
  repaint(before);
}

std::vector<TranscriptLinesView::LabelInSight> TranscriptLinesView::labelsInSight() const {
  using A = L10n::Argument;
  std::vector<LabelInSight> labels;
  const auto& lines = model_->lines();
  const QRect sight = viewport()->rect();
  for (QModelIndex at = indexAt(QPoint(0, 0)); at.isValid(); at = model_->index(at.row() + 1, 0)) {
    const QRect row = visualRect(at);
    if (row.top() > sight.bottom()) break;
    const DisplayLine& line = lines[static_cast<std::size_t>(at.row())];
    const auto* turn = line.turn();
    const auto rect = delegate_->labelRect(at.row());
    if (!turn || !turn->opensRun || !rect) continue;
    const auto shown = library_->namingField().draftLabel(turn->voiceIDs).value_or(turn->speaker);
    const std::string words = library_->naming().speakerWords(shown);
    LabelInSight label;
    label.index = line.index;
    AccessiblePart& part = label.part;
    part.name = QString::fromStdString(strings_.words(L10n::speakerSpoken));
    part.rect = rect->translated(row.topLeft()).toAlignedRect();
    // The person's own name is words only: nothing to name or set aside.
    if (std::holds_alternative<SpeakerLabel::User>(turn->speaker.value)) {
      part.value = QString::fromStdString(words);
      labels.push_back(std::move(label));
      continue;
    }
    part.role = QAccessible::Button;
    part.value = QString::fromStdString(LibraryWords::spokenSpeaker(strings_, words, turn->state));
    part.description = QString::fromStdString(
        strings_.words(turn->state.isConfirmed()                                        ? L10n::speakerHint
                       : std::holds_alternative<VoiceState::Unnamed>(turn->state.value) ? L10n::chipHintName
                                                                                        : L10n::chipHintKeep));
    auto* view = const_cast<TranscriptLinesView*>(this);
    const DisplayLine::Turn opened = *turn;
    part.actions.push_back(
        {QAccessibleActionInterface::pressAction(), [view, opened] { view->beginNaming(opened, false); }});
    if (!turn->voiceIDs.empty()) {
      const bool aside = std::holds_alternative<SpeakerLabel::NotParticipant>(turn->speaker.value);
      const base::UUID voice = turn->voiceIDs.front();
      auto library = library_;
      part.actions.push_back(
          {QString::fromStdString(strings_.words(aside ? L10n::thisIsAParticipant : L10n::notParticipant)),
           [library, voice, aside] {
             if (aside)
               library->naming().setParticipant(voice);
             else
               library->naming().setNotParticipant(voice, false);
           }});
      if (const auto* named = std::get_if<SpeakerLabel::Named>(&shown.value); named && turn->state.isConfirmed())
        label.tooltip = QString::fromStdString(strings_.fill(
            L10n::speakerTooltipFormat,
            {A::text("name", named->name),
             A::text("turns", library_->naming().speakerWords(
                                  SpeakerLabel{SpeakerLabel::Unnamed{library_->naming().number(voice)}}))}));
    }
    labels.push_back(std::move(label));
  }
  return labels;
}

std::vector<AccessiblePart> TranscriptLinesView::imagesInSight() const {
  std::vector<AccessiblePart> images;
  const auto& lines = model_->lines();
  const QRect sight = viewport()->rect();
  auto library = library_;
  const auto words = [this](L10n::Key key) { return QString::fromStdString(strings_.words(key)); };
  for (QModelIndex at = indexAt(QPoint(0, 0)); at.isValid(); at = model_->index(at.row() + 1, 0)) {
    const QRect row = visualRect(at);
    if (row.top() > sight.bottom()) break;
    const auto* image = std::get_if<RecordingDetails::Image>(&lines[static_cast<std::size_t>(at.row())].content);
    const auto picture = delegate_->pictureRect(at.row());
    if (!image || !picture) continue;
    const base::UUID id = image->id;
    AccessiblePart part;
    part.role = QAccessible::Graphic;
    part.name = model_->data(at, Qt::AccessibleTextRole).toString();
    part.rect = picture->translated(row.topLeft()).toAlignedRect();
    part.selected = library_->media().selectedImage.get() == id;
    // As a click does: the image is chosen and the playhead moves to it.
    part.actions.push_back(
        {QAccessibleActionInterface::pressAction(), [library, id] { library->media().clickImage(id); }});
    if (!imageMissing(id)) {
      part.actions.push_back({words(L10n::imagesOpen), [library, id] {
                                if (library->media().presentImage) library->media().presentImage(id);
                              }});
      part.actions.push_back({words(L10n::imagesReadNames), [library, id] { library->media().readNames(id); }});
    }
    part.actions.push_back({words(L10n::imagesRemove), [library, id] {
                              if (library->media().askToRemoveImage) library->media().askToRemoveImage(id);
                            }});
    images.push_back(std::move(part));
  }
  return images;
}

bool TranscriptLinesView::viewportEvent(QEvent* event) {
  // A confirmed name's label tells whose voice it is when the pointer rests on it.
  if (event->type() == QEvent::ToolTip) {
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    for (const auto& label : labelsInSight())
      if (label.part.rect.contains(at)) {
        if (label.tooltip.isEmpty()) break;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), label.tooltip.toHtmlEscaped(), viewport());
        return true;
      }
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QListView::viewportEvent(event);
}

}  // namespace tallowmere::app
