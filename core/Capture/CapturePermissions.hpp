#pragma once

namespace tallowmere {

// The person's answers to the three capture permissions, as the capture engine reads them.
enum class MicrophonePermission { notAsked, allowed, refused };
enum class ScreenPermission { allowed, notGranted };
enum class CameraPermission { allowed, notAsked, refused };

// A choice of input device other than the system's default input. `builtIn` asks for the
// computer's own microphone.
enum class InputDevice { builtIn };

}  // namespace tallowmere
