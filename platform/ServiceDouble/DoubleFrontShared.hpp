#pragma once

#include <optional>
#include <string>

namespace tallowmere::platform {

// The one double of a test that runs several programs as computers of one account: the test
// stands the double up behind a front of its own and gives every program the front's address, so
// that what one program does on the service the others see.
//
// Only a test build (one configured with the tests) reads TALLOWMERE_TEST_DOUBLE_ADDRESS, and only
// an https address with a host counts. A program given one makes no double of its own and trusts
// the tests' certificates (TALLOWMERE_TEST_TRUSTED_CERTIFICATES) for it; every other build, and a
// test build without the setting, keeps its own double.
namespace DoubleFrontShared {

// The front's address named by the setting in a test build; none otherwise.
std::optional<std::string> testAddress();

}  // namespace DoubleFrontShared
}  // namespace tallowmere::platform
