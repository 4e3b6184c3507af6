/*
 * Builds the widget trees shown inside the update, About and release-notes windows. Each
 * constructor reads what it needs from the models once and lays out the whole view; no view here
 * observes a model, so showing newer facts takes a new view. The update and release-notes views
 * both embed NotesList, which turns each build's notes into rich text through rendered. Choices
 * leave through the callbacks handed in, so installing, postponing and closing are decided by the
 * caller.
 */
#include "app/Updates/UpdateViews.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/UpdateSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Updates/NotesMarkdown.hpp"
#include "core/Updates/UpdateNotices.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "core/Updates/UpdatesNotes.hpp"

namespace tallowmere::app {
namespace {

// The colour is resolved for the given appearance when the label is made, so a later change of
// appearance does not reach it. Without a name the object name stays unset.
QLabel* updateViewsLabel(const QString& text, const QFont& font, const PaletteColour& colour, Appearance appearance,
                         QWidget* parent, const char* name = nullptr) {
  auto* label = plainTextLabel(text, font, qColour(colour, appearance), parent);
  if (name) label->setObjectName(name);
  return label;
}

// A child widget does not paint its own Window colour unless auto-fill is on, so both steps are
// needed. The widget's palette is copied and one role changed, which leaves its other colours as
// they were.
void updateViewsGround(QWidget* widget, const PaletteColour& colour, Appearance appearance) {
  widget->setAutoFillBackground(true);
  auto palette = widget->palette();
  palette.setColor(QPalette::Window, qColour(colour, appearance));
  widget->setPalette(palette);
}

// The square keeps its fixed size even when the application has no icon, so the text beside or
// below it does not move.
QLabel* updateViewsIcon(int size, QWidget* parent) {
  auto* icon = new QLabel(parent);
  const auto image = QApplication::windowIcon();
  if (!image.isNull()) icon->setPixmap(image.pixmap(size, size));
  icon->setFixedSize(size, size);
  return icon;
}

// The serif hint only guides Qt's choice of a substitute; a requested family that is installed
// still wins.
QFont updateViewsHeadingFont() {
  auto font = Typography::weighted(Typography::title2(), QFont::DemiBold);
  font.setStyleHint(QFont::Serif);
  return font;
}

}  // namespace

QString NotesList::rendered(const std::string& notes) {
  const auto runs = NotesMarkdown::parse(notes);
  // Escaping comes before the newline replacement: the other way round, the line-break tags would
  // themselves be escaped and show up as text.
  auto escaped = [](const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
  };
  if (!runs) return escaped(notes);
  QString html;
  // Formats nest in a fixed order, code innermost, then italic, bold and the link outermost. A run
  // "fix" that is both code and strong becomes bold around code around "fix". The text is escaped
  // before any wrapping, so only tags added here act as markup.
  for (const auto& run : *runs) {
    QString piece = escaped(run.text);
    if (run.code) piece = "<code>" + piece + "</code>";
    if (run.emphasis) piece = "<i>" + piece + "</i>";
    if (run.strong) piece = "<b>" + piece + "</b>";
    // Escaping the target also turns double quotes into entities, so a quote in a link cannot end
    // the href attribute early.
    if (!run.link.empty())
      piece = "<a href=\"" + QString::fromStdString(run.link).toHtmlEscaped() + "\">" + piece + "</a>";
    html += piece;
  }
  return html;
}

NotesList::NotesList(const std::vector<ReleaseNotes::Build>& builds, std::optional<std::int64_t> marked,
                     const L10n::Strings& strings, Appearance appearance, int height, QWidget* parent, bool withoutFeed)
    : QScrollArea(parent) {
  setObjectName("update.notes");
  makeVerticalScroll(*this);  // the notes wrap to the list's width
  setFixedHeight(height);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* inside = new QWidget;
  updateViewsGround(inside, Palette::cardFill, appearance);
  auto* column = columnOn(inside, 12, {20, 20, 20, 20});
  // The flag only matters for an empty list. The update window leaves it at its default of false,
  // so an empty list there reads as notes that were not loaded.
  if (builds.empty() && withoutFeed)
    column->addWidget(updateViewsLabel(qText(strings.words(L10n::notesWithoutFeed)), Typography::body(),
                                       Palette::secondaryLabel, appearance, inside, "notes.noFeed"));
  else if (builds.empty())
    column->addWidget(updateViewsLabel(qText(strings.words(L10n::notesNotLoaded)), Typography::body(),
                                       Palette::secondaryLabel, appearance, inside, "notes.notLoaded"));
  // Entries appear in the order given; nothing is sorted here, so the caller supplies newest
  // first.
  for (const auto& build : builds) {
    auto [entry, entryColumn] = columnWidget(4, {}, inside);
    entry->setObjectName(QString("notes.entry.%1").arg(build.build));
    auto* heading = innerRow(4);
    heading->addWidget(
        updateViewsLabel(qText(L10n::notesEntry(strings, build.version, build.build, build.date)),
                         Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label, appearance, entry),
        1);
    // The tag goes by build number, not version text, so two builds of one version stay apart. An
    // empty marked tags no entry.
    if (marked && *marked == build.build)
      heading->addWidget(updateViewsLabel(qText(strings.words(L10n::notesThisVersion)),
                                          Typography::weighted(Typography::caption(), QFont::DemiBold),
                                          Palette::secondaryLabel, appearance, entry, "notes.thisVersion"));
    entryColumn->addLayout(heading);
    auto* notes = updateViewsLabel({}, Typography::body(), Palette::label, appearance, entry, "notes.text");
    // The format is forced rather than detected, so notes without a single tag still have their
    // entities decoded: "A & B" is escaped to an entity and shows as "A & B" again.
    notes->setTextFormat(Qt::RichText);  // made by `rendered`: every outside character escaped
    notes->setText(rendered(build.notes));
    notes->setOpenExternalLinks(true);
    // This call replaces the whole set of flags. Without the link flag the links would still be
    // drawn but would not answer a click.
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    entryColumn->addWidget(notes);
    column->addWidget(entry);
  }
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  column->addStretch();
  // Comes last because QScrollArea needs the widget's layout to be in place before it is handed
  // over. The area also takes ownership here, which is why inside is created without a parent.
  setWidget(inside);
}

// The update, model and app info are only read during construction and not kept. Both callbacks
// are kept and called without a check, so neither may be empty: calling an empty std::function
// throws.
UpdateWindowView::UpdateWindowView(const UpdateAvailable& update, const UpdatesModel& updates, const AppInfo& info,
                                   std::function<void()> install, std::function<void()> later,
                                   const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), install_(std::move(install)), later_(std::move(later)) {
  setObjectName("update.window.view");
  updateViewsGround(this, Palette::windowBackground, appearance);
  auto* column = columnOn(this, 12, {20, 20, 20, 20});
  auto* heading = innerRow(12);
  heading->addWidget(updateViewsIcon(64, this), 0, Qt::AlignTop);
  auto* titles = innerColumn(4);
  titles->addWidget(updateViewsLabel(
      qText(strings.fill(L10n::updateWindowHeadingFormat, {L10n::Argument::text("version", update.version)})),
      updateViewsHeadingFont(), Palette::label, appearance, this, "update.window.heading"));
  titles->addWidget(updateViewsLabel(qText(L10n::updateWindowDetail(strings, info.version, info.build)),
                                     Typography::body(), Palette::secondaryLabel, appearance, this));
  heading->addLayout(titles, 1);
  column->addLayout(heading);
  column->addWidget(updateViewsLabel(qText(strings.words(L10n::updateWindowWhatsNew)),
                                     Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label,
                                     appearance, this));
  // No entry is tagged here, since no marked build is passed.
  column->addWidget(new NotesList(updateWindowNotes(updates, update), std::nullopt, strings, appearance, 220, this));
  column->addWidget(updateViewsLabel(qText(strings.words(L10n::updateWindowWhatsNewDetail)), Typography::subheadline(),
                                     Palette::tertiaryLabel, appearance, this));
  auto* buttons = innerRow(8);
  buttons->addStretch();
  auto* laterButton = new QPushButton(qText(strings.words(L10n::updateWindowLater)), this);
  laterButton->setObjectName("update.window.later");
  connect(laterButton, &QPushButton::clicked, this, [this] { later_(); });
  auto* now = new QPushButton(qText(strings.words(L10n::updateNow)), this);
  now->setObjectName("update.window.now");
  now->setDefault(true);
  connect(now, &QPushButton::clicked, this, [this] { install_(); });
  buttons->addWidget(laterButton);
  buttons->addWidget(now);
  column->addLayout(buttons);
}

// Keys no control of the window took come here: Return installs, Escape is "later".
void UpdateWindowView::keyPressEvent(QKeyEvent* event) {
  // A handled key returns before the base class, which would ignore the event and let it travel on
  // to the parent. Key_Enter is the keypad's key, so both ways of confirming install.
  if (event->key() == Qt::Key_Escape) return later_();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return install_();
  QWidget::keyPressEvent(event);
}

AboutView::AboutView(const AppInfo& info, const std::string& name, std::function<void()> openReleaseNotes,
                     const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  setObjectName("about.window.view");
  updateViewsGround(this, Palette::windowBackground, appearance);
  auto* column = columnOn(this, 4, {20, 20, 20, 20});
  column->addWidget(updateViewsIcon(96, this), 0, Qt::AlignHCenter);
  auto* title = updateViewsLabel(qText(name), updateViewsHeadingFont(), Palette::label, appearance, this, "about.name");
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  auto* version = updateViewsLabel(qText(L10n::aboutVersion(strings, info.version, info.build)), Typography::body(),
                                   Palette::secondaryLabel, appearance, this, "about.version");
  version->setAlignment(Qt::AlignHCenter);
  version->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(version);
  column->addSpacing(4);
  auto* notes = new QPushButton(qText(strings.words(L10n::aboutReleaseNotes)), this);
  notes->setObjectName("about.releaseNotes");
  notes->setFont(Typography::callout());
  connect(notes, &QPushButton::clicked, this, [open = std::move(openReleaseNotes)] {
    if (open) open();
  });
  column->addWidget(notes, 0, Qt::AlignHCenter);
  column->addSpacing(4);
  auto* copyright = updateViewsLabel(qText(strings.words(L10n::aboutCopyright)), Typography::subheadline(),
                                     Palette::tertiaryLabel, appearance, this);
  copyright->setAlignment(Qt::AlignHCenter);
  column->addWidget(copyright);
}

// Passes the running build as the one to tag, and the feed state so that an empty list can give
// the right reason.
ReleaseNotesView::ReleaseNotesView(const UpdatesModel& updates, const L10n::Strings& strings, Appearance appearance,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName("notes.window.view");
  updateViewsGround(this, Palette::windowBackground, appearance);
  auto* column = columnOn(this, 12, {20, 20, 20, 20});
  column->addWidget(updateViewsLabel(qText(strings.words(L10n::notesDetail)), Typography::body(),
                                     Palette::secondaryLabel, appearance, this));
  column->addWidget(new NotesList(updates.releaseNotes().notesOfRunningAndEarlier(), updates.build(), strings,
                                  appearance, 360, this, updates.withoutFeed()));
}

}  // namespace tallowmere::app
