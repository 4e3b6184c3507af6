/*
 * Checks that the in-memory store keeps its four kinds of value apart and lists its keys in order.
 * Other settings tests rest on this strictness when they check the kind a value was stored as.
 */
#include <gtest/gtest.h>

#include "core/Settings/MemoryStore.hpp"

namespace {

using namespace tallowmere;

TEST(MemoryStore, EachKindReadsOnlyAsItself) {
  MemoryStore store;
  EXPECT_FALSE(store.boolean("k"));
  EXPECT_FALSE(store.integer("k"));
  EXPECT_FALSE(store.string("k"));
  EXPECT_FALSE(store.data("k"));

  // Each write below reuses one key, so it also shows that a new kind replaces the old one.
  store.setBoolean(true, "k");
  EXPECT_EQ(store.boolean("k"), true);
  EXPECT_FALSE(store.integer("k"));
  EXPECT_FALSE(store.string("k"));

  // The value 1 is the likeliest to be taken for true, so it is the one tried against the Boolean
  // reader.
  store.setInteger(1, "k");
  EXPECT_EQ(store.integer("k"), 1);
  EXPECT_FALSE(store.boolean("k"));

  store.setString("text", "k");
  EXPECT_EQ(store.string("k"), "text");
  EXPECT_FALSE(store.data("k"));

  store.setData(base::bytesOf("text"), "k");
  EXPECT_EQ(store.data("k"), base::bytesOf("text"));
  EXPECT_FALSE(store.string("k"));
}

TEST(MemoryStore, RemovingAndListingKeys) {
  MemoryStore store;
  EXPECT_TRUE(store.keys().empty());
  // Removing a key that was never stored must do nothing.
  store.remove("absent");
  EXPECT_FALSE(store.boolean("absent"));
  // Written in reverse, so the listing below proves sorting and not insertion order.
  store.setInteger(2, "b");
  store.setInteger(1, "a");
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"a", "b"}));
  store.remove("b");
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"a"}));
}

}  // namespace
