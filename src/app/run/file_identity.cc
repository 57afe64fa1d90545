#include "app/run/file_identity.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "app/run/messages.h"
#include "driver/files.h"

namespace fort2pli {
namespace {

std::string reason(int err) { return std::generic_category().message(err); }

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The device that discards everything: any number of outputs may go there.
bool is_sink(const struct stat& st) {
  static const dev_t null_device = [] {
    struct stat null;
    return ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) ? null.st_rdev : dev_t(-1);
  }();
  return S_ISCHR(st.st_mode) && st.st_rdev == null_device;
}

// What a file of a run is: an existing file, or the name in a folder a write will create.
struct Identity {
  enum Kind { kUnknown, kExisting, kToCreate } kind = kUnknown;
  dev_t dev = 0;
  ino_t ino = 0;      // kExisting: the file's; kToCreate: its folder's
  std::string name;   // kToCreate: the name in that folder
  mode_t mode = 0;
  bool sink = false;

  static Identity existing(const struct stat& st) {
    Identity id;
    id.kind = kExisting;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.mode = st.st_mode;
    id.sink = is_sink(st);
    return id;
  }

  // Whether writing through both would touch one file. Unknown identities (a file whose folder
  // is missing cannot be created at all) are one with nothing.
  bool same_as(const Identity& other) const {
    if (kind == kUnknown || kind != other.kind || dev != other.dev || ino != other.ino)
      return false;
    if (kind == kToCreate) return name == other.name;
    return !(sink && other.sink);
  }
};

const char* kind_of(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Identifies the file that opening `path` for writing (with O_CREAT) replaces or creates. On a
// fault that the open would meet as well, returns false with the message in `problem`.
bool identify_output(const std::string& path, Identity& id, std::string& problem) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    id = Identity::existing(st);
    return true;
  }
  std::optional<std::string> at;
  if (errno == ENOENT) at = file_written(path);
  if (!at) {
    problem = shown(path) + ": " + reason(errno);
    return false;
  }
  struct stat folder;
  if (::stat(folder_of(*at).c_str(), &folder) != 0) return true;  // cannot be created
  id.kind = Identity::kToCreate;
  id.dev = folder.st_dev;
  id.ino = folder.st_ino;
  id.name = base_of(*at);
  return true;
}

// Problems of an output on its own: one that cannot be written as the run writes it.
std::string unusable(const OutputFile& out, const Identity& id) {
  if (id.kind != Identity::kExisting) return {};
  if (S_ISDIR(id.mode)) return shown(out.path) + ": " + reason(EISDIR);
  if (out.read_back && !S_ISREG(id.mode))
    return shown(out.path) + " is " + kind_of(id.mode) +
           ", not a regular file; a work file is read back, so it must be a regular file or be "
           "absent";
  return {};
}

std::optional<Identity> identify_open(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return Identity::existing(st);
}

std::optional<Identity> identify_deck(const RunFiles& files) {
  if (!files.deck) return identify_open(files.input_fd);
  struct stat st;
  if (::stat(files.deck->c_str(), &st) != 0) return std::nullopt;  // its open will say why
  return Identity::existing(st);
}

// The run's outputs, identified, compared with each other and with what the run reads and
// where its streams go. Each check returns the message of a clash, or nothing.
class Comparison {
 public:
  Comparison(const RunFiles& files, std::vector<Identity> outputs)
      : files_(files), outputs_(std::move(outputs)), input_(identify_deck(files)),
        deck_(files.deck ? "the deck " + shown(*files.deck) : "standard input") {}

  // The deck, as read, is one of the outputs, or the file a stream goes to.
  std::string deck_written(const std::optional<Identity>& stream, const char* stream_name,
                           const char* writer) const {
    if (!input_) return {};
    for (std::size_t i = 0; i < outputs_.size(); ++i)
      if (input_->same_as(outputs_[i])) return deck_ + written_by_run(i) + "translating it would destroy it";
    if (stream && input_->same_as(*stream))
      return std::string(stream_name) + " is " +
             (files_.deck ? deck_ : "the deck on standard input") + "; " + writer +
             " would overwrite it";
    return {};
  }

  // Another deck of the batch is one of the outputs.
  std::string batch_deck_written() const {
    if (!files_.batch_decks) return {};
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
      const Identity& out = outputs_[i];
      if (out.kind != Identity::kExisting || out.sink) continue;
      if (const std::string* other = files_.batch_decks->find(out.dev, out.ino))
        return "the deck " + shown(*other) + " of the batch" + written_by_run(i) +
               "writing it would destroy that deck";
    }
    return {};
  }

  // A stream of the run goes to one of the outputs.
  std::string stream_written(const std::optional<Identity>& stream, const char* stream_name,
                             const char* writer) const {
    if (!stream) return {};
    for (std::size_t i = 0; i < outputs_.size(); ++i)
      if (stream->same_as(outputs_[i]))
        return stream_name + written_by_run(i) + writer + " and " +
               shown(base_of(files_.outputs[i].path)) + " would overwrite each other";
    return {};
  }

  // Two outputs are one file.
  std::string outputs_shared() const {
    for (std::size_t i = 0; i < outputs_.size(); ++i)
      for (std::size_t j = i + 1; j < outputs_.size(); ++j)
        if (outputs_[i].same_as(outputs_[j]))
          return shown(files_.outputs[i].path) + " and " + shown(files_.outputs[j].path) +
                 " are one file: the run would write both into it, each overwriting the other";
    return {};
  }

 private:
  std::string written_by_run(std::size_t i) const {
    return " is the file " + shown(files_.outputs[i].path) + " that the run writes; ";
  }

  const RunFiles& files_;
  std::vector<Identity> outputs_;
  std::optional<Identity> input_;
  std::string deck_;
};

}  // namespace

std::optional<std::string> file_written(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as many as the kernel follows
  std::string at = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char target[PATH_MAX];
    ssize_t n = ::readlink(at.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) {
      if (n >= 0) errno = ENAMETOOLONG;
      return std::nullopt;
    }
    std::string next(target, static_cast<std::size_t>(n));
    at = next[0] == '/' ? next : folder_of(at) + "/" + next;
  }
  errno = ELOOP;
  return std::nullopt;
}

DeckSet::DeckSet(const std::vector<std::string>& decks) {
  for (const std::string& deck : decks) {
    struct stat st;
    if (::stat(deck.c_str(), &st) == 0 && !is_sink(st))
      entries_.push_back({st.st_dev, st.st_ino, &deck});
  }
  std::sort(entries_.begin(), entries_.end(), by_file);
}

const std::string* DeckSet::find(dev_t dev, ino_t ino) const {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), Entry{dev, ino, nullptr}, by_file);
  return at != entries_.end() && at->dev == dev && at->ino == ino ? at->deck : nullptr;
}

std::vector<OutputFile> translation_outputs(const std::string& dir) {
  return {{path_in(dir, "DECLIST"), true},
          {path_in(dir, "PRGLIST"), true},
          {path_in(dir, "PUNLIST"), false}};
}

std::string find_clash(const RunFiles& files) {
  std::vector<Identity> outputs(files.outputs.size());
  std::string problem;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!identify_output(files.outputs[i].path, outputs[i], problem)) return problem;
    if (problem = unusable(files.outputs[i], outputs[i]); !problem.empty()) return problem;
  }
  Comparison run(files, std::move(outputs));
  std::optional<Identity> listing = identify_open(files.listing_fd);
  // Standard error may well be standard output (2>&1), but no other file of the run.
  std::optional<Identity> errors = identify_open(files.messages_fd);
  for (std::string clash :
       {run.deck_written(listing, "standard output", "the listing"),
        run.deck_written(errors, "standard error", "the messages"), run.batch_deck_written(),
        run.stream_written(listing, "standard output", "the listing"),
        run.stream_written(errors, "standard error", "the messages"), run.outputs_shared()})
    if (!clash.empty()) return clash;
  return {};
}

}  // namespace fort2pli
