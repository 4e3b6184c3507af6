#pragma once

#include <chrono>
#include <functional>

namespace tallowmere::testsupport {

// Waits until `happened` holds, looking again after each short pause, and answers whether it did
// within `limit`. For events that give the test no signal of their own (a file growing, a row
// appearing on another thread). The limit is generous on purpose: it only bounds a test that
// would otherwise hang, and a busy machine can take seconds for what usually takes milliseconds.
bool eventually(const std::function<bool()>& happened, std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace tallowmere::testsupport
