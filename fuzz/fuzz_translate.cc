// libFuzzer target: the translator run in-process on arbitrary bytes as the deck. Besides
// crashes and the sanitizers' reports it stops on a broken promise of every run: the listing
// ends with END OF INPUT, no printed line is wider than 120 columns, the work files are stored
// in lines of 120 and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/translation.h"

namespace {

namespace fs = std::filesystem;

// The folder of DECLIST, PRGLIST and PUNLIST: made once per process, emptied before every
// input so that each input is a run of its own and a crash can be replayed alone.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "fort2pli-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("fort2pli-fuzz: mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  void empty() const {
    for (const char* name : {"DECLIST", "PRGLIST", "PUNLIST"}) fs::remove(path_ / name);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void require(bool ok, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "fort2pli-fuzz: broken promise: %s\n", promise);
  std::abort();
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Physical lines of a print file: at most 120 characters after a form feed that starts a page.
bool lines_fit(std::string_view text) {
  for (std::size_t at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string_view::npos) return false;  // every line ends with a line end
    std::string_view line = text.substr(at, nl - at);
    if (!line.empty() && line[0] == '\f') line.remove_prefix(1);
    if (line.size() > 120) return false;
  }
  return true;
}

// A work file's stored stream: lines of exactly 120 characters but the last, which holds 1 to
// 120, each ending with a line end.
bool stored_lines_fit(std::string_view text) {
  for (std::size_t at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string_view::npos) return false;
    std::size_t length = nl - at;
    bool last = nl + 1 == text.size();
    if (length == 0 || length > 120 || (!last && length != 120)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fort2pli;
  static const ScratchDir dir;
  dir.empty();
  std::string listing, messages;
  RunStats stats;
  {
    DeckReader deck(std::string_view(reinterpret_cast<const char*>(data), size));
    Output listing_out(&listing, "standard output");
    Output messages_out(&messages, "standard error");
    Options options;
    options.dir = dir.path().string();
    Translation run = run_translation(deck, listing_out, messages_out, options);
    require(run.fault.empty(), "no fault of the scratch folder");
    stats = run.stats;
  }
  require(!stats.lost_items, "the work files read back");
  constexpr std::string_view kEnd = "END OF INPUT\n";
  require(listing.size() >= kEnd.size() &&
              listing.compare(listing.size() - kEnd.size(), kEnd.size(), kEnd) == 0,
          "the listing ends with END OF INPUT");
  require(lines_fit(listing), "listing lines hold at most 120 characters");
  require(lines_fit(contents(dir.path() / "PUNLIST")), "PUNLIST lines hold at most 120 characters");
  require(stored_lines_fit(contents(dir.path() / "DECLIST")), "DECLIST lines are 120 long");
  require(stored_lines_fit(contents(dir.path() / "PRGLIST")), "PRGLIST lines are 120 long");
  return 0;
}
