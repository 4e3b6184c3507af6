/*
 * Records the stack of a crashing process, or of a main thread that no longer responds, as a text
 * capture in a pending folder. Setup opens the crash file and fills static buffers in advance,
 * because a signal handler must not allocate or lock; the handler then walks the stack, matches
 * addresses to modules and writes. A hang capture shares the module tables and the writer, but
 * runs on an ordinary thread that signals the main thread and waits for its frames. It needs
 * install and watchMainThread to have run first, and setAllowed gates both kinds.
 */
#include "platform/Crash/CrashHandler.hpp"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/syscall.h>
// Local unwinding only: the lighter library that walks the running process's own stack.
#define UNW_LOCAL_ONLY
#include <libunwind.h>
#undef UNW_LOCAL_ONLY
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace tallowmere::platform::CrashHandler {

namespace {

constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
// Fixed bounds let the tables be static and the frame arrays live on the stack. Frames in modules
// past the limit find no module, and a deeper stack keeps its innermost 256 frames.
constexpr int crashMostModules = 512;
constexpr int crashMostFrames = 256;
// A thread that overflowed its stack has no room left for a handler. With 8-byte addresses,
// crashWriteCapture needs about 7.5 KB here: 2048 bytes of frames, 1024 of module indexes, 512
// flags and the 4096-byte write buffer.
constexpr std::size_t crashAltStackSize = 64 * 1024;

struct CrashModule {
  std::uintptr_t base = 0;  // load bias: offsets are addresses minus this, as the symbol table has them
  // Executable ranges, each with its end excluded; segments past the fourth are not recorded.
  std::uintptr_t textStart[4] = {};
  std::uintptr_t textEnd[4] = {};
  int textRanges = 0;
  char buildID[41] = {};  // hex, at most 20 bytes
  char name[128] = {};    // file name only: the capture never holds a folder
};

// Two tables: a refresh fills the one not in use and then switches, so a signal in the middle of a
// refresh still sees a whole table.
CrashModule crashModuleTables[2][crashMostModules];
int crashModuleCounts[2] = {};
// Readers load this index once and use it for both table and count, so a switch in between cannot
// mix the two.
std::atomic<int> crashModuleTableInUse{0};

std::atomic<bool> crashReportingAllowed{false};
// -1 while no capture file is open, which also keeps the crash handler from writing.
std::atomic<int> crashCaptureFile{-1};
// Never cleared: when a second thread crashes during a capture, it skips the writing and goes on
// to the default action.
std::atomic<bool> crashHandlerEntered{false};
char crashBuild[64] = {};
char crashCapturePath[4096] = {};
char crashCaptureFileName[64] = {};
char crashPendingFolder[4096] = {};
alignas(16) char crashMainAltStack[crashAltStackSize];

// A writer on static storage that only calls write(2).
class CrashWriter {
 public:
  explicit CrashWriter(int fd) : fd_(fd) {}
  ~CrashWriter() { flush(); }
  void text(const char* text) {
    for (; *text; ++text) put(*text);
  }
  void decimal(std::int64_t value) {
    if (value < 0) {
      put('-');
      // Adding 1 before negating keeps the lowest 64-bit value from overflowing: -5 becomes 4,
      // then 5 as unsigned.
      digits(static_cast<std::uint64_t>(-(value + 1)) + 1, 10);
    } else {
      digits(static_cast<std::uint64_t>(value), 10);
    }
  }
  void hex(std::uint64_t value) { digits(value, 16); }
  void put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
  void flush() {
    std::size_t done = 0;
    // write may take only part of the buffer, so the loop goes on from there. On an error the rest
    // is dropped, so a full disk cannot hold the handler in a loop.
    while (done < used_) {
      ssize_t wrote = ::write(fd_, buffer_ + done, used_ - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    used_ = 0;
  }

 private:
  void digits(std::uint64_t value, unsigned base) {
    // Digits come out lowest first and are put in reverse. The largest 64-bit value has 20 decimal
    // digits, and the do loop still gives one digit for 0.
    char reversed[24];
    int count = 0;
    do {
      reversed[count++] = "0123456789abcdef"[value % base];
      value /= base;
    } while (value);
    while (count) put(reversed[--count]);
  }
  int fd_;
  char buffer_[4096];
  std::size_t used_ = 0;
};

// Cuts the text to size - 1 characters and always terminates it; size must be at least 1.
void crashCopy(char* into, std::size_t size, const char* from) {
  std::size_t length = std::strlen(from);
  if (length >= size) length = size - 1;
  std::memcpy(into, from, length);
  into[length] = '\0';
}

void crashReadBuildID(const dl_phdr_info* info, CrashModule& module) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    const char* at = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
    const char* end = at + header.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
      const char* name = at + sizeof(ElfW(Nhdr));
      // Name and descriptor are each padded to a multiple of 4 bytes: a length of 5 takes up (5 +
      // 3) & ~3 = 8.
      const char* desc = name + ((note->n_namesz + 3) & ~3u);
      // The name length of 4 counts the terminating NUL of "GNU".
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        unsigned length = note->n_descsz > 20 ? 20 : note->n_descsz;
        for (unsigned b = 0; b < length; ++b) {
          // Unsigned, because a negative char would index before the digit string. 0xAB gives 'a',
          // then 'b'.
          auto byte = static_cast<unsigned char>(desc[b]);
          module.buildID[2 * b] = "0123456789abcdef"[byte >> 4];
          module.buildID[2 * b + 1] = "0123456789abcdef"[byte & 15];
        }
        module.buildID[2 * length] = '\0';
        return;
      }
      at = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
}

// Called by dl_iterate_phdr for each loaded object; a nonzero answer stops the iteration. The
// count rises only at the end, so an object given up halfway leaves its slot to the next one.
int crashAddModule(dl_phdr_info* info, std::size_t, void* data) {
  auto* table = static_cast<int*>(data);  // the table being filled
  int& count = crashModuleCounts[*table];
  if (count >= crashMostModules) return 1;
  CrashModule& module = crashModuleTables[*table][count];
  module = CrashModule{};
  module.base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum && module.textRanges < 4; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD || !(header.p_flags & PF_X)) continue;
    module.textStart[module.textRanges] = info->dlpi_addr + header.p_vaddr;
    module.textEnd[module.textRanges] = info->dlpi_addr + header.p_vaddr + header.p_memsz;
    ++module.textRanges;
  }
  // Without executable code, no frame can lie in the module.
  if (module.textRanges == 0) return 0;
  const char* path = info->dlpi_name;
  char executable[4096];
  if (!path || !*path) {  // the program itself
    // readlink does not terminate its result, hence the spare byte. If it fails, the path is empty
    // and the program is left out below.
    ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    executable[length > 0 ? length : 0] = '\0';
    path = executable;
  }
  const char* slash = std::strrchr(path, '/');
  crashCopy(module.name, sizeof module.name, slash ? slash + 1 : path);
  if (!module.name[0]) return 0;
  crashReadBuildID(info, module);
  ++count;
  return 0;
}

// The module whose text holds the address, or -1.
int crashModuleOf(const CrashModule* table, int count, std::uintptr_t address) {
  for (int m = 0; m < count; ++m)
    for (int r = 0; r < table[m].textRanges; ++r)
      if (address >= table[m].textStart[r] && address < table[m].textEnd[r]) return m;
  return -1;
}

std::int64_t crashNowMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Walks the stack of the signal's `context` into `frames` (at most crashMostFrames of them), the
// interrupted place first, and answers how many it found. Safe in a signal handler.
int crashWalkFrames(void* context, std::uintptr_t* frames) {
  int count = 0;
  unw_cursor_t cursor;
  // The flag tells libunwind that the context comes from a signal: its first address is the
  // interrupted instruction itself, not a return address.
  if (unw_init_local2(&cursor, static_cast<unw_context_t*>(context), UNW_INIT_SIGNAL_FRAME) == 0) {
    do {
      unw_word_t ip = 0;
      if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
      frames[count++] = ip;
    } while (count < crashMostFrames && unw_step(&cursor) > 0);
  }
  return count;
}

void crashWriteCapture(int fd, int signalNumber, const siginfo_t* info, void* context) {
  std::uintptr_t frames[crashMostFrames];
  const int frameCount = crashWalkFrames(context, frames);

  int tableIndex = crashModuleTableInUse.load();
  const CrashModule* table = crashModuleTables[tableIndex];
  int count = crashModuleCounts[tableIndex];
  bool used[crashMostModules] = {};
  int moduleOf[crashMostFrames];
  // Frames are matched before anything is written, because the module lines come first and list
  // only modules that some frame uses.
  for (int f = 0; f < frameCount; ++f) {
    moduleOf[f] = crashModuleOf(table, count, frames[f]);
    if (moduleOf[f] >= 0) used[moduleOf[f]] = true;
  }

  CrashWriter out(fd);
  out.text("capture 1\nkind crash\nbuild ");
  out.text(crashBuild);
  out.text("\ntime ");
  out.decimal(crashNowMilliseconds());
  out.text("\nsignal ");
  out.decimal(signalNumber);
  out.text("\ncode ");
  out.decimal(info ? info->si_code : 0);
  out.put('\n');
  for (int m = 0; m < count; ++m) {
    if (!used[m]) continue;
    out.text("module ");
    out.decimal(m);
    out.put(' ');
    // The "0" keeps the field filled when a module has no build ID.
    out.text(table[m].buildID[0] ? table[m].buildID : "0");
    out.put(' ');
    out.text(table[m].name);
    out.put('\n');
  }
  out.text("thread 1\n");
  for (int f = 0; f < frameCount; ++f) {
    out.text("frame ");
    if (moduleOf[f] >= 0) {
      out.decimal(moduleOf[f]);
      out.put(' ');
      // The offset does not depend on where the module was loaded: base 0x7f0000000000 and address
      // 0x7f0000001234 give 1234.
      out.hex(frames[f] - table[moduleOf[f]].base);
    } else {
      out.text("- -");
    }
    out.put(' ');
    out.hex(frames[f]);
    out.put('\n');
  }
  out.text("end\n");
  // The writer's destructor would flush only after the fsync, leaving the last bytes out of it.
  out.flush();
  ::fsync(fd);
}

void crashOnSignal(int signalNumber, siginfo_t* info, void* context) {
  int fd = crashCaptureFile.load();
  // The exchange comes last in the condition, so a signal that arrives while reporting is off does
  // not use up the one capture.
  if (crashReportingAllowed.load() && fd >= 0 && !crashHandlerEntered.exchange(true))
    crashWriteCapture(fd, signalNumber, info, context);
  // The default action, then the same signal again: the process dies of it as it would have.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signalNumber, &fallback, nullptr);
  ::raise(signalNumber);
}

// Samples of the main thread: the signal's handler fills the slot and posts the semaphore.
int crashSampleSignal() { return SIGRTMIN + 5; }
std::atomic<pid_t> crashMainThread{0};
// Filled by the main thread inside the handler and read by the sampling thread only after the
// semaphore was posted.
std::uintptr_t crashSampleFrames[crashMostFrames];
std::atomic<int> crashSampleFrameCount{0};
sem_t crashSampleDone;
std::mutex crashSampling;  // one sample at a time; never touched by a signal handler

void crashOnSample(int, siginfo_t*, void* context) {
  // Frames first, then the count, then the post: whoever wakes from the semaphore finds a complete
  // sample.
  crashSampleFrameCount.store(crashWalkFrames(context, crashSampleFrames));
  ::sem_post(&crashSampleDone);
}

std::string crashRandomName(const char* prefix) {
  std::random_device random;
  // Two 32-bit draws make 64 bits, written from the top four bits down as 16 digits, leading zeros
  // included.
  std::uint64_t name = (std::uint64_t{random()} << 32) | random();
  std::string text = prefix;
  for (int shift = 60; shift >= 0; shift -= 4) text.push_back("0123456789abcdef"[(name >> shift) & 15]);
  return text;
}

// Registers the memory for the calling thread only; it must stay allocated as long as it is
// registered.
void crashGiveAltStack(void* memory) {
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = crashAltStackSize;
  stack.ss_flags = 0;
  ::sigaltstack(&stack, nullptr);
}

}  // namespace

// For ordinary threads only, as the loader takes a lock, and one call at a time, since two would
// fill the same table. Libraries loaded later are unknown until the next call.
void refreshModules() {
  int next = 1 - crashModuleTableInUse.load();
  crashModuleCounts[next] = 0;
  ::dl_iterate_phdr(crashAddModule, &next);
  crashModuleTableInUse.store(next);
}

bool install(const std::filesystem::path& pendingFolder, std::string_view build) {
  if (crashCaptureFile.load() >= 0) return true;
  std::error_code error;
  std::filesystem::create_directories(pendingFolder, error);

  std::random_device random;
  std::uint64_t name = (std::uint64_t{random()} << 32) | random();
  char fileName[64] = "capture-";
  std::size_t at = std::strlen(fileName);
  for (int shift = 60; shift >= 0; shift -= 4) fileName[at++] = "0123456789abcdef"[(name >> shift) & 15];
  fileName[at] = '\0';
  auto path = (pendingFolder / fileName).string();
  // Opened ahead of any crash, so the handler needs nothing but the descriptor. O_EXCL refuses an
  // existing file, and O_CLOEXEC keeps the descriptor from programs started later.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;

  crashCopy(crashCaptureFileName, sizeof crashCaptureFileName, fileName);
  crashCopy(crashPendingFolder, sizeof crashPendingFolder, pendingFolder.string().c_str());
  crashCopy(crashCapturePath, sizeof crashCapturePath, path.c_str());
  // A string_view need not end in NUL, so the build is copied by length and cut to 63 characters.
  std::size_t buildLength = build.size() < sizeof crashBuild - 1 ? build.size() : sizeof crashBuild - 1;
  std::memcpy(crashBuild, build.data(), buildLength);
  crashBuild[buildLength] = '\0';
  refreshModules();

  // Bring libunwind's lazily made state into being now, outside any signal handler.
  unw_context_t warmContext;
  unw_cursor_t warmCursor;
  unw_getcontext(&warmContext);
  unw_init_local(&warmCursor, &warmContext);
  unw_step(&warmCursor);

  crashGiveAltStack(crashMainAltStack);
  struct sigaction action {};
  action.sa_sigaction = crashOnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : crashSignals) ::sigaction(signalNumber, &action, nullptr);
  // Stored last: once the handler can see the descriptor, the names and the module table are in
  // place.
  crashCaptureFile.store(fd);
  return true;
}

void setAllowed(bool allowed) { crashReportingAllowed.store(allowed); }

void prepareThread() {
  // Each thread's stack lives as long as the process: a thread may be torn down while its stack
  // is still registered, and a few kilobytes per thread are cheaper than that race.
  thread_local void* stack = [] {
    // The initializer runs once per thread, so further calls change nothing. If malloc fails,
    // handlers run on the thread's normal stack.
    void* memory = std::malloc(crashAltStackSize);
    if (memory) crashGiveAltStack(memory);
    return memory;
  }();
  (void)stack;
}

std::string captureName() { return crashCaptureFileName; }

void finish() {
  // Taking the descriptor away before closing it keeps a later crash from writing to a closed or
  // reused one. It also makes a second call do nothing.
  int fd = crashCaptureFile.exchange(-1);
  if (fd < 0) return;
  ::close(fd);
  ::unlink(crashCapturePath);
}

void watchMainThread() {
  if (crashMainThread.load() != 0) return;
  ::sem_init(&crashSampleDone, 0, 0);
  struct sigaction action {};
  action.sa_sigaction = crashOnSample;
  // SA_RESTART lets system calls that support it resume in the main thread after a sample
  // interrupted them.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(crashSampleSignal(), &action, nullptr);
  // Must run on the main thread, whose kernel id it takes. Stored last, so no sample is requested
  // before the semaphore and handler exist.
  crashMainThread.store(static_cast<pid_t>(::syscall(SYS_gettid)));
}

std::unique_ptr<HangCapture> HangCapture::begin(double stalledSeconds) {
  // Null when reporting is off, no capture file is open or the main thread is not watched.
  if (!crashReportingAllowed.load() || crashCaptureFile.load() < 0 || crashMainThread.load() == 0) return nullptr;
  std::string path = std::string(crashPendingFolder) + "/" + crashRandomName("hang-");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  CrashWriter out(fd);
  out.text("capture 1\nkind hang\nbuild ");
  out.text(crashBuild);
  out.text("\ntime ");
  out.decimal(crashNowMilliseconds());
  out.text("\nhang ");
  out.decimal(static_cast<std::int64_t>(stalledSeconds * 1000));
  out.text("\nthread 1\n");
  return std::unique_ptr<HangCapture>(new HangCapture(fd));
}

// The file stays in the folder; without finish it has no "end" line.
HangCapture::~HangCapture() { ::close(fd_); }

bool HangCapture::sample(double stalledSeconds) {
  std::lock_guard guard(crashSampling);
  // Drops posts left by a sample that finished after its wait had timed out; one of them would end
  // the next wait too early.
  while (::sem_trywait(&crashSampleDone) == 0) {
  }
  if (::syscall(SYS_tgkill, ::getpid(), crashMainThread.load(), crashSampleSignal()) != 0) return false;
  timespec deadline{};
  ::clock_gettime(CLOCK_REALTIME, &deadline);
  // sem_timedwait takes an absolute time on the realtime clock, so this is one second from now. On
  // a timeout, nothing of this sample reaches the file.
  deadline.tv_sec += 1;
  while (::sem_timedwait(&crashSampleDone, &deadline) != 0)
    if (errno != EINTR) return false;

  int tableIndex = crashModuleTableInUse.load();
  const CrashModule* table = crashModuleTables[tableIndex];
  int count = crashModuleCounts[tableIndex];
  int frameCount = crashSampleFrameCount.load();
  CrashWriter out(fd_);
  bool written[crashMostModules] = {};
  int moduleOf[crashMostFrames];
  for (int f = 0; f < frameCount; ++f) {
    moduleOf[f] = crashModuleOf(table, count, crashSampleFrames[f]);
    // Each sample lists its own modules, once each, because a refresh between two samples may
    // change the indexes.
    if (moduleOf[f] < 0 || written[moduleOf[f]]) continue;
    written[moduleOf[f]] = true;
    out.text("module ");
    out.decimal(moduleOf[f]);
    out.put(' ');
    out.text(table[moduleOf[f]].buildID[0] ? table[moduleOf[f]].buildID : "0");
    out.put(' ');
    out.text(table[moduleOf[f]].name);
    out.put('\n');
  }
  out.text("sample\n");
  for (int f = 0; f < frameCount; ++f) {
    // Frames without a module are left out here, whereas a crash capture writes them with dashes.
    if (moduleOf[f] < 0) continue;
    out.text("frame ");
    out.decimal(moduleOf[f]);
    out.put(' ');
    out.hex(crashSampleFrames[f] - table[moduleOf[f]].base);
    out.put(' ');
    out.hex(crashSampleFrames[f]);
    out.put('\n');
  }
  out.text("hang ");
  // Whole milliseconds: 2.5 s is written as 2500. Each sample adds such a line with the duration
  // so far.
  out.decimal(static_cast<std::int64_t>(stalledSeconds * 1000));
  out.put('\n');
  return true;
}

void HangCapture::finish(double stalledSeconds) {
  CrashWriter out(fd_);
  out.text("hang ");
  out.decimal(static_cast<std::int64_t>(stalledSeconds * 1000));
  out.text("\nend\n");
}

}  // namespace tallowmere::platform::CrashHandler
