#pragma once

#include <filesystem>
#include <optional>

namespace tallowmere {
class FakeService;
}

namespace tallowmere::platform {

// The one-time codes of the program's own double, where a test of the whole program can read
// them: the double's "e-mails" reach no mailbox, so a test that signs up through the windows has
// no other way to learn the code a person would read there.
//
// Only a test build (one configured with the tests) reads TALLOWMERE_TEST_DOUBLE_CODES, and only
// a whole path counts; every other build, and a test build without the setting, leaves the double
// as it is. Each code the double sends is then added to that file as one line "<e-mail> <code>",
// the file readable by its owner alone.
namespace DoubleFrontCodes {

// The file named by the setting in a test build; none otherwise.
std::optional<std::filesystem::path> testFile();
// Has the double write its codes to `file` from now on.
void writeTo(FakeService& service, const std::filesystem::path& file);
// Both, for the program's double: what the setting asks, or nothing.
void followTestSetting(FakeService& service);

}  // namespace DoubleFrontCodes
}  // namespace tallowmere::platform
