#include <gtest/gtest.h>

#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/RecordStoreImages.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

using Image = RecordingDetails::Image;

Image image(int n, const std::string& fileName, std::int64_t created) {
  Image i;
  i.id = uuid(800 + n);
  i.fileName = fileName;
  i.createdAt = at(created);
  i.bytes = 1000 + n;
  i.pixelWidth = 640;
  i.pixelHeight = 480;
  return i;
}

class ImageRowsTest : public StoreFixture {
 protected:
  SQLResult<void> sync(const base::UUID& record, std::vector<Image> images, std::int64_t moment) {
    RecordingDetails details;
    details.id = record;
    details.images = std::move(images);
    SQLResult<void> answer;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      answer = RecordStoreImages{storeDevice}.syncImages(db, record, details, at(moment));
      if (!answer) return std::unexpected(answer.error());
      return false;
    });
    return answer;
  }
  // Every row of the record's images, tombstones too, by id.
  std::map<base::UUID, ImageRow> rows(const base::UUID& record) {
    std::map<base::UUID, ImageRow> out;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto read = RecordRows::readImages(db, "recordID = ?", {stored::id(record)}))
        for (auto& row : read->rows) out.emplace(row.id, row);
      return false;
    });
    return out;
  }
};

TEST_F(ImageRowsTest, RowsFollowTheDetailsAndOnlyChangesAreWritten) {
  ASSERT_TRUE(sync(uuid(1), {image(1, "a.png", 5), image(2, "b.png", 6)}, 100));
  auto first = rows(uuid(1));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[uuid(801)].createdAt, at(5));
  EXPECT_EQ(first[uuid(801)].updatedAt, at(100));
  EXPECT_EQ(first[uuid(801)].bytes, 1001);

  // Unchanged details write nothing: the stored update times stay.
  ASSERT_TRUE(sync(uuid(1), {image(1, "a.png", 5), image(2, "b.png", 6)}, 200));
  EXPECT_EQ(rows(uuid(1)), first);

  // A new file name is written with the new moment and keeps the first createdAt; the image no
  // longer listed gets a tombstone.
  auto renamed = image(1, "a-2.png", 99);
  ASSERT_TRUE(sync(uuid(1), {renamed}, 300));
  auto second = rows(uuid(1));
  EXPECT_EQ(second[uuid(801)].fileName, "a-2.png");
  EXPECT_EQ(second[uuid(801)].createdAt, at(5));
  EXPECT_EQ(second[uuid(801)].updatedAt, at(300));
  EXPECT_EQ(second[uuid(802)].deletedAt, at(300));

  // A later refresh leaves the tombstone where it is; the image coming back is revived with its
  // first createdAt.
  ASSERT_TRUE(sync(uuid(1), {renamed}, 400));
  EXPECT_EQ(rows(uuid(1))[uuid(802)].deletedAt, at(300));
  ASSERT_TRUE(sync(uuid(1), {renamed, image(2, "b.png", 77)}, 500));
  auto back = rows(uuid(1))[uuid(802)];
  EXPECT_FALSE(back.deletedAt);
  EXPECT_EQ(back.createdAt, at(6));
  EXPECT_EQ(back.updatedAt, at(500));
}

TEST_F(ImageRowsTest, AnImageIdHeldByAnotherRecordOrAnUnreadableRowDoesNotFailTheWrite) {
  ASSERT_TRUE(sync(uuid(1), {image(1, "a.png", 5)}, 100));
  // A copied folder whose details list the same image under another record.
  ASSERT_TRUE(sync(uuid(2), {image(1, "a.png", 5), image(3, "c.png", 7)}, 200));
  EXPECT_EQ(rows(uuid(1)).size(), 1u);
  EXPECT_EQ(rows(uuid(2)).size(), 1u);
  EXPECT_EQ(rows(uuid(1))[uuid(801)].updatedAt, at(100));

  // A row of the record that does not decode is left out of the read, and left alone.
  exec("UPDATE images SET createdAt = 'not a moment' WHERE id = ?", {stored::id(uuid(803))});
  ASSERT_TRUE(sync(uuid(2), {image(3, "c.png", 7)}, 300));
  EXPECT_EQ(value("SELECT createdAt FROM images WHERE id = ?", {stored::id(uuid(803))}), SQLValue("not a moment"));
}

}  // namespace
}  // namespace tallowmere::testing
