#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tallowmere {
class FakeService;
struct RulesSentCode;
}  // namespace tallowmere

namespace tallowmere::platform {

// The one-time codes a double "e-mails": they reach no mailbox, so whoever runs the double is
// shown them instead (the double program prints them, a debug build's own double shows them to the
// person), and a test that signs up through the windows reads them from a file.
//
// Only a test build (one configured with the tests) reads TALLOWMERE_TEST_DOUBLE_CODES, and only
// a whole path counts; every other build, and a test build without the setting, writes no file.
// Each code the double sends is then added to that file as one line "<e-mail> <code>", the file
// readable by its owner alone; a link under that name is not followed (nothing is written).
namespace DoubleFrontCodes {

// "code for a@example.org (sign_up): 123456": the line a person reads.
std::string lineOf(const RulesSentCode& sent);
// The file named by the setting in a test build; none otherwise.
std::optional<std::filesystem::path> testFile();
// Has the double tell `shown` of every code it sends from now on, and add it to `file` when one
// is given. `shown` runs on the thread that asked for the code, outside the double's lock.
void follow(FakeService& service, std::function<void(const RulesSentCode&)> shown,
            std::optional<std::filesystem::path> file = std::nullopt);

}  // namespace DoubleFrontCodes
}  // namespace tallowmere::platform
