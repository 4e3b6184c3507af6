#pragma once

#include <optional>

#include "base/Bytes.hpp"

namespace tallowmere::DecodedAudio {

// The audio of an MPEG-4 file held in memory (as a transcription part comes), decoded: its length
// in seconds, the sum of the samples every packet of its best audio stream decodes to over the
// stream's rate, less two of the codec's frames (the priming an encoder puts before the audio and
// the padding of its last frame, a tenth of a second of AAC at 16 kHz). The file's own headers (the durations it
// claims, the edits that would hide part of its packets) are not trusted. None when it is no MPEG-4 file, has no audio
// stream its decoder takes, a packet does not decode, or there is no sound to decode at all.
std::optional<double> seconds(base::ByteView file);

// Keeps FFmpeg's own messages (of every use in the process) off standard error: a program that
// decodes what anyone sends it would otherwise print a line for each damaged file it is sent.
void quietLibraryMessages();

}  // namespace tallowmere::DecodedAudio
