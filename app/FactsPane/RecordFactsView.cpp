/*
 * Builds the scrolling column of facts about the open record and keeps it in step with the library
 * model. Everything goes through refresh(): each build step reads the model into a plain value,
 * compares it with the one kept in shown_, and replaces its widgets only when they differ.
 * Selection, drafts and the naming field's place change more often, so showRows() and showField()
 * apply them to the existing rows on every refresh. Clicks, keys and the field's callbacks go the
 * other way: they call the model or the acts handed in, and the result shows at the next
 * refresh(). One naming field serves every row, so it must be taken out of a row or pane before
 * that widget is deleted.
 */
#include "app/FactsPane/RecordFactsView.hpp"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

#include "app/FactsPane/FactViews.hpp"
#include "app/FactsPane/RecordFactsShown.hpp"
#include "app/FactsPane/RecordingBlocksView.hpp"
#include "app/FactsPane/SpeakerPane.hpp"
#include "app/FactsPane/SpeakerRow.hpp"
#include "app/FactsPane/VoiceLineRow.hpp"
#include "app/Library/LibraryWords.hpp"
#include "app/Record/CopyLineView.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Sharing/EveryMeetingOfferRows.hpp"
#include "app/Sharing/LibrarySharingViews.hpp"
#include "app/Sharing/ShareFactRow.hpp"
#include "app/Sharing/StopSharingSheet.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/KeptBackLine.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/RecordFacts.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/Initials.hpp"
#include "core/People/LibraryPeople.hpp"
#include "core/People/RecordPeopleRemover.hpp"

namespace tallowmere::app {

using namespace recordfacts;

// Sets up the parts that stay for the life of the view: when, people, what has happened and
// recording, in that order from the top. The build steps later empty and refill the inside of
// these parts and never replace the parts themselves, so the order holds even while some of them
// are empty.
RecordFactsView::RecordFactsView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings,
                                 Appearance appearance, Acts acts, QWidget* parent)
    : QScrollArea(parent),
      library_(std::move(library)),
      strings_(strings),
      appearance_(appearance),
      acts_(std::move(acts)),
      shown_(std::make_unique<Shown>()) {
  setObjectName("library.factsPane.record");
  makeVerticalScroll(*this);
  auto* content = new QWidget(this);
  content->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  column_ = columnOn(content, 0, {14, 0, 14, 0});
  // The column is as wide as the pane, never as wide as its widest row wants: a speaker's pane
  // with long marks would otherwise push every fact past the pane's right edge, where it is cut.
  // Its height still grows with its rows, and the pane scrolls.
  column_->setSizeConstraint(QLayout::SetNoConstraint);
  content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  when_ = new QWidget(content);
  when_->setLayout(new QVBoxLayout);
  when_->layout()->setContentsMargins(0, 0, 0, 0);
  speakers_ = new FactsGroup(qText(strings_.words(L10n::factsPanePeople)), false, appearance_, content);
  speakers_->setObjectName("library.factsPane.people");
  list_ = new QWidget(speakers_);
  list_->setObjectName("library.speakers.list");
  // The list takes the keyboard focus as a whole, not its rows one by one. Its key presses come to
  // eventFilter(), which turns them into moves of the selection or the start of naming.
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->installEventFilter(this);
  listColumn_ = columnOn(list_, 0);
  speakers_->rows().addWidget(list_);
  happened_ = new QWidget(content);
  happened_->setLayout(new QVBoxLayout);
  happened_->layout()->setContentsMargins(0, 0, 0, 0);
  recording_ = new QWidget(content);
  recording_->setLayout(new QVBoxLayout);
  recording_->layout()->setContentsMargins(0, 0, 0, 0);
  for (auto* part : {when_, static_cast<QWidget*>(speakers_), happened_, recording_}) column_->addWidget(part);
  column_->addStretch(1);
  setWidget(content);

  // The field belongs to the view and not to the list, because the rows are deleted at each
  // rebuild and a child of theirs would go with them. It stays hidden until showField() gives it
  // to a row.
  field_ = new SpeakerNameField(this);
  field_->setObjectName("library.speaker.field");
  field_->setFont(Typography::speakerFieldFont());
  field_->setFixedHeight(22);
  field_->hide();
  // The field keeps no name of its own. Each edit goes to the model's draft, and showField()
  // writes the draft back into the field, so the row's heading and the field show the same text.
  field_->change = [this](const std::string& text) { library_->namingField().updateDraft(text); };
  field_->submit = [this] { library_->namingField().submitName(); };
  field_->cancel = [this] { library_->namingField().cancelNaming(); };
  field_->move = [this](int by) { library_->namingField().moveHighlight(by); };
  connect(field_, &SpeakerNameField::closed, this, [this] { refocusList(); });
}

// The window goes with its panes: it is not told of the field then.
RecordFactsView::~RecordFactsView() = default;

// The order of the steps matters. buildSpeakers() drops the pane and makes new rows, buildPane()
// needs those rows to find its place, and showField() needs both, since the field may go into a
// speaker's row or into a voice row of the pane. With no record open the view is left as it
// stands.
void RecordFactsView::refresh() {
  const auto& open = library_->open();
  if (!open) return;
  const bool editing = library_->namingField().editingVoice.get().has_value();
  // This catches the one refresh at which naming goes from open to closed and notes the time,
  // which mousePressEvent() uses to tell the click that ended naming from a later one.
  if (wasEditing_ && !editing) namingEndedAt_ = QDateTime::currentMSecsSinceEpoch();
  wasEditing_ = editing;
  // For another record the whole memory of what was shown is thrown away. Every comparison below
  // then meets an empty value and the parts are rebuilt, even where the two records happen to have
  // equal facts.
  if (shown_->record != open->id) {
    shown_ = std::make_unique<Shown>();
    shown_->record = open->id;
    verticalScrollBar()->setValue(0);
  }
  buildWhen();
  buildSpeakers();
  buildPane();
  buildHappened();
  buildRecording();
  showRows();
  showField();
  // The rows lie in list_ and not directly in the people group, and showPlaced() looks at direct
  // children only, so the list is passed here.
  for (auto* part : {when_, list_, happened_, recording_}) showPlaced(*part);
}

// The naming counts are part of the compared value, so naming a voice rebuilds this group although
// the record's start and length are unchanged.
void RecordFactsView::buildWhen() {
  const auto& open = *library_->open();
  Shown::When when{open.startedAt, open.length, open.mergedFrom,
                   RecordFacts::voices(open, library_->naming().namingCounts()),
                   library_->sharing().receivedFromName(open.id)};
  if (shown_->when == when) return;
  shown_->when = when;
  emptyLayout(when_->layout());
  auto* group = new FactsGroup(qText(strings_.words(L10n::factsWhenAndHowLong)), false, appearance_, when_);
  group->setObjectName("library.facts.whenAndHowLong");
  const auto& locale = strings_.locale();
  // Rows are appended as the helper is called, so the order of the calls below is the order on
  // screen. The optional facts have no placeholder: their row is simply left out.
  auto row = [&](L10n::Key label, const std::string& value, const PaletteColour& colour) {
    group->rows().addWidget(new FactRow(qText(strings_.words(label)), qText(value), colour, appearance_, group));
  };
  row(L10n::factsWhen, DisplayFormats::recordingStart(when.startedAt, locale), Palette::label);
  row(L10n::factsLength, DisplayFormats::audioLength(when.length, locale), Palette::label);
  if (when.recordedBy)
    row(L10n::factsRecordedBy, strings_.fill(L10n::factsRecordedByValueFormat, {A::text("name", *when.recordedBy)}),
        Palette::label);
  if (when.mergedFrom)
    row(L10n::mergeFactsLabel,
        strings_.fill(L10n::mergeFactsValueFormat, {A::text("count", strings_.number(*when.mergedFrom))}),
        Palette::label);
  if (when.voices) {
    // With voices still waiting, the row gives the number to name and the number to keep, in the
    // colour that asks for attention. With none waiting it says that all are named. If there are
    // no voice facts at all, there is no row.
    if (when.voices->needsYou())
      row(L10n::factsVoices, L10n::namingCounts(strings_, when.voices->counts.toName, when.voices->counts.toKeep),
          Palette::libraryNeedsYou);
    else
      row(L10n::factsVoices, strings_.words(L10n::allVoicesNamed), Palette::label);
  }
  when_->layout()->addWidget(group);
}

// Makes one bare row for each speaker and connects it; showRows() fills in the names, colours and
// bars afterwards. Attendees who do not speak follow below the speakers, and the reset button
// comes last.
void RecordFactsView::buildSpeakers() {
  const auto& open = *library_->open();
  Shown::Speakers speakers;
  speakers.lines = library_->naming().speakerLines();
  speakers.attendees = RecordFacts::silentAttendees(speakers.lines, library_->naming().openPeople.get());
  if (open.body.as<OpenRecord::Body::Lines>())
    speakers.body = SpeakersBody::lines;
  else if (open.body.as<OpenRecord::Body::NoSpeech>())
    speakers.body = SpeakersBody::noSpeech;
  else if (!open.state.is<LibraryRowState::Failed>()) {
    // The body already stands at words by default, so only the text is set here. A failed record
    // gets neither text nor detail, and its list shows no state line.
    speakers.words = LibraryWords::state(strings_, open.state, open.missingSeconds);
    speakers.detail = LibraryWords::stateDetail(strings_, open.state);
  }
  speakers.acceptsScreenshot = library_->media().acceptsScreenshot();
  speakers.canReset = library_->naming().canResetSpeakers(open.id);
  if (shown_->speakers == speakers) return;
  shown_->speakers = speakers;
  // The pane and the field must leave the list before it is emptied. emptyLayout() deletes what
  // lies in the rows, so a field still held by one would be lost, and rows_ is cleared because it
  // points at the very widgets that are about to go.
  dropPane();
  field_->hide();
  field_->setParent(this);
  rows_.clear();
  emptyLayout(listColumn_);
  if (speakers.body == SpeakersBody::lines) {
    for (const auto& line : speakers.lines) {
      auto* row = new SpeakerRow(strings_, appearance_, list_);
      // The callbacks keep the speaker's id and look the line up again when they run, since the
      // lines may have changed after the row was made.
      const auto voice = line.id();
      row->renameWords = qText(strings_.words(L10n::peopleRename));
      // A click selects the speaker unless one of its voices is already selected. If a line holds
      // voices A and B, has the id A, and B is selected, the click leaves B selected instead of
      // jumping back to A. The list takes the focus either way, so the arrow keys work from here.
      connect(row, &SpeakerRow::clicked, this, [this, voice] {
        const auto& lines = library_->naming().speakerLines();
        const auto at = std::ranges::find_if(lines, [&](const SpeakerLine& l) { return l.id() == voice; });
        const auto& selected = library_->naming().selectedVoice.get();
        if (!(at != lines.end() && selected && std::ranges::count(at->voiceIDs, *selected)))
          library_->naming().selectSpeaker(voice);
        list_->setFocus(Qt::MouseFocusReason);
      });
      // A click on the name starts naming only for a speaker already selected, and only while no
      // other voice is being named. The first click on a name therefore just selects.
      connect(row, &SpeakerRow::nameClicked, this, [this, voice] {
        const auto& selected = library_->naming().selectedVoice.get();
        const auto& lines = library_->naming().speakerLines();
        const auto at = std::ranges::find_if(lines, [&](const SpeakerLine& l) { return l.id() == voice; });
        if (at == lines.end() || !selected || !std::ranges::count(at->voiceIDs, *selected)) return;
        if (library_->namingField().editingVoice.get()) return;
        library_->namingField().beginNaming(voice, {}, true, false);
      });
      // Leaving a row clears the hover only if it is still this speaker's. When the pointer moves
      // to the next row and that row's enter is handled first, this late leave must not wipe out
      // the new hover.
      connect(row, &SpeakerRow::hovered, this, [this, voice](bool in) {
        if (in)
          library_->naming().hoverSpeaker(voice);
        else if (library_->naming().hoveredSpeaker.get() == voice)
          library_->naming().hoverSpeaker(std::nullopt);
      });
      row->rename = [this, voice] {
        list_->setFocus(Qt::OtherFocusReason);
        library_->namingField().beginNaming(voice, {}, true, false);
      };
      row->keep = [this, voice] { library_->namingField().keepSuggestion(voice); };
      // Unlike a click, a screen reader's press lets go of the speaker already chosen.
      row->toggleSelection = [this, voice] {
        const auto& lines = library_->naming().speakerLines();
        const auto at = std::ranges::find_if(lines, [&](const SpeakerLine& l) { return l.id() == voice; });
        const auto& selected = library_->naming().selectedVoice.get();
        const bool chosen = at != lines.end() && selected && std::ranges::count(at->voiceIDs, *selected);
        library_->naming().selectSpeaker(chosen ? std::nullopt : std::optional(voice));
      };
      // The map from a line's id to its row is how buildPane(), showRows() and showField() find
      // the widget again. It holds speakers only, never attendees.
      rows_[voice] = row;
      listColumn_->addWidget(row);
    }
  } else if (speakers.body == SpeakersBody::noSpeech) {
    listColumn_->addWidget(new FactsPaneLine(qText(strings_.words(L10n::speakersNoSpeech)), appearance_, list_));
  } else if (speakers.words) {
    listColumn_->addWidget(factWords(qText(*speakers.words), Palette::librarySecondaryText, appearance_, list_));
    if (speakers.detail) {
      auto* detail = factWords(qText(*speakers.detail), Palette::librarySecondaryText, appearance_, list_);
      detail->setObjectName("library.speakers.stateDetail");
      listColumn_->addWidget(detail);
    }
  }
  for (const auto& person : speakers.attendees) {
    const QString name = qText(person.name.empty() ? strings_.words(L10n::libraryMe) : person.name);
    auto [row, line] = rowWidget(8, {0, 3, 0, 3}, list_);
    row->setObjectName("library.speakers.attendee");
    row->setAccessibleName(name);
    row->setAccessibleDescription(qText(strings_.words(L10n::personAttendee)));
    auto* badge = factWords(qText(Initials::of(qText(name.toStdString()).toStdString())), Palette::librarySecondaryText,
                            appearance_, row, false);
    badge->setFont(Typography::weighted(Typography::caption(), QFont::DemiBold));
    badge->setFixedSize(22, 22);
    badge->setAlignment(Qt::AlignCenter);
    // The badge is fixed at 22 by 22, so a corner radius of 11, half its side, makes it a circle.
    // A change of size needs a change here too.
    badge->setStyleSheet(
        QString("background: %1; border-radius: 11px;").arg(qColour(Palette::libraryFace, appearance_).name()));
    line->addWidget(badge, 0, Qt::AlignTop);
    auto* words = innerColumn(0);
    words->addWidget(factWords(name, Palette::label, appearance_, row));
    auto* attended =
        factWords(qText(strings_.words(L10n::personAttendee)), Palette::librarySecondaryText, appearance_, row);
    attended->setFont(Typography::subheadline());
    words->addWidget(attended);
    line->addLayout(words, 1);
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row is the context of the connection, so the handler goes when the row is deleted. The
    // id and the name are copied because person is a reference that ends with the loop.
    connect(row, &QWidget::customContextMenuRequested, row, [this, row, id = person.id, name](const QPoint& at) {
      // Without the people side of the program there is nobody to take off.
      const auto people = library_->libraryPeople;
      if (!people) return;
      QMenu menu(row);
      auto* remove = menu.addAction(qText(strings_.words(L10n::personRemove)), row,
                                    [people, id] { people->remover().removeAttendee(id); });
      remove->setObjectName("factsPane.person.remove");
      const auto removal = people->remover().removal(id);
      // The action stays in the menu even when it cannot be used. It is enabled only if removal is
      // allowed; two of the other outcomes also set words that give the reason.
      remove->setEnabled(removal == RecordPeopleRemoval::allowed);
      // Qt may take tooltip text for rich text, so the sentence is escaped and a name with an
      // angle bracket in it is kept as plain characters.
      if (removal == RecordPeopleRemoval::speaks)
        remove->setToolTip(qText(strings_.fill(L10n::personRemoveSpeaksFormat, {A::text("name", name.toStdString())}))
                               .toHtmlEscaped());
      else if (removal == RecordPeopleRemoval::hasMoments)
        remove->setToolTip(
            qText(strings_.fill(L10n::personRemoveHasMomentsFormat, {A::text("name", name.toStdString())}))
                .toHtmlEscaped());
      menu.exec(row->mapToGlobal(at));
    });
    listColumn_->addWidget(row);
  }
  if (speakers.canReset) {
    auto* reset = new QPushButton(qText(strings_.words(L10n::resetSpeakers)), list_);
    reset->setObjectName("library.speakers.reset");
    connect(reset, &QPushButton::clicked, this, [this] {
      if (acts_.resetSpeakers && library_->open()) acts_.resetSpeakers(library_->open()->id);
    });
    listColumn_->addSpacing(8);
    listColumn_->addWidget(reset, 0, Qt::AlignLeft);
  }
}

// The pane lies directly under the row of the speaker that holds the selected voice.
void RecordFactsView::buildPane() {
  // The selected voice need not be the one that gives the line its id, so the search goes through
  // all voices of each line. A line without a row is passed over.
  const auto& selected = library_->naming().selectedVoice.get();
  SpeakerRow* holder = nullptr;
  if (selected)
    for (const auto& line : library_->naming().speakerLines())
      if (std::ranges::count(line.voiceIDs, *selected) && rows_.contains(line.id())) {
        holder = rows_[line.id()];
        break;
      }
  std::optional<SpeakerPane::Facts> facts;
  // If the selected voice has no row, the facts stay empty and the pane is taken away.
  if (holder) facts = SpeakerPane::read(*library_, *selected);
  // Nothing is done only when the facts are the same and a pane exists exactly when there are
  // facts. Leaving an unchanged pane in place spares whatever is in use inside it, the naming
  // field included.
  if (facts == shown_->pane && (pane_ != nullptr) == facts.has_value()) return;
  dropPane();
  // The facts are stored after dropPane(), which clears them, and before they are moved into the
  // new pane.
  shown_->pane = facts;
  if (!facts) return;
  pane_ = new SpeakerPane(library_, strings_, appearance_, std::move(*facts), list_);
  // With the speaker's row at position 2, the pane goes in at position 3 and the rows below move
  // down by one.
  listColumn_->insertWidget(listColumn_->indexOf(holder) + 1, pane_);
}

// The remembered facts are cleared even if there is no pane, so the next buildPane() compares
// against nothing and builds a new one when a speaker is selected.
void RecordFactsView::dropPane() {
  shown_->pane.reset();
  if (!pane_) return;
  // The naming field may lie in one of the pane's voice rows: it outlives the pane.
  if (pane_->isAncestorOf(field_)) {
    field_->hide();
    field_->setParent(this);
  }
  // deleteLater() waits for the event loop, so the pane is hidden first; otherwise the old one
  // would stay visible beside its replacement until then.
  pane_->hide();
  pane_->deleteLater();
  pane_ = nullptr;
}

void RecordFactsView::buildRecording() {
  const auto& open = *library_->open();
  Shown::Recording recording;
  const RecordingBlocks::Facts facts{library_->openRecord().recordingPlace(SyncObjectKind::audio),
                                     library_->openRecord().recordingPlace(SyncObjectKind::screen),
                                     library_->openRecord().recordingPlace(SyncObjectKind::camera),
                                     library_->media().removalOffer(RecordedVideo::screen, open.id),
                                     library_->media().removalOffer(RecordedVideo::camera, open.id)};
  // The section is worked out only when the record has recording blocks. Otherwise it stays empty,
  // and below the old widgets are removed with nothing put in their place.
  if (RecordFacts::hasRecordingBlocks(open, facts.audio.has_value()))
    recording.section = RecordingBlocks::of(strings_, open, facts);
  // Whether the section is open is kept by record id in a set that belongs to the caller, so it
  // outlasts both the rebuild of the widgets and a change of record. Without that set the section
  // is shown closed.
  recording.open = acts_.recordingOpen && acts_.recordingOpen->contains(open.id);
  if (shown_->recording == recording) return;
  shown_->recording = recording;
  emptyLayout(recording_->layout());
  if (!recording.section) return;
  RecordingBlockActs acts;
  acts.toggle = [this, id = open.id] {
    if (!acts_.recordingOpen) return;
    // erase() tells whether the id was there. If it was, the section was open and is now closed;
    // if nothing was erased, it was closed and the id is put in.
    if (!acts_.recordingOpen->erase(id)) acts_.recordingOpen->insert(id);
    // The refresh waits for the next turn of the event loop, because it replaces the view whose
    // click is still being handled.
    QTimer::singleShot(0, this, [this] { refresh(); });
  };
  acts.offers = [this](SyncObjectKind, RecordingPlaceLine::Act act) {
    // Removing downloads depends on another part of the program having set its handler, so it is
    // offered only then. Every other act is always offered.
    if (act == RecordingPlaceLine::Act::removeDownloads) return static_cast<bool>(library_->openDownloadedRecordings);
    return true;
  };
  // A file not here, or a copy that could not be read, is fetched (audio by playing, which
  // fetches first); what is here plays.
  acts.place = [this](SyncObjectKind kind, RecordingPlaceLine::Act act) {
    using Act = RecordingPlaceLine::Act;
    switch (act) {
      case Act::removeDownloads:
        if (library_->openDownloadedRecordings) library_->openDownloadedRecordings();
        return;
      case Act::fetch:
      case Act::tryAgain:
        return library_->openRecord().fetchRecording(kind);
      case Act::play:
        return library_->openRecord().playRecording();
      case Act::none:
        return;
    }
  };
  // The model only holds the question to ask for each kind of video. Where none has been set, the
  // click does nothing.
  acts.remove = [this, id = open.id](RecordedVideo video) {
    const auto& ask = video == RecordedVideo::screen ? library_->media().askToRemoveScreenRecording
                                                     : library_->media().askToRemoveCameraRecording;
    if (ask) ask(id);
  };
  recording_->layout()->addWidget(
      new RecordingBlocksView(strings_, appearance_, *recording.section, recording.open, std::move(acts), recording_));
}

// Writes the current look into every speaker's row. It runs on each refresh without a comparison,
// because selection and drafts change without the list being rebuilt. Lines without a row are
// skipped, as when the body shows state words instead of speakers.
void RecordFactsView::showRows() {
  const auto& selected = library_->naming().selectedVoice.get();
  const auto& places = library_->naming().colourPlaces();
  double longest = 0;
  // The longest speaker sets the scale for every bar. With 30, 120 and 60 seconds, longest is 120
  // and each row's share is worked out against it, so it has to be known before the first row is
  // drawn.
  for (const auto& line : library_->naming().speakerLines()) longest = std::max(longest, line.seconds);
  for (const auto& line : library_->naming().speakerLines()) {
    const auto row = rows_.find(line.id());
    if (row == rows_.end()) continue;
    SpeakerRow::Look look;
    const bool notTakingPart = std::holds_alternative<SpeakerLabel::NotParticipant>(line.label.value);
    // While a speaker is being named, the draft takes the place of the stored label, so the row
    // follows the typing. Whether the speaker takes part is read from the stored label, so a draft
    // cannot change it.
    const auto label = library_->namingField().draftLabel(line.voiceIDs).value_or(line.label);
    look.name = qText(LibraryWords::label(strings_, label));
    look.initials = qText(Initials::of(look.name.toStdString()));
    const std::string stats =
        L10n::stats(strings_, line.turns, DisplayFormats::shortLength(line.seconds, strings_.locale()));
    const std::string withVoices =
        line.voiceIDs.size() >= 2
            ? strings_.fill(L10n::libraryHeadingStateFormat,
                            {A::text("length", strings_.fill(L10n::peopleVoicesFormat,
                                                             {A::count("count", std::int64_t(line.voiceIDs.size()))})),
                             A::text("state", stats)})
            : stats;
    // At most one prefix is added. Three voices give the number of voices and then the figures; a
    // single voice gives the "spoke" words and then the figures, if it is the user's or has any
    // turns; a single voice of someone else without turns gives the figures alone.
    look.second =
        qText(line.voiceIDs.size() == 1 && (line.isUser || line.turns > 0)
                  ? strings_.fill(L10n::libraryHeadingStateFormat,
                                  {A::text("length", strings_.words(L10n::personSpoke)), A::text("state", withVoices)})
                  : withVoices);
    look.spoken = qText(LibraryWords::spokenSpeaker(strings_, look.name.toStdString(), line.state));
    look.state = line.state;
    look.isUser = line.isUser;
    look.selected = selected && std::ranges::count(line.voiceIDs, *selected) > 0;
    // The size of the palette is passed in because the slot that comes back is used directly as an
    // index into librarySpeakers. The two must name the same palette, or the index could run past
    // its end.
    const auto colour =
        RecordFacts::rowColour(line, selected.has_value(), library_->naming().isSelectedSpeaker(line.voiceIDs), places,
                               static_cast<std::int64_t>(Palette::librarySpeakers.size()));
    if (std::holds_alternative<RecordFacts::RowColour::Dim>(colour.value))
      look.colour = qColour(Palette::libraryDim, appearance_);
    else if (const auto* slot = std::get_if<RecordFacts::RowColour::Slot>(&colour.value))
      look.colour = qColour(Palette::librarySpeakers[static_cast<std::size_t>(slot->index)], appearance_);
    else
      look.colour = qColour(Palette::libraryUnnamed, appearance_);
    look.share = RecordFacts::barShare(line.seconds, longest);
    look.notTakingPart = notTakingPart;
    // The user's own row and a speaker marked as not taking part cannot be renamed here. The name
    // reacts to a click only when the row can be renamed and is also selected, which matches the
    // test in the nameClicked handler.
    look.canRename = !line.isUser && !notTakingPart;
    look.live = look.selected && look.canRename;
    look.needsName = std::holds_alternative<VoiceState::Unnamed>(line.state.value);
    row->second->show(look);
  }
}

// Puts the one naming field where it belongs: in the speaker's row when the whole speaker is
// named, in a voice row of the pane when one voice is named alone, or nowhere when naming is
// closed or goes on outside this list.
void RecordFactsView::showField() {
  const auto& editing = library_->namingField().editingVoice.get();
  SpeakerRow* holder = nullptr;
  VoiceLineRow* voiceHolder = nullptr;
  if (editing && library_->namingField().namingInSpeakersView.get() && !library_->namingField().namingAlone.get())
    for (const auto& line : library_->naming().speakerLines())
      if (std::ranges::count(line.voiceIDs, *editing) && rows_.contains(line.id())) holder = rows_[line.id()];
  // One voice named by itself: the field takes that voice's row in the pane.
  if (editing && library_->namingField().namingInSpeakersView.get() && library_->namingField().namingAlone.get() &&
      pane_)
    voiceHolder = pane_->voiceRow(*editing);
  // All rows but the new holder are told to let go first, and only then does the holder take the
  // field. In the other order, a row that gives it up late could take it away from its new place.
  for (auto& [id, row] : rows_)
    if (row != holder) row->holdField(nullptr);
  if (pane_)
    for (const auto& voice : pane_->facts().voices)
      if (auto* row = pane_->voiceRow(voice.id); row && row != voiceHolder) row->holdField(nullptr);
  // This is also reached when a voice is named alone but the pane has no row for it. Clearing
  // fieldOpened_ makes the next naming count as new.
  if (!holder && !voiceHolder) {
    field_->hide();
    fieldOpened_.reset();
    if (acts_.fieldFrame) acts_.fieldFrame(std::nullopt);
    return;
  }
  if (holder)
    holder->holdField(field_);
  else
    voiceHolder->holdField(field_);
  const QString draft = qText(library_->namingField().draft.get());
  // The field is opened once for each naming, told by a changed namingOpened. Every later refresh,
  // such as the one after a typed letter, only passes on the text and does not open the field
  // again.
  if (fieldOpened_ != library_->namingField().namingOpened.get()) {
    fieldOpened_ = library_->namingField().namingOpened.get();
    field_->open(draft, !library_->namingField().draftWasUntouched.get());
  } else {
    field_->showText(draft);
  }
  // The field has just been moved, and its position is right only after the layout has run, so it
  // is measured on the next turn. It may have been hidden by then, which is why that is tested
  // first. The frame is given in the window's coordinates.
  if (acts_.fieldFrame)
    QTimer::singleShot(0, this, [this] {
      if (!field_->isVisible() || !field_->window()) return;
      acts_.fieldFrame(QRectF(QRect(field_->mapTo(field_->window(), QPoint(0, 0)), field_->size())));
    });
}

// Returning true ends the key press here; false lets the list handle it in the usual way. Events
// other than the list's key presses go on to the base class.
bool RecordFactsView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) return listKey(static_cast<QKeyEvent*>(event));
  return QScrollArea::eventFilter(watched, event);
}

// Handles the arrows first, then Return, then typed characters. Every key that is not used gives
// false, so it stays available to the rest of the window.
bool RecordFactsView::listKey(QKeyEvent* event) {
  const bool editing = library_->namingField().editingVoice.get().has_value();
  const auto& lines = library_->naming().speakerLines();
  if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
    // Down steps by 1 and Up by -1. When there is nowhere to step, the key is passed on instead of
    // being swallowed.
    const auto next = RecordFacts::step(lines, library_->naming().selectedVoice.get(), editing,
                                        event->key() == Qt::Key_Down ? 1 : -1);
    if (!next) return false;
    library_->naming().selectSpeaker(*next);
    return true;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const auto& selected = library_->naming().selectedVoice.get();
    // The user's voice is looked up only when there is a selection. openSelected() dereferences
    // the selection without a test, so opensNaming() must refuse when nothing is selected.
    if (!RecordFacts::opensNaming(lines, selected, editing, selected && library_->naming().isUserVoice(*selected)))
      return false;
    openSelected({});
    return true;
  }
  const QString text = event->text();
  // Only a letter, digit, punctuation mark or symbol can start a name. Space, Tab, Backspace and
  // Escape fail this test and keep their usual meaning.
  if (text.isEmpty() || !(text.at(0).isLetterOrNumber() || text.at(0).isPunct() || text.at(0).isSymbol())) return false;
  // Shift is left out of the test on purpose of capitals: Shift with a letter is typing, while a
  // letter with Control, Alt or Meta is a shortcut.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // While naming is open here but the list has the focus, typed characters are added to the end of
  // the draft: "An" and then the key "n" gives "Ann". If the field itself has the focus, a key
  // arriving here is one it passed up to its parent, and it is not added a second time.
  if (editing && library_->namingField().namingInSpeakersView.get()) {
    if (field_->hasFocus()) return false;
    library_->namingField().updateDraft(library_->namingField().draft.get() + text.toStdString());
    return true;
  }
  const auto& selected = library_->naming().selectedVoice.get();
  if (!RecordFacts::opensNaming(lines, selected, editing, selected && library_->naming().isUserVoice(*selected)))
    return false;
  openSelected(text);
  return true;
}

// Naming opens in the selected speaker's row; a typed character starts the name.
void RecordFactsView::openSelected(const QString& typed) {
  // A voice must be selected when this is called. The typed text is set after naming has begun,
  // since the draft it changes belongs to that naming.
  library_->namingField().beginNaming(*library_->naming().selectedVoice.get(), {}, true, false);
  if (!typed.isEmpty()) library_->namingField().updateDraft(typed.toStdString());
}

// The focus returns to the list one turn after the field closes, and only if nothing is being
// named by then. When closing one name leads straight to the next, the field keeps the focus.
void RecordFactsView::refocusList() {
  QTimer::singleShot(0, this, [this] {
    if (!library_->namingField().editingVoice.get()) list_->setFocus(Qt::OtherFocusReason);
  });
}

// A click on empty space drops the chosen speaker, except the click that just ended naming.
void RecordFactsView::mousePressEvent(QMouseEvent* event) {
  QScrollArea::mousePressEvent(event);
  if (library_->namingField().editingVoice.get()) return;
  // If naming ended at 10,000 ms and the double-click interval is 400 ms, a click at 10,300 is
  // ignored and one at 10,500 clears the selection. The end is noted by refresh(), so the span is
  // counted from there.
  const qint64 since = QDateTime::currentMSecsSinceEpoch() - namingEndedAt_;
  if (since <= QApplication::styleHints()->mouseDoubleClickInterval()) return;
  library_->naming().selectSpeaker(std::nullopt);
}

}  // namespace tallowmere::app
