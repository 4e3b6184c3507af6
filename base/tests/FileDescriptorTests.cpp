/*
 * Exercises the owning FileDescriptor and the functions that read or write whole buffers, using
 * real descriptors: /dev/null, a pipe, a socket pair and a file. Ownership is checked through the
 * wrapper and by asking the kernel about the raw number. The transfer functions take that raw
 * number, so the wrapper must live through the call.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "base/FileDescriptor.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace {

// F_GETFD just reads the descriptor's flags, so asking changes nothing. The answer concerns the
// number: once closed, it may be given to the next file opened.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, TheLastHolderClosesItOnce) {
  const int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    base::FileDescriptor first(raw);
    base::FileDescriptor second(std::move(first));
    // A moved-from descriptor must count as closed, or its destructor would close the number a
    // second time.
    EXPECT_FALSE(first.isOpen());
    base::FileDescriptor third;
    third = std::move(second);
    EXPECT_EQ(third.get(), raw);
    EXPECT_TRUE(isOpen(raw));
  }
  // Has to come before the next open, which may receive the same number.
  EXPECT_FALSE(isOpen(raw));

  base::FileDescriptor kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  // release() gives the number up without closing it, so neither `kept` nor `empty` may close it
  // afterwards, and the test does so itself.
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
  // Closing an already closed descriptor is reported as EBADF and does not pass as a success.
  auto again = readOnly.close();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), base::SystemError{EBADF});
}

// A pipe takes a little at a time while its reader drains it: every byte arrives, in order.
TEST(FileDescriptor, WriteAllHandsOverEveryByte) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  base::FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
  // 3 MiB is far more than a pipe holds by default, so the write can finish only while the reader
  // thread drains it.
  std::string sent(3 * 1024 * 1024, '\0');
  // The pattern repeats every 251 bytes, which does not divide 4096, so a lost or doubled buffer
  // shifts what follows and shows.
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
      // A signal may interrupt the read before it has any data; that is not the end of the stream.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  EXPECT_TRUE(base::writeAll(writeEnd.get(), sent));
  // Closing the last write end gives the reader its end of file. Without it the reader would block
  // and join() would never return.
  EXPECT_TRUE(writeEnd.close());
  reader.join();
  EXPECT_EQ(received.size(), sent.size());
  // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
  EXPECT_TRUE(received == sent);
}

// A packet socket hands over one packet a read, so a whole read must go on across three of them;
// where the sender has gone, it answers what came before the end.
TEST(FileDescriptor, ReadAllGoesOnAcrossShortReadsUntilTheEnd) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  base::FileDescriptor reading(ends[0]), sending(ends[1]);
  for (std::string_view packet : {"abc", "de", "f", "gh"}) ASSERT_TRUE(base::writeAll(sending.get(), packet));
  // Six bytes are exactly "abc", "de" and "f". The read must stop at that packet edge and leave
  // "gh" queued.
  std::vector<std::uint8_t> into(6);
  auto got = base::readAll(reading.get(), into.data(), into.size());
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 6u);
  EXPECT_EQ(std::string(into.begin(), into.end()), "abcdef");
  // The queued "gh" outlives its sender, with the end of the stream behind it: the next read asks
  // for 6 bytes and succeeds with 2.
  EXPECT_TRUE(sending.close());
  into.assign(6, 0);
  got = base::readAll(reading.get(), into.data(), into.size());
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 2u);
  EXPECT_EQ(std::string(into.begin(), into.begin() + 2), "gh");
}

// Reads and writes at an offset answer what the file holds there and never move the position.
TEST(FileDescriptor, ReadsAndWritesAtAnOffsetLeaveThePositionAlone) {
  tallowmere::testsupport::TemporaryFolder folder("file-descriptor");
  const auto file = folder.path() / "at";
  base::FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd.isOpen());
  ASSERT_TRUE(base::writeAll(fd.get(), "0123456789"));
  const std::string patch = "ab";
  // Replaces the digits 3 and 4. The position stays at 10, where writing the ten digits left it.
  ASSERT_TRUE(base::writeAllAt(fd.get(), reinterpret_cast<const std::uint8_t*>(patch.data()), patch.size(), 3));
  EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 10);

  // The file is 10 bytes long: 5 bytes asked at offset 8 give 2, and asking at or past the end
  // gives 0 bytes without an error.
  struct Case {
    std::int64_t offset;
    std::size_t asked;
    std::string read;  // short where the file ends first
  } cases[] = {{0, 10, "012ab56789"}, {3, 4, "ab56"}, {8, 5, "89"}, {10, 3, ""}, {20, 3, ""}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> into(c.asked);
    auto got = base::readAllAt(fd.get(), into.data(), into.size(), c.offset);
    ASSERT_TRUE(got) << c.offset;
    EXPECT_EQ(std::string(into.begin(), into.begin() + std::ptrdiff_t(*got)), c.read) << c.offset;
  }
  EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 10);

  std::uint8_t byte = 0;
  base::FileDescriptor writeOnly(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
  // The file has content, so the error comes from the way the descriptor was opened and not from
  // the end of the file.
  EXPECT_EQ(base::readAll(writeOnly.get(), &byte, 1).error(), base::SystemError{EBADF});
  EXPECT_EQ(base::readAllAt(writeOnly.get(), &byte, 1, 0).error(), base::SystemError{EBADF});
  base::FileDescriptor readOnly(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(base::writeAllAt(readOnly.get(), &byte, 1, 0).error(), base::SystemError{EBADF});
}

}  // namespace
