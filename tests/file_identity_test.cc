// The files of a run compared before any is opened: a deck, standard input or standard output
// that is one of the run's outputs, two outputs that are one file, and outputs that a work
// file cannot be; and that the comparison itself creates and changes nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/run/file_identity.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

// Each search resumes after the text just put in, so a replacement that itself contains `what` is
// not replaced again. `what` must not be empty: an empty string is found at every position and the
// loop would not end.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

// One row of the table: how the folder is prepared, what the deck and the two descriptors are, and
// the exact message expected. The null pointers choose the defaults that the loop over the rows
// fills in.
struct Case {
  const char* what;
  std::function<void(const fs::path&)> prepare;  // given the run's folder
  const char* deck;         // a path in the folder, or nullptr: the deck is standard input
  const char* input;        // the file standard input is opened on, or nullptr: /dev/null
  const char* listing;      // the file standard output is opened on, or nullptr: a pipe
  const char* clash;        // the message, with D for the run's folder; "" for none
};

// The content is made from the name, "old DECLIST" for DECLIST, so two files made here under
// different names also differ in content.
void make_file(const fs::path& p) { write_file(p, "old " + p.filename().string()); }
// The arguments stand the other way round from create_symlink: first the link to make, then the
// text it holds. A relative text is resolved from the link's own folder, and its target need not
// exist, which the rows with dangling links rely on.
void link(const fs::path& from, const std::string& to) { fs::create_symlink(to, from); }

// The expected text is compared whole, so a row with several possible clashes also fixes which one
// is reported first.
TEST(FileIdentity, FilesThatAreOneAreFoundBeforeAnyIsOpened) {
  const Case cases[] = {
      {"a fresh folder", [](const fs::path&) {}, nullptr, nullptr, nullptr, ""},
      {"outputs of an earlier run and a deck beside them",
       [](const fs::path& d) {
         // All the outputs exist already and standard output is a file too, but no two of the
         // names lead to one file, so existing files alone are no clash.
         for (const char* f : {"DECLIST", "PRGLIST", "PUNLIST", "deck.f", "listing"})
           make_file(d / f);
       },
       "deck.f", nullptr, "listing", ""},
      {"the deck is DECLIST", [](const fs::path& d) { make_file(d / "DECLIST"); }, "DECLIST",
       nullptr, nullptr, "the deck D/DECLIST is the file D/DECLIST that the run writes; translating it would destroy it"},
      {"the deck is a hard link of PUNLIST",
       [](const fs::path& d) {
         // A hard link has no path to follow: the two names share only the file itself, so
         // comparing resolved paths would miss it. The message still gives each name as it was
         // reached, D/deck.f and D/PUNLIST.
         make_file(d / "PUNLIST");
         fs::create_hard_link(d / "PUNLIST", d / "deck.f");
       },
       "deck.f", nullptr, nullptr,
       "the deck D/deck.f is the file D/PUNLIST that the run writes; translating it would "
       "destroy it"},
      {"standard input is PRGLIST", [](const fs::path& d) { make_file(d / "PRGLIST"); }, nullptr,
       "PRGLIST", nullptr,
       "standard input is the file D/PRGLIST that the run writes; translating it would destroy "
       "it"},
      {"standard input is PRGLIST but the deck is a file, so it is not read",
       [](const fs::path& d) { make_file(d / "PRGLIST"); make_file(d / "deck.f"); }, "deck.f",
       "PRGLIST", nullptr, ""},
      {"standard input is the deck before standard output is looked at",
       [](const fs::path& d) { make_file(d / "PUNLIST"); }, nullptr, "PUNLIST", "PUNLIST",
       "standard input is the file D/PUNLIST that the run writes; translating it would destroy "
       "it"},
      {"standard output is DECLIST", [](const fs::path& d) { make_file(d / "DECLIST"); },
       nullptr, nullptr, "DECLIST",
       "standard output is the file D/DECLIST that the run writes; the listing and DECLIST "
       "would overwrite each other"},
      {"standard output is the deck", [](const fs::path& d) { make_file(d / "deck.f"); },
       "deck.f", nullptr, "deck.f",
       "standard output is the deck D/deck.f; the listing would overwrite it"},
      {"DECLIST links to PRGLIST",
       [](const fs::path& d) { make_file(d / "PRGLIST"); link(d / "DECLIST", "PRGLIST"); },
       nullptr, nullptr, nullptr,
       "D/DECLIST and D/PRGLIST are one file: the run would write both into it, each "
       "overwriting the other"},
      {"DECLIST links to a PRGLIST not made yet",
       [](const fs::path& d) { link(d / "DECLIST", "PRGLIST"); }, nullptr, nullptr, nullptr,
       "D/DECLIST and D/PRGLIST are one file: the run would write both into it, each "
       "overwriting the other"},
      {"two dangling links to one new file, through a link to its folder",
       [](const fs::path& d) {
         // Both links end at sub/new: "up/./new" goes through up to sub. The file does not exist
         // yet, so the match has to come from its folder and its last name, not from the file.
         fs::create_directory(d / "sub");
         link(d / "up", "sub");
         link(d / "PRGLIST", "sub/new");
         link(d / "PUNLIST", "up/./new");
       },
       nullptr, nullptr, nullptr,
       "D/PRGLIST and D/PUNLIST are one file: the run would write both into it, each "
       "overwriting the other"},
      {"dangling links to different new files, and into a folder that is not there",
       [](const fs::path& d) {
         // new1 and missing/new1 share their last name only. The folder of the second is absent,
         // and that must give neither a clash nor an error.
         link(d / "DECLIST", "new1");
         link(d / "PRGLIST", "new2");
         link(d / "PUNLIST", "missing/new1");
       },
       nullptr, nullptr, nullptr, ""},
      {"PUNLIST a hard link of DECLIST",
       [](const fs::path& d) {
         // Unlike the deck's hard link above, this one joins two outputs, so the message is the
         // one about both being written into one file.
         make_file(d / "DECLIST");
         fs::create_hard_link(d / "DECLIST", d / "PUNLIST");
       },
       nullptr, nullptr, nullptr,
       "D/DECLIST and D/PUNLIST are one file: the run would write both into it, each "
       "overwriting the other"},
      {"DECLIST on /dev/null", [](const fs::path& d) { link(d / "DECLIST", "/dev/null"); },
       nullptr, nullptr, nullptr,
       "D/DECLIST is a character device, not a regular file; a work file is read back, so it "
       "must be a regular file or be absent"},
      {"PRGLIST a FIFO", [](const fs::path& d) { mkfifo((d / "PRGLIST").c_str(), 0600); },
       nullptr, nullptr, nullptr,
       "D/PRGLIST is a FIFO, not a regular file; a work file is read back, so it must be a "
       "regular file or be absent"},
      {"PUNLIST a directory", [](const fs::path& d) { fs::create_directory(d / "PUNLIST"); },
       nullptr, nullptr, nullptr, "D/PUNLIST: Is a directory"},
      {"PUNLIST and standard output both on /dev/null, and the deck too",
       [](const fs::path& d) {
         // Three roles share one device here, and none of them is a clash. DECLIST on the same
         // device is refused in an earlier row because it is read back, which PUNLIST is not.
         link(d / "PUNLIST", "/dev/null");
         link(d / "null", "/dev/null");
       },
       "null", nullptr, "null", ""},
      {"PUNLIST a FIFO of its own", [](const fs::path& d) { mkfifo((d / "PUNLIST").c_str(), 0600); },
       nullptr, nullptr, nullptr, ""},
      {"a loop of links", [](const fs::path& d) { link(d / "PUNLIST", "PUNLIST"); }, nullptr,
       nullptr, nullptr, "D/PUNLIST: Too many levels of symbolic links"},
  };
  // Each row gets a folder of its own, so links and files left by one row cannot influence the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir.path());
    // Taken after the preparation, so that only changes made from here on show in the second
    // description. The opens below pass neither O_CREAT nor O_TRUNC and leave the folder as it is.
    std::string before = describe_dir(dir.path());
    auto open_in = [&](const char* name, int flags) {
      return name ? open((dir.path() / name).c_str(), flags | O_CLOEXEC) : -1;
    };
    int input = c.input ? open_in(c.input, O_RDONLY) : open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The pipe is made for every row, even where the listing is a file, so the closing at the end
    // is the same for all.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // Read-only is enough even for standard output, since the test writes nothing through this
    // descriptor.
    int listing = c.listing ? open_in(c.listing, O_RDONLY) : pipe_ends[1];
    ASSERT_GE(input, 0);
    ASSERT_GE(listing, 0);
    RunFiles files;
    files.outputs = translation_outputs(dir.str());
    // Left unset when the row has no deck, which makes standard input the deck. The input
    // descriptor is set in either case, so the row with both shows that an input which is not read
    // does not count.
    if (c.deck) files.deck = (dir.path() / c.deck).string();
    files.input_fd = input;
    files.listing_fd = listing;
    files.messages_fd = -1;
    // The slash is part of the pattern, so the D that begins DECLIST stays: "D/DECLIST" becomes
    // the folder's path followed by "/DECLIST".
    EXPECT_EQ(find_clash(files), replaced(c.clash, "D/", dir.str() + "/"));
    EXPECT_EQ(describe_dir(dir.path()), before) << "nothing created or changed";
    close(input);
    // When the listing is the pipe's write end it is closed below with the pipe; closing it here
    // as well would close the same number twice.
    if (listing != pipe_ends[1]) close(listing);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
  }
}

// A link through /proc to an open descriptor is followed to the file behind it: PUNLIST made
// a link to standard output (as /dev/stdout is) shares it, whatever it is, a pipe included.
TEST(FileIdentity, ALinkToStandardOutputIsStandardOutput) {
  TempDir dir;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The number is that of the write end in this very process, so the link leads to the pipe only
  // while that descriptor stays open.
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), dir.path() / "PUNLIST");
  RunFiles files;
  files.outputs = translation_outputs(dir.str());
  files.input_fd = -1;
  files.messages_fd = -1;
  files.listing_fd = ends[1];
  EXPECT_EQ(find_clash(files), "standard output is the file " + dir.str() +
                                   "/PUNLIST that the run writes; the listing and PUNLIST would "
                                   "overwrite each other");
  // PUNLIST still leads to the first pipe and only the listing moves to a second one. That both
  // are pipes must not be enough for a clash.
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  files.listing_fd = other[1];
  EXPECT_EQ(find_clash(files), "") << "another pipe";
  for (int fd : {ends[0], ends[1], other[0], other[1]}) close(fd);
}

// In a batch no deck's run may write over another deck of the batch, whichever comes first.
TEST(FileIdentity, ADeckOfTheBatchIsNoOutputOfAnother) {
  TempDir dir;
  fs::create_directory(dir.path() / "a");
  write_file(dir.path() / "a.f", "deck a");
  // This path is a deck of the batch and, further down, also an output of the run of a.f, which is
  // the clash looked for.
  write_file(dir.path() / "a" / "LISTING", "an earlier listing, now a deck");
  fs::create_symlink("/dev/null", dir.path() / "a" / "PUNLIST");
  std::vector<std::string> decks = {(dir.path() / "a.f").string(),
                                    (dir.path() / "a" / "LISTING").string(), "/dev/null"};
  DeckSet batch(decks);
  RunFiles files;
  files.outputs = translation_outputs((dir.path() / "a").string());
  // The listing is not among the outputs that translation_outputs names, so it is added by hand,
  // as a file that is not read back.
  files.outputs.push_back({(dir.path() / "a" / "LISTING").string(), false});
  files.deck = decks[0];
  files.listing_fd = files.messages_fd = -1;
  EXPECT_EQ(find_clash(files), "") << "alone, a.f may write a/LISTING";
  // The run holds only a pointer to the set, so `batch` has to outlive its use here. Nothing else
  // changes between the two calls, so the new message comes from the set alone.
  files.batch_decks = &batch;
  EXPECT_EQ(find_clash(files), "the deck " + decks[1] + " of the batch is the file " + decks[1] +
                                   " that the run writes; writing it would destroy that deck");
  // The set is not built again: its path a/LISTING still equals the output's path, but with the
  // file gone there is no deck left to destroy. What remains in common is /dev/null, the third
  // deck and the target of PUNLIST.
  fs::remove(dir.path() / "a" / "LISTING");
  EXPECT_EQ(find_clash(files), "") << "/dev/null as a deck and as PUNLIST is no clash";
}

// Three spellings of the folder are tried: an empty one gives bare names without a leading slash,
// and "out" and "out/" give the same paths, with no doubled slash.
TEST(FileIdentity, TheOutputsOfARunAreNamedAsItsMessagesNameThem) {
  auto paths = [](const std::string& dir) {
    std::string joined;
    // Joining the names in the order returned makes the comparison cover their order and the
    // read_back mark as well as the paths.
    for (const OutputFile& f : translation_outputs(dir))
      joined += f.path + (f.read_back ? " (work file)" : "") + "; ";
    return joined;
  };
  EXPECT_EQ(paths(""), "DECLIST (work file); PRGLIST (work file); PUNLIST; ");
  EXPECT_EQ(paths("out"), "out/DECLIST (work file); out/PRGLIST (work file); out/PUNLIST; ");
  EXPECT_EQ(paths("out/"), "out/DECLIST (work file); out/PRGLIST (work file); out/PUNLIST; ");
}

}  // namespace
}  // namespace fort2pli::testing
