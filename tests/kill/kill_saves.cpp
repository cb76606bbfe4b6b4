// SIGKILLs aimed into kaltomod's save, on Linux: what a killed save leaves.
//
// kaltomod saves with one write() of the whole image. Killed at random over
// a run, it almost never dies inside that write, which lasts microseconds;
// so each run here is traced, stopped on entry to the save's write, resumed
// and killed a random few microseconds later. Where the kill landed is told
// by the kernel, not guessed from the file:
//   - the tracer holds a duplicate of kaltomod's descriptor of the driver
//     (pidfd_getfd), so after the kill the shared file offset says how many
//     bytes the write had copied when it stopped;
//   - /proc/PID/io of the dead, not yet reaped, process says whether the
//     write ran at all (syscw counts the writes that returned).
// A kill before the write leaves it unrun; one after it leaves all the bytes
// written; one inside it makes it return short, where the copy had got to.
// The file is then compared with the file as read and as saved, and with
// the new bytes up to the cut followed by the old ones.
//
// Usage: kill_saves KALTOMOD SCRATCH-DIR [CUTS]
// Each layout, page-cache state and way of saving runs until CUTS (default
// 60) kills cut its write after some bytes and before the last. Fails when
// the one-page layout shows a mixed file or fewer than 50 such cuts, when a
// write is cut off a 4 KiB page boundary, or when a file is not what its
// cut says.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sample_driver.h"

namespace {

constexpr std::size_t kPage = 4096;
constexpr int kMinCuts = 50;  // cut writes that the one-page verdict needs

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

[[noreturn]] void die(const std::string& what) {
  (void)std::fprintf(stderr, "kill_saves: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

[[noreturn]] void fail(const std::string& what) {
  (void)std::fprintf(stderr, "kill_saves: %s\n", what.c_str());
  std::exit(2);
}

// ---------------------------------------------------------------- layouts and edits

struct Layout {
  const char* name;
  SampleDriver driver;
};

SampleDriver large_driver(std::uint16_t graphics, std::uint16_t printer) {
  SampleDriver d;
  d.size = 0xFFFF;  // the largest driver kaltomod takes: the longest write
  d.graphics_offset = graphics;
  d.printer_offset = printer;
  d.text = "Kill test driver";  // ends before 0x40, where a map may start
  return d;
}

std::vector<Layout> layouts() {
  return {
      // Graphics and map in page 8, mid-file: writes are cut on both sides.
      {"one page", large_driver(0x8000, 0x8100)},
      // Map at 0x40 (page 0), graphics at 0xFFF0 (page 15).
      {"two pages", large_driver(0xFFF0, 0x0040)},
      // Map at 0xFC0: host code 5C's entry at 0xFFC, 9B's at 0x103B.
      {"map across pages", large_driver(0x1100, 0x0FC0)},
  };
}

// The same edit both ways: 9B prints as 5C (which takes 5C from host code
// 5C) and graphics item 9 becomes 41.
const char* const kTable = "printer 9B 5C\nprinter 5C 00\ngraphics 9 41\n";
const char* const kKeys = "A5C 9B\nQ\nB9 41\nQ\nW";

// How the file's pages stand in the page cache when kaltomod starts. Linux
// copies a write into the cache one folio (a page or a larger, aligned run
// of pages) at a time, so this decides where a kill can cut the write.
enum class Cache { kWrittenWhole, kWrittenByPage, kFromDisk };

const char* cache_name(Cache c) {
  switch (c) {
    case Cache::kWrittenWhole: return "file written in one piece, cached";
    case Cache::kWrittenByPage: return "file written 4 KiB at a time, cached";
    case Cache::kFromDisk: return "file synced and dropped from the cache";
  }
  return "";
}

void put_driver(const std::string& path, const Bytes& bytes, Cache cache) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) die(path);
  std::size_t step = cache == Cache::kWrittenByPage ? kPage : bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    std::size_t n = std::min(step, bytes.size() - at);
    if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) die(path);
  }
  if (cache == Cache::kFromDisk) {
    if (fsync(fd) != 0) die(path);
    if (posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) die(path);
  }
  if (close(fd) != 0) die(path);
}

// ---------------------------------------------------------------- running kaltomod

struct Run {
  std::string kaltomod;
  std::string dir;  // holds KALTO3.COD
  bool session;     // the interactive W; else --apply
  int cpu;          // kaltomod's, or -1
};

std::string driver_path(const Run& run) { return run.dir + "/KALTO3.COD"; }

// Stops kaltomod at its writes only (a tracer's stop at every call would
// make a run ten times as long).
bool trace_writes() {
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

pid_t start(const Run& run, bool traced) {
  std::string input = run.session ? run.dir + "/keys" : "/dev/null";
  std::string table = run.dir + "/table";
  std::vector<const char*> argv = {run.kaltomod.c_str()};
  if (!run.session) {
    argv.push_back("--apply");
    argv.push_back(table.c_str());
  }
  argv.push_back(run.dir.c_str());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid > 0) return pid;
  int in = open(input.c_str(), O_RDONLY);
  int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
  if (run.cpu >= 0) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(run.cpu, &cpus);
    (void)sched_setaffinity(0, sizeof cpus, &cpus);
  }
  if (traced) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    kill(getpid(), SIGSTOP);  // the tracer sets its options before the filter exists
    if (!trace_writes()) _exit(126);
  }
  execv(argv[0], const_cast<char* const*>(argv.data()));
  _exit(127);
}

// An untraced run to the end: what the save writes.
Bytes saved_image(const Run& run, const Bytes& original) {
  put_driver(driver_path(run), original, Cache::kWrittenWhole);
  pid_t pid = start(run, false);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) die("waitpid");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("kaltomod did not save the edit");
  return read_file(driver_path(run));
}

bool is_driver_fd(pid_t pid, unsigned long long fd, const std::string& path) {
  char link[64], target[4096], real[4096];
  (void)std::snprintf(link, sizeof link, "/proc/%d/fd/%llu", pid, fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0) return false;
  target[n] = 0;
  return realpath(path.c_str(), real) && std::strcmp(real, target) == 0;
}

// The process's writes that have returned, by the kernel's count.
long long writes_returned(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  fail("no syscw in /proc/" + std::to_string(pid) + "/io (a kernel without task I/O accounting?)");
}

enum class When { kBefore, kInside, kAfter };

struct Kill {
  When when = When::kBefore;
  std::size_t cut = 0;         // the bytes the write had copied
  bool returned = false;       // the write came back to the tracer before the kill
  nanoseconds write_time{0};   // resumed to returned
};

// One traced run: stopped on entry to the save's write, resumed and killed
// delay later; with delay < 0, killed once that write has returned.
Kill killed_run(const Run& run, const Bytes& original, Cache cache, nanoseconds delay) {
  put_driver(driver_path(run), original, cache);
  pid_t pid = start(run, true);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) fail("the traced child did not stop");
  if (ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC |
                 PTRACE_O_TRACESECCOMP) != 0)
    die("PTRACE_SETOPTIONS");
  unsigned long long write_fd = 0;
  int pass = 0;
  for (;;) {
    if (ptrace(PTRACE_CONT, pid, nullptr, pass) != 0) die("PTRACE_CONT");
    pass = 0;
    if (waitpid(pid, &status, __WALL) != pid) die("waitpid");
    if (WIFEXITED(status) || WIFSIGNALED(status)) fail("kaltomod ended without its save's write");
    if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
      // The exec's stop is the tracer's; any other signal is kaltomod's.
      if (WSTOPSIG(status) != SIGTRAP) pass = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0)
      die("PTRACE_GET_SYSCALL_INFO");
    if (info.op == PTRACE_SYSCALL_INFO_SECCOMP && info.seccomp.args[2] == original.size() &&
        is_driver_fd(pid, info.seccomp.args[0], driver_path(run))) {
      write_fd = info.seccomp.args[0];
      break;
    }
  }

  // On entry to the save's write. Its descriptor, offset and all:
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) die("pidfd_open");
  int fd = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, static_cast<int>(write_fd), 0));
  if (fd < 0) die("pidfd_getfd");
  close(pidfd);
  if (lseek(fd, 0, SEEK_CUR) != 0) fail("the save's write does not start at the file's first byte");
  long long writes_before = writes_returned(pid);

  Kill k;
  Clock::time_point resumed = Clock::now();
  // To the write's return, where it stops again unless killed first.
  if (ptrace(PTRACE_SYSCALL, pid, nullptr, 0) != 0) die("PTRACE_SYSCALL");
  if (delay.count() >= 0) {
    while (Clock::now() < resumed + delay) {
    }
    if (kill(pid, SIGKILL) != 0) die("kill");
  }
  // Wait until it is dead but not reaped, so /proc still has its counts.
  for (;;) {
    siginfo_t si{};
    if (waitid(P_PID, static_cast<id_t>(pid), &si, WEXITED | WSTOPPED | WNOWAIT | __WALL) != 0)
      die("waitid");
    if (si.si_code == CLD_KILLED || si.si_code == CLD_EXITED || si.si_code == CLD_DUMPED) break;
    if (waitpid(pid, &status, __WALL) != pid) die("waitpid");
    if (!k.returned) k.write_time = Clock::now() - resumed;
    k.returned = true;
    if (kill(pid, SIGKILL) != 0) die("kill");
  }
  long long writes_after = writes_returned(pid);
  off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) die("lseek");
  close(fd);
  if (waitpid(pid, &status, __WALL) != pid) die("waitpid");
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) fail("kaltomod did not die by SIGKILL");

  k.cut = static_cast<std::size_t>(at);
  if (writes_after == writes_before) {
    if (k.cut != 0) fail("a write that never ran moved the offset");
    k.when = When::kBefore;
  } else if (writes_after == writes_before + 1) {
    k.when = k.cut == original.size() ? When::kAfter : When::kInside;
    if (k.returned && k.when != When::kAfter) fail("a write came back short without a kill");
  } else {
    fail("more than the save's write ran");
  }
  return k;
}

// ---------------------------------------------------------------- the measurement

struct Tally {
  int kills = 0, before = 0, inside = 0, after = 0;
  int cut_copying = 0;  // inside, after the first byte
  int old_files = 0, new_files = 0, mixed = 0;
  int disagree = 0;  // files that are not what the write's stop says
  std::map<std::size_t, int> cuts;  // where the writes cut short stopped
  std::vector<std::string> mixes;   // the first few, described
};

void add(Tally& into, const Tally& t) {
  into.kills += t.kills;
  into.before += t.before;
  into.inside += t.inside;
  into.after += t.after;
  into.cut_copying += t.cut_copying;
  into.old_files += t.old_files;
  into.new_files += t.new_files;
  into.mixed += t.mixed;
  into.disagree += t.disagree;
}

std::string hex(std::size_t n) {
  char s[24];
  (void)std::snprintf(s, sizeof s, "%04zX", n);
  return s;
}

std::string page_list(const std::set<std::size_t>& pages) {
  std::string s;
  for (std::size_t p : pages) s += (s.empty() ? "" : ", ") + std::to_string(p);
  return s.empty() ? "none" : s;
}

std::set<std::size_t> changed_pages(const Bytes& a, const Bytes& b) {
  std::set<std::size_t> pages;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) pages.insert(i / kPage);
  return pages;
}

// Which of the changed pages hold the new bytes, which the old.
std::string describe_mix(const Bytes& old_bytes, const Bytes& new_bytes, const Bytes& now) {
  std::set<std::size_t> fresh, stale, neither;
  for (std::size_t i = 0; i < now.size() && i < old_bytes.size(); ++i) {
    if (old_bytes[i] == new_bytes[i]) continue;
    if (now[i] == new_bytes[i])
      fresh.insert(i / kPage);
    else if (now[i] == old_bytes[i])
      stale.insert(i / kPage);
    else
      neither.insert(i / kPage);
  }
  std::string s = "new in page " + page_list(fresh) + ", old in page " + page_list(stale);
  if (!neither.empty()) s += ", neither in page " + page_list(neither);
  if (now.size() != old_bytes.size()) s += ", " + std::to_string(now.size()) + " bytes long";
  return s;
}

Tally measure(const Run& run, Cache cache, const Bytes& old_bytes, const Bytes& new_bytes,
              long want, std::mt19937& random) {
  // The kills are spread at random over the time the write takes to come
  // back, at first; then over a little more than the middle 80% of the
  // delays whose kills landed inside it.
  std::vector<long long> times(9);
  for (long long& time : times)
    time = killed_run(run, old_bytes, cache, nanoseconds(-1)).write_time.count();
  std::sort(times.begin(), times.end());
  long long from = 0, to = times[times.size() / 2];
  std::vector<long long> inside;  // delays, sorted

  Tally t;
  const long most = want * 15;
  while (t.cut_copying < want && t.kills < most) {
    long long delay = std::uniform_int_distribution<long long>(from, to)(random);
    Kill k = killed_run(run, old_bytes, cache, nanoseconds(delay));
    ++t.kills;
    switch (k.when) {
      case When::kBefore: ++t.before; break;
      case When::kAfter: ++t.after; break;
      case When::kInside:
        ++t.inside;
        ++t.cuts[k.cut];
        if (k.cut > 0) ++t.cut_copying;
        inside.insert(std::upper_bound(inside.begin(), inside.end(), delay), delay);
        break;
    }
    if (inside.size() >= 5) {
      from = inside[inside.size() / 10] * 3 / 4;
      to = inside[inside.size() - 1 - inside.size() / 10] * 5 / 4;
    }
    Bytes now = read_file(driver_path(run));
    // The kernel's word and the file must agree: the new image up to where
    // the write stopped, the old one after it.
    Bytes expected(new_bytes.begin(), new_bytes.begin() + static_cast<std::ptrdiff_t>(k.cut));
    expected.insert(expected.end(), old_bytes.begin() + static_cast<std::ptrdiff_t>(k.cut),
                    old_bytes.end());
    if (now != expected) ++t.disagree;
    if (now == old_bytes) {
      ++t.old_files;
    } else if (now == new_bytes) {
      ++t.new_files;
    } else {
      ++t.mixed;
      if (t.mixes.size() < 3)
        t.mixes.push_back("cut at " + hex(k.cut) + ": " + describe_mix(old_bytes, new_bytes, now));
    }
  }
  return t;
}

// The allowed CPUs, last first.
std::vector<int> cpus_from_the_end() {
  std::vector<int> have;
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return have;
  for (int c = CPU_SETSIZE - 1; c >= 0; --c)
    if (CPU_ISSET(c, &cpus)) have.push_back(c);
  return have;
}

// The type of the file system that holds dir, from the longest mount point
// above it.
std::string file_system(const std::string& dir) {
  char real[4096];
  if (!realpath(dir.c_str(), real)) die(dir);
  std::string path = std::string(real) + "/", type = "an unknown", point, fs;
  std::size_t longest = 0;
  std::ifstream mounts("/proc/self/mounts");
  for (std::string device, options, rest; mounts >> device >> point >> fs >> options;) {
    std::getline(mounts, rest);
    std::string prefix = point == "/" ? "/" : point + "/";
    if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= longest) {
      longest = prefix.size();
      type = fs;
    }
  }
  return type;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    (void)std::fprintf(stderr, "usage: kill_saves KALTOMOD SCRATCH-DIR [CUTS]\n");
    return 2;
  }
  std::string kaltomod = argv[1], scratch = argv[2];
  long want = 60;
  if (argc == 4) {
    char* end = nullptr;
    want = std::strtol(argv[3], &end, 10);
    if (*end != 0 || want < 1 || want > 100000) fail("CUTS must be a number from 1 to 100000");
  }

  // The tracer and kaltomod on CPUs of their own, so the kill is sent while
  // the write runs, not when the one is scheduled after the other.
  std::vector<int> cpus = cpus_from_the_end();
  int kaltomod_cpu = -1;
  if (cpus.size() >= 2) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    CPU_SET(cpus[0], &mine);
    if (sched_setaffinity(0, sizeof mine, &mine) == 0) kaltomod_cpu = cpus[1];
  }
  utsname u{};
  uname(&u);
  unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::printf("SIGKILL aimed into the save's write of a 65,535-byte driver: Linux %s, %s file "
              "system, seed %u\n",
              u.release, file_system(scratch).c_str(), seed);

  bool ok = true;
  int n = 0;
  std::vector<std::pair<std::string, Tally>> totals;
  for (const Layout& layout : layouts()) {
    Bytes old_bytes = make_sample_driver(layout.driver);
    totals.emplace_back(layout.name, Tally{});
    for (Cache cache : {Cache::kWrittenWhole, Cache::kWrittenByPage, Cache::kFromDisk}) {
      for (bool session : {false, true}) {
        Run run{kaltomod, scratch + "/run" + std::to_string(++n), session, kaltomod_cpu};
        if (mkdir(run.dir.c_str(), 0700) != 0 && errno != EEXIST) die(run.dir);
        std::ofstream(run.dir + "/keys", std::ios::binary) << kKeys;
        std::ofstream(run.dir + "/table", std::ios::binary) << kTable;
        Bytes new_bytes = saved_image(run, old_bytes);
        std::set<std::size_t> pages = changed_pages(old_bytes, new_bytes);
        if (new_bytes.size() != old_bytes.size() || pages.empty()) fail("the edit changed nothing");

        Tally t = measure(run, cache, old_bytes, new_bytes, want, random);
        add(totals.back().second, t);
        std::printf("\n%s (changes in page %s), %s, %s:\n", layout.name, page_list(pages).c_str(),
                    cache_name(cache), session ? "session A5C 9B / Q / B9 41 / Q / W" : "--apply");
        std::printf("  %d kills: %d before the write, %d inside it (%d before its first byte), "
                    "%d after it\n",
                    t.kills, t.before, t.inside, t.inside - t.cut_copying, t.after);
        std::printf("  files: %d old, %d new, %d mixed\n", t.old_files, t.new_files, t.mixed);
        std::string cuts;
        int off_page = 0;
        for (auto [at, count] : t.cuts) {
          cuts += " " + hex(at) + "x" + std::to_string(count);
          if (at % kPage != 0) off_page += count;
        }
        std::printf("  writes cut at (offset x kills):%s\n", cuts.c_str());
        if (off_page > 0) {
          std::printf("  FAILED: %d writes cut off a 4 KiB page boundary\n", off_page);
          ok = false;
        }
        if (t.disagree > 0) {
          std::printf("  FAILED: %d files not the new image up to the cut and the old after it\n",
                      t.disagree);
          ok = false;
        }
        for (const std::string& m : t.mixes) std::printf("  mixed, %s\n", m.c_str());

        if (pages.size() == 1 && t.mixed > 0) {
          std::printf("  FAILED: a mixed file where every change lies in one page\n");
          ok = false;
        }
        if (pages.size() == 1 && t.cut_copying < kMinCuts) {
          std::printf("  FAILED: %d writes cut after their first byte, fewer than %d\n",
                      t.cut_copying, kMinCuts);
          ok = false;
        }
        (void)std::fflush(stdout);
      }
    }
  }
  std::printf("\nEach layout, all its runs:\n");
  for (const auto& [name, t] : totals)
    std::printf("  %-17s %5d kills, %4d inside the write (%4d after its first byte); files %4d "
                "old, %4d new, %3d mixed\n",
                (name + ":").c_str(), t.kills, t.inside, t.cut_copying, t.old_files, t.new_files,
                t.mixed);
  std::printf(ok ? "The one-page layout: no mixed file.\n" : "FAILED\n");
  return ok ? 0 : 1;
}
