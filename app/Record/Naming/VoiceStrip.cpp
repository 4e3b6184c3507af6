/*
 * Draws a column of marks placed by time, follows the pointer over them and offers the same marks
 * to screen readers. `setPlaces` supplies the data; painting, hit testing and the accessible
 * rectangles all derive positions from the same geometry helpers with the current length and
 * height, so they agree after a resize. Hovering is remembered by line, while the accessible
 * children know their mark by index and read the strip's list whenever they are asked. A click and
 * a screen reader's press both end in the `jump` callback.
 */
#include "app/Record/Naming/VoiceStrip.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/Library/LibraryWords.hpp"
#include "app/UI/QtColour.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Naming/VoiceStripGeometry.hpp"

namespace tallowmere::app {

namespace {

// The system's orange and cyan, which name "to name" and "to confirm" wherever a voice's state shows.
const QColor voiceStripOrange(255, 149, 0);
const QColor voiceStripCyan(50, 173, 230);

// One mark of the strip for screen readers: its words, its rectangle, and a press that jumps.
class VoiceStripPlaceAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  VoiceStripPlaceAccessible(VoiceStrip* strip, std::size_t place) : strip_(strip), place_(place) {}

  // A screen reader may hold on to an element after the list has become shorter, so the index is
  // checked again before each use of the place.
  bool isValid() const override { return strip_ && place_ < strip_->places().size(); }
  // A mark is painted and is no QObject of its own, so there is none to hand out.
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(strip_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? strip_->placeWords(place_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = strip_->placeRect(place_);
    // Accessible rectangles are given in screen coordinates, while placeRect answers in the
    // strip's own.
    return QRect(strip_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override { return {}; }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // With two base classes the action part lies at another address than `this`, so the cast has
    // to come before the pointer turns into void*.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // `jump` may be unset, and a press on an outdated mark does nothing.
    if (name == pressAction() && isValid() && strip_->jump) strip_->jump(strip_->places()[place_].line);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  VoiceStrip* strip_;
  std::size_t place_;
};

// The strip as screen readers see it: one element with a child per mark.
class VoiceStripAccessible final : public QAccessibleWidget {
 public:
  explicit VoiceStripAccessible(QWidget* strip) : QAccessibleWidget(strip, QAccessible::Grouping) {}

  int childCount() const override { return int(strip()->places().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Children are made only when asked for; the list first gets an empty slot for every mark.
    if (children_.size() != std::size_t(childCount())) children_.resize(std::size_t(childCount()), nullptr);
    auto& made = children_[std::size_t(index)];
    if (!made) {
      made = new VoiceStripPlaceAccessible(strip(), std::size_t(index));
      // Registering gives the child an id and hands it to Qt's accessibility cache, which owns it
      // from then on. That is why `forget` deletes by id and not with delete.
      QAccessible::registerAccessibleInterface(made);
    }
    return made;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Finds only children that were already made; for others the answer is -1.
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (children_[i] == child) return int(i);
    return -1;
  }
  // Children are made again whenever the places change.
  void forget() {
    for (auto* made : children_)
      if (made) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // Sized by the strip's current places, so the strip has to store its new list before calling
    // `forget`.
    children_.assign(std::size_t(childCount()), nullptr);
  }

 private:
  VoiceStrip* strip() const { return static_cast<VoiceStrip*>(widget()); }
  mutable std::vector<QAccessibleInterface*> children_;
};

QAccessibleInterface* voiceStripAccessibleFactory(const QString& className, QObject* object) {
  // Qt asks every installed factory about many classes; null leaves the object to the others.
  if (className == QLatin1String("tallowmere::app::VoiceStrip") && object && object->isWidgetType())
    return new VoiceStripAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

VoiceStrip::VoiceStrip(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance) {
  // Each time: the application drops its factories when it goes, and adds a factory only once.
  QAccessible::installFactory(voiceStripAccessibleFactory);
  setObjectName("library.strip");
  setFixedWidth(stripWidth);
  // Without tracking, move events come only while a button is held, and hovering would not work.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize VoiceStrip::sizeHint() const { return {stripWidth, 100}; }

void VoiceStrip::setPlaces(std::vector<StripPlace> places, double length) {
  // The length counts as a change too, since with the same places it moves every mark.
  if (places == places_ && length == length_) return;
  // Has to be read before the move below replaces the old list.
  const bool countChanged = places.size() != places_.size();
  places_ = std::move(places);
  length_ = length;
  setAccessibleName(QString::fromStdString(
      strings_.fill(L10n::stripSpokenFormat, {L10n::Argument::count("count", std::int64_t(places_.size()))})));
  // A child holds only its index and reads the place anew, so with an unchanged count the existing
  // children stay right and are kept.
  if (countChanged)
    if (auto* face = dynamic_cast<VoiceStripAccessible*>(QAccessible::queryAccessibleInterface(this))) face->forget();
  update();
}

QString VoiceStrip::placeWords(std::size_t place) const {
  // No range check here or in placeRect: the caller makes sure the place exists, as the accessible
  // child does through isValid.
  const auto& p = places_[place];
  const std::string clock = ElapsedClock::panel(p.start);
  return QString::fromStdString(strings_.fill(
      L10n::stripPlaceFormat, {L10n::Argument::text("name", LibraryWords::label(strings_, p.label)),
                               L10n::Argument::text("start", clock), L10n::Argument::text("end", clock)}));
}

QRect VoiceStrip::placeRect(std::size_t place) const {
  const double centre = VoiceStripGeometry::centre(places_[place].start, length_, height());
  // Uses the strip's full width and the height of a hovered mark: a centre of 40 gives int(37.5) =
  // 37, so the rectangle covers rows 37 to 41.
  return QRect(0, int(centre - 2.5), stripWidth, 5);
}

std::optional<std::size_t> VoiceStrip::nearest(double y) const {
  return VoiceStripGeometry::nearest(places_, length_, y, height());
}

void VoiceStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), qColour(Palette::windowBackground, appearance_));
  painter.setPen(Qt::NoPen);
  // One pass per colour, so the brush is set twice rather than once per mark.
  for (const bool unnamed : {true, false}) {
    painter.setBrush(unnamed ? voiceStripOrange : voiceStripCyan);
    for (const auto& place : places_) {
      // Every state other than unnamed falls into the second pass, so cyan marks lie over orange
      // ones where they overlap.
      if (std::holds_alternative<VoiceState::Unnamed>(place.state.value) != unnamed) continue;
      // Around a centre of 40 a mark spans 38.5 to 41.5, and 37.5 to 42.5 under the pointer.
      const double h = hovered_ == place.line ? 5 : 3;
      const double centre = VoiceStripGeometry::centre(place.start, length_, height());
      painter.drawRoundedRect(QRectF(2, centre - h / 2, 6, h), 1, 1);
    }
  }
  // Drawn last, so that nothing covers the line on the left edge.
  painter.fillRect(QRectF(0, 0, 0.5, height()), qColour(Palette::separator, appearance_));
}

void VoiceStrip::mouseMoveEvent(QMouseEvent* event) {
  const auto at = nearest(event->position().y());
  const std::optional<std::int64_t> line = at ? std::optional(places_[*at].line) : std::nullopt;
  // Moves that stay with the same mark, or with none, cause no repaint.
  if (line != hovered_) {
    hovered_ = line;
    update();
  }
}

void VoiceStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Looked up from the press itself and not from the hovered line, so a click works without a move
  // before it.
  if (const auto at = nearest(event->position().y()); at && jump) jump(places_[*at].line);
}

void VoiceStrip::leaveEvent(QEvent*) {
  if (!hovered_) return;
  hovered_.reset();
  update();
}

}  // namespace tallowmere::app
