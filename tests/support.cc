#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fort2pli::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "fort2pli-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

Result translate(std::string_view deck) {
  TempDir dir;
  Result r;
  DeckReader reader(deck);
  Output listing(&r.listing, "standard output");
  Output messages(&r.messages, "standard error");
  Options options;
  options.dir = dir.str();
  Translation run = run_translation(reader, listing, messages, options);
  if (!run.fault.empty()) throw EnvError(run.fault);  // a fault of the test's own folder
  r.stats = run.stats;
  r.punlist = read_file(dir.path() / "PUNLIST");
  r.declist = read_file(dir.path() / "DECLIST");
  r.prglist = read_file(dir.path() / "PRGLIST");
  return r;
}

std::string punlist_of(std::string_view deck) {
  Result r = translate(deck);
  return r.punlist ? *r.punlist : "<no PUNLIST>";
}

std::string body_of(std::string_view deck) {
  std::istringstream lines(punlist_of(deck));
  std::string line, body;
  int header_lines = 3;  // the empty first line, the comment, the procedure header
  while (std::getline(lines, line)) {
    if (header_lines > 0) {
      --header_lines;
      continue;
    }
    if (line.rfind("    DECLARE ", 0) == 0 && body.empty()) continue;
    if (line == " END;") break;
    body += line + "\n";
  }
  return body;
}

std::string program(std::initializer_list<std::string_view> cards) {
  std::string deck;
  for (std::string_view card : cards) {
    bool literal = !card.empty() && (card[0] == ' ' || is_digit(card[0]) || card == "C" ||
                                     card.substr(0, 2) == "C ");
    if (!literal) deck += "      ";
    deck.append(card);
    deck += '\n';
  }
  deck += "      END\n\n";
  return deck;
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

Command run_command(const std::string& dir, const std::string& args, std::string_view input,
                    const std::string& stdout_to) {
  TempDir io;
  fs::path in = io.path() / "in", out = io.path() / "out", err = io.path() / "err";
  write_file(in, input);
  std::string cmd = "cd '" + dir + "' && '" + binary() + "' " + args + " < '" + in.string() +
                    "' > '" + (stdout_to.empty() ? out.string() : stdout_to) + "' 2> '" +
                    err.string() + "'";
  int raw = std::system(cmd.c_str());
  Command c;
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  c.out = read_file(out).value_or("");
  c.err = read_file(err).value_or("");
  return c;
}

}  // namespace fort2pli::testing
