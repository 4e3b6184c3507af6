/*
 * Makes box layouts with their gap and margins set in one call, each public function passing a new
 * layout through measuredLayout(). The owner variants install the layout on the given widget, the
 * inner ones return a layout without a parent for the caller to add to another, and the last two
 * make the widget as well.
 */
#include "app/UI/Layouts.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

namespace tallowmere::app {
namespace {

template <typename Layout>
Layout* measuredLayout(Layout* layout, int spacing, std::optional<QMargins> margins) {
  // No value differs from zero margins: nullopt leaves the layout's margins alone, while
  // QMargins{} sets all four to 0.
  if (margins) layout->setContentsMargins(*margins);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

QVBoxLayout* columnOn(QWidget* owner, int spacing, QMargins margins) {
  return measuredLayout(new QVBoxLayout(owner), spacing, margins);
}

QHBoxLayout* rowOn(QWidget* owner, int spacing, QMargins margins) {
  return measuredLayout(new QHBoxLayout(owner), spacing, margins);
}

QVBoxLayout* innerColumn(int spacing) { return measuredLayout(new QVBoxLayout, spacing, std::nullopt); }

QVBoxLayout* innerColumn(int spacing, QMargins margins) { return measuredLayout(new QVBoxLayout, spacing, margins); }

QHBoxLayout* innerRow(int spacing) { return measuredLayout(new QHBoxLayout, spacing, std::nullopt); }

QHBoxLayout* innerRow(int spacing, QMargins margins) { return measuredLayout(new QHBoxLayout, spacing, margins); }

LaidOutWidget<QHBoxLayout> rowWidget(int spacing, QMargins margins, QWidget* parent) {
  // With a null parent the new widget is the caller's to place or delete.
  auto* widget = new QWidget(parent);
  return {widget, rowOn(widget, spacing, margins)};
}

LaidOutWidget<QVBoxLayout> columnWidget(int spacing, QMargins margins, QWidget* parent) {
  auto* widget = new QWidget(parent);
  return {widget, columnOn(widget, spacing, margins)};
}

}  // namespace tallowmere::app
