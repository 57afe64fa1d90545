// Runs one benchmark command several times, each run in a fresh working directory of its own,
// and prints the medians: wall time, CPU time (user and system) and peak resident memory, the
// last two from the kernel's accounting of the finished child (wait4), so nothing of this
// runner is counted.
//
//   bench_run --runs N [--stdin FILE] [--listing FILE] --cards C --bytes B -- COMMAND ARG...
//
// Standard output of the command goes to the file LISTING in the run's directory (or to the
// --listing file, such as /dev/null) and standard error to MESSAGES there; the directory is
// removed afterwards. Prints one line:
//   cards=C bytes=B runs=N wall_s=.. user_s=.. sys_s=.. cards_per_s=.. mb_per_s=.. rss_kb=..
//   rss_max_kb=..
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_run: %s\n", what.c_str());
  std::exit(1);
}

struct Sample {
  double wall = 0, user = 0, sys = 0;
  long rss_kb = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int open_or_fail(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) fail(path + ": " + std::strerror(errno));
  return fd;
}

std::string temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/fort2pli-run.XXXXXX";
  if (!::mkdtemp(pattern.data())) fail(pattern + ": " + std::strerror(errno));
  return pattern;
}

Sample run_once(const std::vector<char*>& argv, const std::string& stdin_path,
                const std::string& listing) {
  std::string dir = temp_dir();
  int in = open_or_fail(stdin_path.empty() ? "/dev/null" : stdin_path, O_RDONLY);
  int out =
      open_or_fail(listing.empty() ? dir + "/LISTING" : listing, O_WRONLY | O_CREAT | O_TRUNC);
  int err = open_or_fail(dir + "/MESSAGES", O_WRONLY | O_CREAT | O_TRUNC);

  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
      ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) fail(std::string("wait4: ") + std::strerror(errno));
  auto end = std::chrono::steady_clock::now();
  ::close(in);
  ::close(out);
  ::close(err);

  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string detail = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                           : "signal " + std::to_string(WTERMSIG(status));
    fail(std::string(argv[0]) + " failed (" + detail + "); its messages are in " + dir +
         "/MESSAGES");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (ec) fail(dir + ": " + ec.message());

  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  Sample s;
  s.wall = std::chrono::duration<double>(end - start).count();
  s.user = seconds(usage.ru_utime);
  s.sys = seconds(usage.ru_stime);
  s.rss_kb = usage.ru_maxrss;  // kilobytes on Linux
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  long cards = 0, bytes = 0;
  std::string stdin_path, listing;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) fail("option " + a + " needs a value");
    if (a == "--runs")
      runs = std::atoi(argv[++i]);
    else if (a == "--stdin")
      stdin_path = argv[++i];
    else if (a == "--listing")
      listing = argv[++i];
    else if (a == "--cards")
      cards = std::atol(argv[++i]);
    else if (a == "--bytes")
      bytes = std::atol(argv[++i]);
    else
      fail("unknown option " + a);
  }
  if (i >= argc || runs < 1 || cards <= 0) {
    std::fprintf(stderr,
                 "usage: bench_run --runs N [--stdin FILE] [--listing FILE] --cards C --bytes B -- "
                 "COMMAND ARG...\n");
    return 2;
  }
  std::vector<char*> command(argv + i, argv + argc);
  command.push_back(nullptr);

  std::vector<double> wall, user, sys, rss;
  long rss_max = 0;
  for (int r = 0; r < runs; ++r) {
    Sample s = run_once(command, stdin_path, listing);
    wall.push_back(s.wall);
    user.push_back(s.user);
    sys.push_back(s.sys);
    rss.push_back(static_cast<double>(s.rss_kb));
    rss_max = std::max(rss_max, s.rss_kb);
  }
  double w = median(wall);
  std::printf(
      "cards=%ld bytes=%ld runs=%d wall_s=%.4f user_s=%.4f sys_s=%.4f cards_per_s=%.0f "
      "mb_per_s=%.1f rss_kb=%.0f rss_max_kb=%ld\n",
      cards, bytes, runs, w, median(user), median(sys), static_cast<double>(cards) / w,
      static_cast<double>(bytes) / 1e6 / w, median(rss), rss_max);
  return 0;
}
