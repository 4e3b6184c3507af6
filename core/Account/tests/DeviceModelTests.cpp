// Which model names this computer sends and shows of others.
#include <gtest/gtest.h>

#include <string>

#include "core/Account/DeviceModel.hpp"

namespace tallowmere {
namespace {

TEST(DeviceModel, ANameIsOneToSixtyFourPlainCharacters) {
  struct Row {
    std::string name;
    bool accepted;
  };
  // Besides letters and digits, the accepted rows use comma, space, underscore, dot and hyphen.
  // The limit sits between 64 and 65, and an empty name is refused.
  const Row rows[] = {
      {"MacBookPro18,3", true},     {"ThinkPad X1 Carbon Gen 9", true}, {"20XW0055GE_v2.1-b", true},
      {std::string(64, 'a'), true}, {std::string(65, 'a'), false},      {"", false},
      {"Model/Name", false},        {"Laptop (2021)", false},           {"Caf\xc3\xa9 Book", false},
      {"line\nbreak", false},
  };
  // An accepted name comes back unchanged; a refused one is dropped whole, not trimmed.
  for (const auto& row : rows)
    EXPECT_EQ(DeviceModel::accepted(row.name), row.accepted ? std::optional(row.name) : std::nullopt) << row.name;
}

}  // namespace
}  // namespace tallowmere
