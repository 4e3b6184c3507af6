/*
 * Builds a collapsible group with a switch, a folder row and two notes, and redraws it from the
 * model's folder settings. A click on the switch runs the action it was given and then refresh(),
 * which also decides whether the group opens by itself. The group does not observe the model; its
 * holder calls refresh() when something has changed.
 */
#include "app/Settings/MarkdownCopyGroup.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Settings/FolderRow.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

// The actions are used only during construction and not stored, so the switch's handler below
// captures its own copy of the callback instead of a reference to them.
MarkdownCopyGroup::MarkdownCopyGroup(const Look& look, SetupModel& setup, const SettingsActions& actions,
                                     QWidget* parent)
    : QWidget(parent), setup_(setup) {
  auto* column = columnOn(this, 0);

  heading_ = new QToolButton;
  heading_->setObjectName("settings.advanced");
  heading_->setText(look.words(L10n::settingsAdvanced));
  heading_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  heading_->setAutoRaise(true);
  heading_->setFont(Typography::body());
  heading_->setMinimumHeight(40);
  setColour(heading_, look, Palette::label);
  connect(heading_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  column->addWidget(heading_, 0, Qt::AlignLeft);

  content_ = new QWidget;
  auto* inside = columnOn(content_, 6, {0, 6, 0, 9});
  auto* switchLine = innerRow(10);
  switchLine->addWidget(titleLabel(look, look.words(L10n::markdownCopySwitch), nullptr, true), 1);
  switch_ = switchControl(look, look.words(L10n::markdownCopySwitch), "settings.copySwitch");
  connect(switch_, &QCheckBox::toggled, this, [this, set = actions.setMarkdownCopy](bool on) {
    if (set) set(on);
    refresh();  // the switch shows the model's answer, not the click
  });
  switchLine->addWidget(switch_);
  inside->addLayout(switchLine);

  folder_ = new FolderRow(look, {L10n::copyFolder, look.strings.words(L10n::folderNotChosen), "settings.copyFolder",
                                 "settings.copyFolder.choose", actions.chooseCopyFolder});
  folder_->setContentsMargins(20, 0, 0, 0);
  inside->addWidget(folder_);
  // Both notes are made once with their fixed words; refresh() only shows or hides them.
  unreachable_ = secondaryLabel(look, look.words(L10n::copyFolderUnreachable), "settings.copyFolder.unreachable", true);
  unreachable_->setContentsMargins(20, 0, 0, 0);
  inside->addWidget(unreachable_);
  refused_ = plainLabel(look, look.words(L10n::copyFolderRefused), Typography::callout(), Palette::errorText,
                        "settings.copyFolder.refused", true);
  inside->addWidget(refused_);
  column->addWidget(content_);

  // Remembered before the first refresh(), so that copies already on at the start do not look as
  // if they had just been switched on.
  copiesWereOn_ = setup_.folders().markdownCopyOn();
  // No updates model yet, so only copies open the group at first.
  setExpanded(copiesWereOn_);
  refresh();
}

// Keeps the flag, the arrow and the content's visibility together; setting any of them elsewhere
// would let the heading disagree with what is shown.
void MarkdownCopyGroup::setExpanded(bool expanded) {
  expanded_ = expanded;
  heading_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  content_->setVisible(expanded);
}

void MarkdownCopyGroup::refresh() {
  const bool on = setup_.folders().markdownCopyOn();
  // Opens only on the step from off to on. If copies are on and the person closes the group, later
  // calls find copiesWereOn_ true and leave it closed; switching copies off and on again opens it.
  if (on && !copiesWereOn_ && !expanded_) setExpanded(true);
  copiesWereOn_ = on;
  showChecked(switch_, on);
  folder_->setVisible(on);
  folder_->show(setup_.folders().transcriptsFolder());
  unreachable_->setVisible(on &&
                           setup_.folders().transcriptsFolder().kind == SetupFolders::ChosenFolder::Case::unreachable);
  // Unlike the unreachable note, this one does not depend on copies being on: a refusal may be the
  // very reason they are off. With copies on it is indented by 20 like the folder row, and with
  // that row hidden it starts at the left edge.
  refused_->setVisible(setup_.folders().copyFolderRefused());
  refused_->setContentsMargins(on ? 20 : 0, 0, 0, 0);
}

}  // namespace tallowmere::app::settings
