/*
 * Checks who holds a secret's bytes and where: taking over a plain buffer wipes it, a move passes
 * the same block on, and a second block comes only from an explicit copy. The tests compare block
 * addresses as well as contents, since equal bytes alone would not tell a move from a copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "base/SecretBytes.hpp"

namespace {

static_assert(!std::is_copy_constructible_v<base::SecretBytes> && !std::is_copy_assignable_v<base::SecretBytes>,
              "a secret is copied only when asked for");

TEST(SecretBytes, TakingOverWipesTheBytesWhereTheyWere) {
  base::Bytes read{1, 2, 3, 4, 5, 6, 7, 8};
  // Noted before the call, because afterwards the vector is empty and its size says nothing of how
  // many bytes to check.
  const auto* where = read.data();
  const auto size = read.size();
  auto secret = base::SecretBytes::takingOver(read);
  EXPECT_TRUE(std::ranges::equal(secret.view(), base::Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(read.empty());
  // The vector keeps its block after `clear`: what it held there is gone.
  EXPECT_TRUE(std::all_of(where, where + size, [](std::uint8_t byte) { return byte == 0; }));
}

TEST(SecretBytes, AMoveHandsTheBlockOverAndACopyIsExplicit) {
  base::SecretBytes secret(base::Bytes{9, 8, 7});
  const auto* block = secret.view().data();
  base::SecretBytes moved(std::move(secret));
  EXPECT_EQ(moved.view().data(), block);
  EXPECT_TRUE(secret.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty by design
  auto copied = moved.copy();
  // Both objects are alive here, so different addresses prove two separate blocks.
  EXPECT_NE(copied.view().data(), block);
  EXPECT_TRUE(std::ranges::equal(copied.view(), moved.view()));
  base::SecretBytes assigned;
  assigned = std::move(copied);
  EXPECT_EQ(assigned.size(), 3u);
  EXPECT_TRUE(base::SecretBytes().view().empty());
}

}  // namespace
