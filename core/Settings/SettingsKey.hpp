/*
 * Names each stored setting once as an enum case and once as the text under which the store holds
 * it. Code passes the enum case around, and the text table turns it into the store's key at the
 * last moment. Erasing all settings walks the same table, so a new setting needs both its case and
 * its row.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The keys of every setting, in declaration order. Each raw text is also the name of the
// `Settings` property that uses it (except "settingsVersion", read through `version`).
enum class SettingsKey {
  // The integer that the Settings constructor compares with its current version. It is the one key
  // that constructor writes.
  settingsVersion,
  engine,
  userName,
  openAIKeyState,
  // Its presence is half of the test for the Markdown copy migration, which applies to stores at
  // version 4 or below.
  transcriptsFolderBookmark,
  recordingFolders,
  microphoneOn,
  systemAudioOn,
  hasReceivedSystemAudio,
  firstLaunchDone,
  // Holds a JSON object as bytes, as libraryWindowFrame does. If a member is missing or not a
  // number, the whole value reads as absent.
  meetingDetailsWindowOrigin,
  maximumRecordingHours,
  libraryWindowFrame,
  // Whether this key is present matters as well as its value: a stored false also rules out the
  // Markdown copy migration.
  markdownCopyOn,
  showDayHeadings,
  factsPaneShown,
  factsPaneView,
  exportFormat,
  screenOn,
  videoPaneHidden,
  speakerLanesExpanded,
  videoPaneHeight,
  screenQuality,
  exportIncludesRecording,
  loginItemRegisteredOnce,
  meetingWindowShown,
  cameraOn,
  cameraDevice,
  syncOn,
  lastDailyStateDay,
  meetingAttendeesOpen,
  meetingScreenshotsOpen,
  recordingsSyncAnswer,
  approvalsGiven,
  approvalsReceived,
  wholeExportIncludesRecordings,
  updatesOn,
  updateChannel,
  updateChannelSince,
  lastRunBuild,
  updatedFromBuild,
  updatesOffNoticeShown,
  transcriptionTransport,
  reportsNotifiedThrough,
  lastUpdateCheckAt,
  ownService,
};

}  // namespace tallowmere

// A specialization has to be declared in a namespace that encloses its template, so this stands at
// global scope, after the enum's namespace is closed.
template <>
struct base::EnumTexts<tallowmere::SettingsKey> {
  using E = tallowmere::SettingsKey;
  // The texts are what saved stores contain, so changing one cuts off the value saved under the
  // old text, while reordering the enum changes no stored key. The size must match the rows: a row
  // too many does not compile, and a row too few leaves a last entry that pairs settingsVersion
  // with an empty text.
  static constexpr std::array<std::pair<E, std::string_view>, 46> cases{{
      {E::settingsVersion, "settingsVersion"},
      {E::engine, "engine"},
      {E::userName, "userName"},
      {E::openAIKeyState, "openAIKeyState"},
      {E::transcriptsFolderBookmark, "transcriptsFolderBookmark"},
      {E::recordingFolders, "recordingFolders"},
      {E::microphoneOn, "microphoneOn"},
      {E::systemAudioOn, "systemAudioOn"},
      {E::hasReceivedSystemAudio, "hasReceivedSystemAudio"},
      {E::firstLaunchDone, "firstLaunchDone"},
      {E::meetingDetailsWindowOrigin, "meetingDetailsWindowOrigin"},
      {E::maximumRecordingHours, "maximumRecordingHours"},
      {E::libraryWindowFrame, "libraryWindowFrame"},
      {E::markdownCopyOn, "markdownCopyOn"},
      {E::showDayHeadings, "showDayHeadings"},
      {E::factsPaneShown, "factsPaneShown"},
      {E::factsPaneView, "factsPaneView"},
      {E::exportFormat, "exportFormat"},
      {E::screenOn, "screenOn"},
      {E::videoPaneHidden, "videoPaneHidden"},
      {E::speakerLanesExpanded, "speakerLanesExpanded"},
      {E::videoPaneHeight, "videoPaneHeight"},
      {E::screenQuality, "screenQuality"},
      {E::exportIncludesRecording, "exportIncludesRecording"},
      {E::loginItemRegisteredOnce, "loginItemRegisteredOnce"},
      {E::meetingWindowShown, "meetingWindowShown"},
      {E::cameraOn, "cameraOn"},
      {E::cameraDevice, "cameraDevice"},
      {E::syncOn, "syncOn"},
      {E::lastDailyStateDay, "lastDailyStateDay"},
      {E::meetingAttendeesOpen, "meetingAttendeesOpen"},
      {E::meetingScreenshotsOpen, "meetingScreenshotsOpen"},
      {E::recordingsSyncAnswer, "recordingsSyncAnswer"},
      {E::approvalsGiven, "approvalsGiven"},
      {E::approvalsReceived, "approvalsReceived"},
      {E::wholeExportIncludesRecordings, "wholeExportIncludesRecordings"},
      {E::updatesOn, "updatesOn"},
      {E::updateChannel, "updateChannel"},
      {E::updateChannelSince, "updateChannelSince"},
      {E::lastRunBuild, "lastRunBuild"},
      {E::updatedFromBuild, "updatedFromBuild"},
      {E::updatesOffNoticeShown, "updatesOffNoticeShown"},
      {E::transcriptionTransport, "transcriptionTransport"},
      {E::reportsNotifiedThrough, "reportsNotifiedThrough"},
      {E::lastUpdateCheckAt, "lastUpdateCheckAt"},
      {E::ownService, "ownService"},
  }};
};
