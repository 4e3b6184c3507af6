#pragma once

namespace tallowmere {

// The places of the desktop's settings that the program points to when a permission or a
// device is missing. Linux desktops share no link scheme for them: the platform layer opens the
// matching panel of the running desktop where it knows one.
enum class SystemSettingsLink {
  microphone,
  systemAudioRecording,  // the screen-capture permission also governs the computer's own audio
  camera,
  soundInput,
};

// What the desktop's page for a link is about, for the words of the button that opens it.
enum class SystemSettingsPage {
  sound,    // the sound settings (devices and levels)
  privacy,  // the desktop's own settings, at a permission
};

}  // namespace tallowmere
