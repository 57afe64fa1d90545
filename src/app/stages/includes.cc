/*
 * Recognises INCLUDE cards and keeps a stack of open files, levels_[0] to levels_[depth_], whose
 * innermost reader supplies the next line. open() goes through find() and enter() to push a level;
 * close() pops it once the file ends and moves the includer's numbering on by the lines read
 * meanwhile. Both add a stretch, and locate() searches these to turn a position back into a file
 * and line for messages. Reasons for refusing a file wait in notes_ until the card's position is
 * delivered.
 */
#include "app/stages/includes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fort2pli {
namespace {

constexpr std::size_t kLabelField = 6;  // columns 1-6
constexpr std::size_t kFieldEnd = 72;   // the statement field ends with column 72

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// Whether `word` (upper case) stands at `at`, in any case.
bool word_at(std::string_view text, std::size_t at, std::string_view word) {
  // `at` must not exceed text.size(): the subtraction is unsigned and would wrap.
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper(text[at + i]) != word[i]) return false;
  return true;
}

// The quoted name at `at` (its opening mark), and `at` moved past its closing mark; nothing
// when it is not closed on the card.
std::optional<std::string> quoted_at(std::string_view text, std::size_t& at) {
  char mark = text[at];
  std::string name;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != mark) {
      name += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == mark) {
      name += mark;
      ++i;
    } else {
      at = i + 1;
      return name;
    }
  }
  return std::nullopt;
}

// Past /LIST or /NOLIST at `at`, blanks allowed after the slash; `at` itself when there is none.
std::optional<std::size_t> past_list_option(std::string_view text, std::size_t at) {
  if (at == text.size() || text[at] != '/') return at;
  at = skip_blanks(text, at + 1);
  for (std::string_view option : {"NOLIST", "LIST"})
    if (word_at(text, at, option)) return at + option.size();
  return std::nullopt;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<std::string> include_name(std::string_view card) {
  if (card.size() <= kLabelField || card.substr(0, 5) != "     " ||
      (card[5] != ' ' && card[5] != '0'))
    return std::nullopt;
  std::string_view field = card.substr(kLabelField, kFieldEnd - kLabelField);
  std::size_t at = skip_blanks(field, 0);
  if (!word_at(field, at, "INCLUDE")) return std::nullopt;
  at = skip_blanks(field, at + 7);
  if (at == field.size() || (field[at] != '\'' && field[at] != '"')) return std::nullopt;
  std::optional<std::string> name = quoted_at(field, at);
  if (!name || name->empty()) return std::nullopt;
  std::optional<std::size_t> end = past_list_option(field, skip_blanks(field, at));
  // Anything but blanks after the name and option makes this no INCLUDE card, and the caller goes
  // on treating it as a statement.
  if (!end || skip_blanks(field, *end) != field.size()) return std::nullopt;
  return name;
}

// ---- Includes ----

Includes::Includes(DeckReader& deck, const F77Settings& settings) : settings_(settings) {
  auto top = std::make_unique<Level>();
  top->reader = &deck;
  // Standard input has no folder: its INCLUDE files are looked for in the working directory.
  if (deck.name() != DeckReader::kStandardInput) top->folder = folder_of(deck.name());
  struct stat st;
  if (settings.deck_fd >= 0 && ::fstat(settings.deck_fd, &st) == 0) {
    top->identified = true;
    top->dev = st.st_dev;
    top->ino = st.st_ino;
  }
  top->file = file_number(deck.name());
  levels_.push_back(std::move(top));
  stretches_.push_back({1, 0, 0});
}

Includes::~Includes() {
  // The deck's own descriptor, at level 0, is not closed here.
  for (int d = depth_; d > 0; --d) close_file(*levels_[d]);
}

bool Includes::open(const std::string& name, long position) {
  if (depth_ == kMaxDepth) {
    note(position, "include file " + name + " not read: included files nest " +
                       std::to_string(kMaxDepth) + " deep at most");
    return false;
  }
  Found found = find(name, levels_[depth_]->folder);
  if (found.fd < 0) {
    note(position, found.error == ENOENT
                       ? "include file " + name + " not found"
                       : "include file " + found.path + ": " + reason(found.error) + "; not read");
    return false;
  }
  // Device and inode are compared, not names, so another spelling of an open file's path, or a
  // link to it, is caught too.
  if (includes_itself(found.dev, found.ino)) {
    ::close(found.fd);
    note(position, "include file " + name + " includes itself; not read again");
    return false;
  }
  enter(found, position);
  return true;
}

// The file found for the INCLUDE card at `position` is read from its next line on.
void Includes::enter(const Found& file, long position) {
  Level& level = next_level();
  level.included_from = locate(position);
  level.fd = file.fd;
  level.file = file_number(file.path);
  level.folder = folder_of(file.path);
  level.base = level.opened_at = position;
  level.identified = true;
  level.dev = file.dev;
  level.ino = file.ino;
  level.own.emplace(file.fd, file.path);  // the old reader's buffer goes only now
  level.reader = &*level.own;
  level.reader->count_lines(position);
  level.reader->stop_on(stop_);
  ++depth_;
  stretches_.push_back({position + 1, position, level.file});
}

bool Includes::close() {
  if (depth_ == 0) return false;
  Level& ended = *levels_[depth_];
  long last = ended.reader->line_number();  // the position of the last line read in it
  long lines = last - ended.opened_at;      // its own and those of the files it included
  close_file(ended);
  Level& includer = *levels_[--depth_];
  includer.reader->count_lines(lines);
  includer.base += lines;
  stretches_.push_back({last + 1, includer.base, includer.file});
  return true;
}

void Includes::read_failed(const EnvError& fault) {
  // Must run before close(), while depth_ still points at the failed file; the message gives the
  // place of its INCLUDE card.
  const Level& level = *levels_[depth_];
  if (settings_.messages)
    settings_.messages->write(where(level.included_from) + ": include file " + fault.what() +
                              "; the rest of it is not read\n");
}

// Stretches are dropped by the END card before this one, as cards since then may still be named.
// The front one goes only when its successor starts at or before that END, and one stretch always
// remains.
void Includes::unit_end_at(long position) {
  while (stretches_.size() > 1 && stretches_[1].from <= last_unit_end_) stretches_.pop_front();
  last_unit_end_ = position;
}

InputPlace Includes::place_of(long position) const {
  Place at = locate(position);
  return {names_[at.file], at.line};
}

void Includes::stop_on(const StopFlag* stop) {
  stop_ = stop;
  for (int d = 0; d <= depth_; ++d) levels_[d]->reader->stop_on(stop);
}

// Beside the including file, then in each -I folder; in each place as written, in lower case
// and in upper case. The first file there is the one: when it cannot be read, that is told.
Includes::Found Includes::find(const std::string& name, const std::string& folder) const {
  std::vector<std::string> places;
  if (name.front() == '/') {
    places.emplace_back();
  } else {
    places.push_back(folder);
    places.insert(places.end(), settings_.include_dirs.begin(), settings_.include_dirs.end());
  }
  std::vector<std::string> spellings = {name, name, name};
  std::transform(name.begin(), name.end(), spellings[1].begin(), lower);
  std::transform(name.begin(), name.end(), spellings[2].begin(), upper);
  for (const std::string& place : places) {
    for (std::size_t i = 0; i < spellings.size(); ++i) {
      // For "abc.inc" the lower-case spelling equals the first and is skipped.
      if (std::find(spellings.begin(), spellings.begin() + i, spellings[i]) != spellings.begin() + i)
        continue;  // tried already
      std::string path = path_in(place, spellings[i]);
      int fd = retry_on_eintr([&path] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
      // Only a missing file lets the search go on; any other error, such as EACCES, ends it, so
      // that a file of the same name in a later folder does not take its place unnoticed.
      if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
      if (fd < 0) return {-1, path, errno};
      struct stat st;
      // Opening a directory read-only succeeds, so that case is turned into an error here. The
      // value is saved before close() can change errno.
      int error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
      if (error == 0) return {fd, path, 0, st.st_dev, st.st_ino};
      ::close(fd);
      return {-1, path, error};
    }
  }
  return {-1, name, ENOENT};
}

bool Includes::includes_itself(dev_t dev, ino_t ino) const {
  // Only levels up to depth_ count: those above it still hold the identity of closed files, which
  // may be included again.
  for (int d = 0; d <= depth_; ++d) {
    const Level& level = *levels_[d];
    if (level.identified && level.dev == dev && level.ino == ino) return true;
  }
  return false;
}

Includes::Level& Includes::next_level() {
  // levels_ grows only when files nest deeper than before. Held by unique_ptr, a Level keeps its
  // address, which matters because `reader` points into its own member.
  if (static_cast<int>(levels_.size()) == depth_ + 1) levels_.push_back(std::make_unique<Level>());
  return *levels_[depth_ + 1];
}

std::uint32_t Includes::file_number(const std::string& path) {
  // A path seen before keeps its number; a new one gets the index its name is about to have in
  // names_.
  auto [it, added] = numbers_.try_emplace(path, static_cast<std::uint32_t>(names_.size()));
  if (added) names_.push_back(path);
  return it->second;
}

// The newest stretch is tried first: an empty file included at position 10 leaves two stretches
// from 11, and the later one, the includer's, must win. Position 0, or one before every stretch
// kept, is taken as a line of the deck.
Includes::Place Includes::locate(long position) const {
  if (position > 0)
    for (auto s = stretches_.rbegin(); s != stretches_.rend(); ++s)
      if (s->from <= position) return {s->file, position - s->base};
  return {0, position};
}

std::string Includes::where(Place place) const {
  return names_[place.file] + ":" + std::to_string(place.line);
}

void Includes::note(long position, const std::string& text) {
  notes_ += where(locate(position)) + ": " + text + "\n";
  notes_at_ = position;
}

void Includes::write_notes() {
  if (settings_.messages) settings_.messages->write(notes_);
  notes_.clear();
  notes_at_ = -1;
}

void Includes::close_file(Level& level) {
  if (level.fd >= 0) ::close(level.fd);
  // The -1 keeps a second call from closing a number the system may have given to another file.
  level.fd = -1;
}

}  // namespace fort2pli
