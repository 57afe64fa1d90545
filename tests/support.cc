/*
 * Runs the translator for the tests, either in process or as a separate command, and collects what
 * it leaves behind. Decks go in as strings; the listing, the messages and the work files come back
 * as strings read before the temporary folder is removed, so results outlive their folders. The
 * command runs through the shell when only its outcome matters, or by fork and exec when a test
 * must watch it while it lives. For the latter, a FIFO feeds input piecewise, and /proc shows when
 * the process has gone back to sleep.
 */
#include "support.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace fort2pli::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "fort2pli-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error(pattern + ": " + std::strerror(errno));
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the folder; without them its entries could not be
  // removed. Errors are dropped, since a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

// Puts filler cards in front of `run` so that exactly `cut` bytes of it lie before the 65536-byte
// boundary. Filler cards are 12 bytes, and the G card takes up the remainder with its run of
// nines. For a cut of 0, 5460 fillers make 65520 bytes, and the last 16 are the G card with five
// nines.
std::string cut_by_first_read(std::string_view run, std::size_t cut) {
  constexpr std::size_t kFirstRead = 1 << 16;
  const std::string filler = "      F = 1\n";
  std::string deck;
  while (deck.size() + filler.size() + 12 <= kFirstRead - cut) deck += filler;
  deck += "      G = " + std::string(kFirstRead - cut - deck.size() - 11, '9') + "\n";
  if (deck.size() != kFirstRead - cut) throw std::logic_error("cut_by_first_read: no such cut");
  return deck.append(run);
}

std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  // Moves on by one character, not by the length of `what`, so overlapping matches count:
  // "\nEND;\nEND;\n" holds "\nEND;\n" twice, the middle line end serving both.
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string_view::npos; ++at) ++n;
  return n;
}

// The views point into `text`, which must outlive them. A final line end opens no further line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string_view::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

std::string as_identifier(std::string_view text) {
  std::string name(text);
  // Keeps the length, so "nested loops" becomes "nested_loops"; texts that differ only in
  // punctuation get the same name. The cast is needed because isalnum is undefined for negative
  // char values.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting makes the joined string comparable. Every name is
  // followed by a blank, the last one too.
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& n : names) joined += n + " ";
  return joined;
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, while an empty one gives an empty string, so tests
  // can tell the two apart.
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

RunStats run_translator(const DeckInput& deck, const RunSettings& settings, Output& listing,
                        Output& messages) {
  Translation run = run_deck(deck, settings, listing, messages);
  if (!run.fault.empty()) throw EnvError(run.fault);  // a fault of the test's own folder
  return run.stats;
}

// Gives one sorted string for a whole tree, such as "a (text); b -> a; c/ {d (x); }; ". Links are
// tested first because the other two tests follow them: a link would otherwise show as its target,
// and one to a parent folder would recurse without end.
std::string describe_dir(const fs::path& dir) {
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string seen = e.path().filename().string();
    if (e.is_symlink())
      seen += " -> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      seen += " (" + read_file(e.path()).value_or("?") + ")";
    else if (e.is_directory())
      seen += "/ {" + describe_dir(e.path()) + "}";
    entries.push_back(seen);
  }
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& entry : entries) all += entry + "; ";
  return all;
}

Result translate(std::string_view deck) {
  TempDir dir;
  return translate(deck, dir.path());
}

Result translate(std::string_view deck, const fs::path& dir, RunSettings settings) {
  // Files of an earlier run in the same folder must go first, or they would be read back below as
  // if this run had written them.
  for (const char* file : {"DECLIST", "PRGLIST", "PUNLIST"}) fs::remove(dir / file);
  if (!settings.page.empty()) fs::remove(settings.page);
  // The `dir` argument wins over any folder the caller put in the settings.
  settings.dir = dir.string();
  Result r;
  Output listing(&r.listing, "standard output");
  Output messages(&r.messages, "standard error");
  r.stats = run_translator(DeckInput::in_memory(deck), settings, listing, messages);
  r.punlist = read_file(dir / "PUNLIST");
  r.declist = read_file(dir / "DECLIST");
  r.prglist = read_file(dir / "PRGLIST");
  if (!settings.page.empty()) r.page = read_file(settings.page);
  return r;
}

std::string body(const Result& r) { return body_of_punlist(r.punlist.value_or("")); }

Result translate_f77(std::string_view deck) {
  TempDir dir;
  RunSettings settings;
  settings.f77 = true;
  return translate(deck, dir.path(), settings);
}

// Keeps only the message lines about the deck and drops their position: "<stdin>:3: bad label"
// becomes "bad label".
std::string diagnostics(const Result& r) {
  std::string out;
  for (std::string_view line : lines_of(r.messages)) {
    std::size_t at = line.find(": ");
    if (line.starts_with("<stdin>:") && at != std::string_view::npos)
      out.append(line.substr(at + 2)).append("\n");
  }
  return out;
}

std::string punlist_of(std::string_view deck) {
  Result r = translate(deck);
  // The marker differs from an empty PUNLIST. In body_of() it counts as a header line, so a
  // missing PUNLIST gives an empty body there.
  return r.punlist ? *r.punlist : "<no PUNLIST>";
}

std::string body_of(std::string_view deck) { return body_of_punlist(punlist_of(deck)); }

// Returns the statements of the first unit only, stopping at the line that is exactly " END;". An
// END with other indentation belongs to a loop and stays in.
std::string body_of_punlist(std::string_view punlist) {
  std::string body;
  int header_lines = 3;  // the empty first line, the comment, the procedure header
  for (std::string_view line : lines_of(punlist)) {
    if (header_lines > 0) {
      --header_lines;
      continue;
    }
    // Declarations are skipped only while the body is still empty; one that comes after a
    // statement is kept.
    if (line.starts_with("    DECLARE ") && body.empty()) continue;
    if (line == " END;") break;
    body += line;
    body += '\n';
  }
  return body;
}

std::string program(const std::vector<std::string_view>& cards) {
  std::string deck;
  for (std::string_view card : cards) {
    // A card starting with a blank or digit, or with C alone or before a blank, is taken as it
    // stands; others get six blanks to reach column 7. "CALL F" is thus indented, but "C = 1" goes
    // in as a comment card.
    bool literal = !card.empty() && (card[0] == ' ' || is_digit(card[0]) || card == "C" ||
                                     card.substr(0, 2) == "C ");
    if (!literal) deck += "      ";
    deck.append(card);
    deck += '\n';
  }
  // The empty line after END is the separator that completes the unit.
  deck += "      END\n\n";
  return deck;
}

std::string subroutines(int units) {
  std::string deck;
  for (int i = 0; i < units; ++i)
    deck += "      SUBROUTINE S" + std::to_string(i) + "(A)\n      A = A + " + std::to_string(i) +
            "\n      X = A * 2\n      END\n\n";
  return deck;
}

// Returns the lowest core this process may run on, which need not be 0: with cores 4 to 7 allowed
// it is 4. Gives nullopt when taskset does not work here.
std::optional<int> core_for_taskset() {
  cpu_set_t cores;
  if (shell_status(".", "taskset -pc $$ >/dev/null 2>&1") != 0 ||
      sched_getaffinity(0, sizeof cores, &cores) != 0)
    return std::nullopt;
  int core = 0;
  while (core < CPU_SETSIZE && !CPU_ISSET(core, &cores)) ++core;
  return core;
}

long status_kilobytes(std::string_view field) {
  std::string status = read_file("/proc/self/status").value_or("");
  std::size_t at = status.find(std::string(field) + ":");
  // atol skips the blanks after the colon and stops before the unit. A missing file or field gives
  // -1.
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + field.size() + 1);
}

std::string why_peak_memory_is_not_measured() {
#if defined(__SANITIZE_ADDRESS__)
  return "the sanitizers' own memory hides the program's; measured without them";
#else
  return status_kilobytes("VmHWM") < 0 ? "no /proc/self/status here" : "";
#endif
}

// Gives the growth in kilobytes: 10000 resident before and a peak of 14000 give 4000. Ask
// why_peak_memory_is_not_measured() first, since without a status file both readings are -1 and
// the result is a meaningless 0.
long peak_growth_while(const std::function<void()>& run) {
  long before = status_kilobytes("VmRSS");
  write_file("/proc/self/clear_refs", "5");  // the peak starts again from what is resident now
  run();
  return status_kilobytes("VmHWM") - before;
}

std::string source_dir() { return FORT2PLI_SOURCE_DIR; }

std::vector<fs::path> source_files(const std::string& folder, std::string_view extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(source_dir() + "/" + folder))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}
std::string binary() { return FORT2PLI_BINARY; }

int shell_status(const std::string& dir, const std::string& shell) {
  int raw = std::system(("cd '" + dir + "' && " + shell).c_str());
  // -1 means that the shell did not exit normally or could not be started. When cd fails, its own
  // nonzero status comes back.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

Command run_command(const std::string& dir, const std::string& args, std::string_view input,
                    const std::string& stdout_to) {
  // The streams live in a folder of their own, so that `dir` holds only what the command itself
  // writes there.
  TempDir io;
  fs::path in = io.path() / "in", out = io.path() / "out", err = io.path() / "err";
  write_file(in, input);
  Command c;
  // `args` is unquoted on purpose of splitting: the shell parses it into words. A relative
  // `stdout_to` counts from `dir`, and with it set `out` is not created, so c.out stays empty.
  c.status = shell_status(dir, "'" + binary() + "' " + args + " < '" + in.string() + "' > '" +
                                   (stdout_to.empty() ? out.string() : stdout_to) + "' 2> '" +
                                   err.string() + "'");
  c.out = read_file(out).value_or("");
  c.err = read_file(err).value_or("");
  return c;
}

Command run_script(const std::string& dir, const std::string& script) {
  TempDir io;
  fs::path file = io.path() / "script", out = io.path() / "out", err = io.path() / "err";
  write_file(file, script);
  std::string cmd = "cd '" + dir + "' && FORT2PLI='" + binary() + "' sh '" + file.string() +
                    "' < /dev/null > '" + out.string() + "' 2> '" + err.string() + "'";
  int raw = std::system(cmd.c_str());
  Command c;
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  c.out = read_file(out).value_or("");
  c.err = read_file(err).value_or("");
  return c;
}

Child::Child(const std::string& dir, const std::vector<std::string>& args, const std::string& in,
             const std::string& out, const std::string& err, const std::string& program) {
  std::string bin = program.empty() ? binary() : program;
  // Everything that allocates is done before fork: in a process with threads, the child could hang
  // on a lock another thread held.
  std::vector<char*> argv{bin.data()};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto path_or_null = [](const std::string& p) { return p.empty() ? "/dev/null" : p.c_str(); };
  const char* paths[3] = {path_or_null(in), path_or_null(out), path_or_null(err)};
  pid_ = fork();
  if (pid_ != 0) return;
  // Only calls that are safe after fork, up to exec.
  if (chdir(dir.c_str()) != 0) _exit(126);
  // The paths are opened after chdir, so relative ones count from `dir`. Opening happens in the
  // child, so a FIFO without a partner blocks the child and not the test.
  for (int fd = 0; fd < 3; ++fd) {
    int opened = ::open(paths[fd], fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opened < 0 || dup2(opened, fd) < 0) _exit(126);
    // If the parent had this descriptor closed, open may return `fd` itself; closing it then would
    // lose the stream.
    if (opened != fd) ::close(opened);
  }
  execvp(bin.c_str(), argv.data());
  _exit(127);
}

Child::~Child() {
  // After wait() or a failed fork there is nothing to end, and kill with -1 would signal every
  // process this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// Returns the exit status, or the negated signal number (-9 for SIGKILL); -1000 lies outside both
// and means that waiting failed.
int Child::wait() {
  int status = 0;
  if (waitpid(pid_, &status, 0) != pid_) return -1000;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

namespace {

// Whether the child `pid` has ended; it is left to be waited for.
bool has_ended(pid_t pid) {
  siginfo_t ended{};
  // With WNOHANG the call also succeeds when nothing has ended, leaving si_pid 0, hence the
  // comparison. WNOWAIT keeps the status for Child::wait().
  return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         ended.si_pid == pid;
}

}  // namespace

// Looks at least once, even with a limit of 0. On nullopt the child still runs and still belongs
// to this object.
std::optional<int> Child::wait_for(std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  do {
    if (has_ended(pid_)) return wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // only paces the looking
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

Fifo::Fifo(fs::path path) : path_(std::move(path)) {
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

Fifo::~Fifo() { close(); }

void Fifo::open() {
  signal(SIGPIPE, SIG_IGN);  // a reader that ended is seen in the test, not a death of it
  // Blocks until a reader opens the other end, so the child must be started first. O_CLOEXEC keeps
  // the writing end out of programs started later; a copy held there would keep the reader from
  // seeing end of file after close().
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open the FIFO");
}

void Fifo::write(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd_, text.data(), text.size());
    // A pipe may take only part of the text, hence the loop.
    if (n <= 0) throw std::runtime_error("cannot write to the FIFO");
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Fifo::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// Whether every thread of `pid` sleeps; false also when it has ended (a zombie's state is Z).
bool all_asleep(pid_t pid) {
  std::error_code ec;
  bool any = false;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string stat = read_file(task.path() / "stat").value_or("");
    // The thread's name stands in parentheses and may itself contain ") ", so the last one is
    // sought; the state letter follows it.
    std::size_t after_name = stat.rfind(") ");
    if (after_name == std::string::npos || stat[after_name + 2] != 'S') return false;
    any = true;
  }
  return any;
}

// Waits until `done` holds while the process `pid` lives; false when it ended first.
template <typename Done>
bool wait_while_alive(pid_t pid, Done done) {
  for (;;) {
    if (done()) return true;
    if (has_ended(pid)) return false;
    // Only paces the looking: the outcome does not depend on how long this takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

bool Fifo::wait_until_read(pid_t pid) {
  return wait_while_alive(pid, [&] {
    int unread = 0;
    // The order matters. Once the pipe is seen empty, sleeping threads mean that the text has been
    // taken and worked on; asked the other way round, the reader could wake, empty the pipe and
    // still be busy when this returns true.
    return ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0 && all_asleep(pid);
  });
}

bool wait_until_asleep(pid_t pid) {
  return wait_while_alive(pid, [&] { return all_asleep(pid); });
}

}  // namespace fort2pli::testing
