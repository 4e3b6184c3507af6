#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "base/FileDescriptor.hpp"

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, TheLastHolderClosesItOnce) {
  const int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    base::FileDescriptor first(raw);
    base::FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    base::FileDescriptor third;
    third = std::move(second);
    EXPECT_EQ(third.get(), raw);
    EXPECT_TRUE(isOpen(raw));
  }
  EXPECT_FALSE(isOpen(raw));

  base::FileDescriptor kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int handedOver = kept.release();
  { base::FileDescriptor empty = std::move(kept); }
  EXPECT_TRUE(isOpen(handedOver)) << "a released descriptor belongs to whoever took it";
  ::close(handedOver);
}

TEST(FileDescriptor, FailuresCarryTheSystemsError) {
  base::FileDescriptor readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  auto written = base::writeAll(readOnly.get(), "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), base::SystemError{EBADF});

  auto closed = readOnly.close();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(readOnly.isOpen());
  auto again = readOnly.close();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), base::SystemError{EBADF});
}

// A pipe takes a little at a time while its reader drains it: every byte arrives, in order.
TEST(FileDescriptor, WriteAllHandsOverEveryByte) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  base::FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
  std::string sent(3 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  EXPECT_TRUE(base::writeAll(writeEnd.get(), sent));
  EXPECT_TRUE(writeEnd.close());
  reader.join();
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

}  // namespace
