#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

// The pieces the person, selection and series facts are built from. Every outside text (names,
// titles) is shown as plain text.
namespace tallowmere::app::FactsBlocks {

// A label in the callout style, wrapping, in the secondary or the primary colour.
QLabel* words(const QString& text, Appearance appearance, QWidget* parent, bool secondary = true);
// The facts' heading: the name in the serif title style over a subtitle; `tag` beside the name.
QWidget* heading(const QString& name, const QString& tag, const QString& subtitle, Appearance appearance,
                 QWidget* parent);
// A heading over label and value lines (the value at the trailing edge, shown as it stands).
QWidget* facts(const QString& title, const std::vector<std::pair<QString, QString>>& rows, Appearance appearance,
               QWidget* parent);
// A heading over the first five of the records (title and day; a record gone from the library
// leaves its line out) and a link that shows all of them.
QWidget* records(const PeopleModel& model, const L10n::Strings& strings, const QString& title,
                 const std::vector<base::UUID>& ids, const QString& link, const QString& linkID,
                 std::function<void()> show, Appearance appearance, QWidget* parent);
// A footer-style button, sized to its words.
QPushButton* button(const QString& title, const QString& identifier, QWidget* parent);

}  // namespace tallowmere::app::FactsBlocks
