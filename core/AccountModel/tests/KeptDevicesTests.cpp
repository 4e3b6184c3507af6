// The account's devices as a launch keeps them for the next: what is written reads back the same,
// and nothing else reads as a list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/AccountModel/KeptDevices.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

KeptDevices twoDevices() {
  const auto at = system_clock::time_point(milliseconds(1'798'000'000'250));
  AccountDevice here{base::UUID::random(), "linux", std::string("Study"), at, at, std::nullopt, std::nullopt, true};
  AccountDevice other{base::UUID::random(), "web", std::nullopt, at, at + hours(1), here.id, at + minutes(5), false};
  return {base::UUID::random(), {here, other}, at + hours(2)};
}

TEST(KeptDevices, WhatIsKeptReadsBackTheSame) {
  const auto kept = twoDevices();
  const auto document = kept.encoded();
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(KeptDevices::decoded(*document), kept);
  const KeptDevices none{base::UUID::random(), {}, kept.readAt};
  EXPECT_EQ(KeptDevices::decoded(none.encoded().value()), none) << "an empty list is a list";
}

TEST(KeptDevices, ADocumentWithoutItsAccountMomentOrListReadsAsNothing) {
  const auto document = base::textOf(twoDevices().encoded().value());
  struct Case {
    const char* name;
    std::string text;
  };
  const auto without = [&](const std::string& member) {
    auto object = document;
    const auto at = object.find("\"" + member + "\"");
    // The member's name is replaced by one nobody reads.
    return at == std::string::npos ? std::string("absent") : object.replace(at + 1, member.size(), "x" + member);
  };
  for (const auto& c : {Case{"not JSON", "devices"}, Case{"an array", "[]"}, Case{"no account", without("accountId")},
                        Case{"no moment", without("readAt")}, Case{"no list", without("devices")}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeptDevices::decoded(base::bytesOf(c.text)), std::nullopt) << c.text;
  }
}

}  // namespace
