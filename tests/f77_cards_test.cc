// The card stage of --f77: INCLUDE cards (which cards are ones, where their files are looked
// for, nesting, files that include themselves, files not found or not readable, the depth
// limit), job-control cards, the places messages name, and the command line: -I, --print-deck,
// batches and the report.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/stages/relaxed.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

// Six blanks fill columns 1 to 6, so `field` starts in column 7 with no label and no continuation
// mark. Columns 7 to 72 hold 66 characters; what `field` has beyond that falls outside the
// statement field.
std::string stmt(std::string_view field) { return "      " + std::string(field); }

// Each card gets a line end, the last one too, so an empty list gives empty text and an entry ""
// gives an empty line. That empty line is the form in which the separator card after END appears
// in the expected cards.
std::string lines(const std::vector<std::string>& cards) {
  std::string text;
  for (const std::string& c : cards) text += c + "\n";
  return text;
}

// ---- Which cards are INCLUDE cards ----

TEST(F77Cards, IncludeCards) {
  // A 0 in column 6 does not make a continuation card, and a doubled quotation mark inside the
  // name stands for one. In the last entry the card is 6 + 11 = 17 characters and the 55 blanks
  // fill it up to column 72, so SEQ00010 starts exactly in column 73.
  const std::pair<std::string, const char*> includes[] = {
      {stmt("INCLUDE 'A.INC'"), "A.INC"},
      {stmt("include 'a.inc'"), "a.inc"},
      {stmt("Include \"sub/b.f\""), "sub/b.f"},
      {stmt("INCLUDE'A'"), "A"},
      {"     0   INCLUDE   'A'   ", "A"},
      {stmt("INCLUDE 'A' /LIST"), "A"},
      {stmt("INCLUDE 'A'/nolist"), "A"},
      {stmt("INCLUDE 'A' / List "), "A"},
      {stmt("INCLUDE 'it''s'"), "it's"},
      {stmt("INCLUDE \"say \"\"x\"\"\""), "say \"x\""},
      {stmt("INCLUDE 'A'") + std::string(55, ' ') + "SEQ00010", "A"},  // columns 73-80 ignored
  };
  // An empty optional equals no string, so a card that is not recognised fails here just as a
  // wrong name does.
  for (const auto& [card, name] : includes) EXPECT_EQ(include_name(card), name) << card;
  // The long name in the last entry starts in column 16, after six blanks and the nine characters
  // up to the opening mark. Its 57 characters end in column 72, which pushes the closing mark to
  // column 73; a name of 56 would be the longest that still fits.
  const std::string others[] = {
      "   10 INCLUDE 'A'",         // a label
      "     1INCLUDE 'A'",         // a continuation card
      "INCLUDE 'A'",               // not in the statement field
      stmt("INCLUDE A"),           stmt("INCLUDE 'A"),   stmt("INCLUDE ''"),
      stmt("INCLUDE 'A\""),        stmt("INCLUDE 'A' B"), stmt("INCLUDE 'A' /LISTING"),
      stmt("INCLUDE 'A' /"),       stmt("INCLUDE = 1"),  stmt("INCLUDES 'A'"),
      stmt("IN CLUDE 'A'"),        stmt("INCLUDE"),
      stmt("INCLUDE '" + std::string(57, 'X') + "'"),  // the closing mark in column 73
  };
  for (const std::string& card : others) EXPECT_EQ(include_name(card), std::nullopt) << card;
}

// ---- INCLUDE files read by the stage ----

// A folder of files: "NAME/" makes a folder, contents "-> TARGET" a symbolic link.
void make_files(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  // Entries are made in order, and the folders above each are made first, so a test need not list
  // them. A link's target is stored as it is written: a relative one is resolved from the link's
  // own folder, and it need not exist, which is how links to nothing and to themselves are made.
  for (const auto& [name, contents] : files) {
    fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    if (name.ends_with('/'))
      fs::create_directories(path);
    else if (contents.starts_with("-> "))
      fs::create_symlink(contents.substr(3), path);
    else
      write_file(path, contents);
  }
}

// One pass of the loop in read_deck adds one line to `cards` and one to `places`, so line n of one
// belongs to line n of the other.
struct Read {
  std::string cards;     // as the translator reads them, one a line
  std::string places;    // of each card, "FILE:LINE" a line, FILE from the folder
  std::string messages;  // the stage's, FILE from the folder
};

// Temporary folders differ from run to run, so they are cut out before texts are compared. Each
// occurrence is removed, also one inside a name quoted by a message. The loop ends because each
// erase shortens the text, the prefix holding at least its "/".
std::string without_folder(std::string text, const fs::path& dir) {
  std::string prefix = dir.string() + "/";
  for (std::size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
  return text;
}

// Reads the deck `deck` of the folder `dir` through the stage of --f77, with the folders
// `include_dirs` of `dir` for -I.
Read read_deck(const fs::path& dir, const std::string& deck,
               const std::vector<std::string>& include_dirs = {}) {
  // The reader is given the full path as the deck's name, so places and messages begin with the
  // folder; without_folder takes it off again at the end.
  std::string path = (dir / deck).string();
  DeckFile file(path);
  DeckReader raw(file.fd(), path);
  std::string messages;
  Output out(&messages, "messages");
  // The settings point to `out`, and the reader is given pointers to the settings and the raw
  // reader, so these are declared before it and outlive it. Keep this order of declarations when
  // changing the function.
  F77Settings settings{{}, &out, file.fd()};
  for (const std::string& d : include_dirs) settings.include_dirs.push_back((dir / d).string());
  RelaxedReader reader(raw, &settings);
  Read r;
  std::string_view line;
  bool overlong = false;
  while (reader.next_line(line, overlong)) {
    r.cards.append(line) += '\n';
    // The place is asked for right after its card is read, because places are kept for the last
    // units only. Asking for all of them after the loop would not work for a long deck.
    InputPlace place = reader.place_of(reader.line_number());
    r.places += std::string(place.file) + ":" + std::to_string(place.line) + "\n";
  }
  // The flush comes before `messages` is read below, so that text still held by the Output is in
  // the string.
  out.flush();
  r.places = without_folder(r.places, dir);
  r.messages = without_folder(messages, dir);
  return r;
}

// `places` runs parallel to `cards`: entry n tells where card n came from. A separator card that
// the stage adds has no line of its own and carries the place of the END card before it.
struct IncludeCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // the first one is the deck
  std::vector<std::string> include_dirs;
  std::vector<std::string> cards, places;
  std::string messages;
};

void expect_includes(const std::vector<IncludeCase>& cases) {
  for (const IncludeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a fresh folder, so that a file left by one case cannot be found by the next
    // one's INCLUDE cards.
    TempDir dir;
    make_files(dir.path(), c.files);
    // The deck's name may itself have a folder, as in src/deck.f, which lets a case tell the
    // deck's folder apart from the root of the test's files.
    Read r = read_deck(dir.path(), c.files[0].first, c.include_dirs);
    EXPECT_EQ(r.cards, lines(c.cards));
    EXPECT_EQ(r.places, lines(c.places));
    EXPECT_EQ(r.messages, c.messages);
  }
}

// An INCLUDE card stays in the deck as a comment card: column 1 becomes C and the rest is left
// alone, in its own case. So six leading blanks become C and five blanks, while a leading tab is
// itself replaced and gives "Cinclude". The file's cards follow, and then the including file goes
// on at its next line. An empty file adds no card and no message.
TEST(F77Includes, FilesComeInTheirPlaces) {
  expect_includes({
      {"nested files, each card at its own file's line",
       {{"deck.f", lines({stmt("TOTAL = 1"), stmt("INCLUDE 'A.INC'"), stmt("TOTAL = 2")})},
        {"A.INC", lines({stmt("A = 1"), stmt("include 'b.inc'"), stmt("A = 2")})},
        {"b.inc", lines({stmt("B = 1")})}},
       {},
       {stmt("TOTAL = 1"), "C     INCLUDE 'A.INC'", stmt("A = 1"), "C     include 'b.inc'",
        stmt("B = 1"), stmt("A = 2"), stmt("TOTAL = 2")},
       {"deck.f:1", "deck.f:2", "A.INC:1", "A.INC:2", "b.inc:1", "A.INC:3", "deck.f:3"},
       ""},
      {"the card rules apply to included cards; an END card ending a file gets its separator",
       {{"deck.f", lines({"\tinclude \"sub.f\"", "c next"})},
        {"sub.f", lines({"\tsubroutine s", "\tx = 'Ab'", "\tend"})}},
       {},
       {"Cinclude \"sub.f\"", stmt("SUBROUTINE S"), stmt("X = 'Ab'"), stmt("END"), "",
        "C next"},
       {"deck.f:1", "sub.f:1", "sub.f:2", "sub.f:3", "sub.f:3", "deck.f:2"},
       ""},
      {"an empty file, a file of one line without its line end, the same file twice",
       {{"deck.f", lines({stmt("INCLUDE 'empty.f'"), stmt("INCLUDE 'one.f'"),
                          stmt("INCLUDE 'one.f'"), stmt("X = 1")})},
        {"empty.f", ""},
        {"one.f", stmt("Y = 2")}},
       {},
       {"C     INCLUDE 'empty.f'", "C     INCLUDE 'one.f'", stmt("Y = 2"),
        "C     INCLUDE 'one.f'", stmt("Y = 2"), stmt("X = 1")},
       {"deck.f:1", "deck.f:2", "one.f:1", "deck.f:3", "one.f:1", "deck.f:4"},
       ""},
      {"a statement of an included file goes on on the including file's continuation card",
       {{"deck.f", lines({stmt("INCLUDE 'a.f'"), "     1+ 2", stmt("END")})},
        {"a.f", lines({stmt("x = 1")})}},
       {},
       {"C     INCLUDE 'a.f'", stmt("X = 1"), "     1+ 2", stmt("END"), ""},
       {"deck.f:1", "a.f:1", "deck.f:2", "deck.f:3", "deck.f:3"},
       ""},
  });
}

TEST(F77Includes, WhereFilesAreLookedFor) {
  expect_includes({
      {"beside the including file first, then in each -I folder in order",
       {{"src/deck.f",
         lines({stmt("INCLUDE 'a.inc'"), stmt("INCLUDE 'b.inc'"), stmt("INCLUDE 'c.inc'")})},
        {"src/a.inc", stmt("A = 0")},
        {"i1/a.inc", stmt("A = 1")},
        {"i1/b.inc", stmt("B = 1")},
        {"i2/b.inc", stmt("B = 2")},
        {"i2/c.inc", lines({stmt("C = 2"), stmt("INCLUDE 'd.inc'")})},
        {"i1/d.inc", stmt("D = 1")},
        {"i2/d.inc", stmt("D = 2")}},
       {"i1", "i2"},
       {"C     INCLUDE 'a.inc'", stmt("A = 0"), "C     INCLUDE 'b.inc'", stmt("B = 1"),
        "C     INCLUDE 'c.inc'", stmt("C = 2"), "C     INCLUDE 'd.inc'", stmt("D = 2")},
       {"src/deck.f:1", "src/a.inc:1", "src/deck.f:2", "i1/b.inc:1", "src/deck.f:3",
        "i2/c.inc:1", "i2/c.inc:2", "i2/d.inc:1"},
       ""},
      {"in each place as written, in lower case, in upper case; a name with a folder",
       {{"deck.f", lines({stmt("INCLUDE 'Mix.Inc'"), stmt("INCLUDE 'Low.Inc'"),
                          stmt("INCLUDE 'Up.inc'"), stmt("INCLUDE 'Late.inc'"),
                          stmt("INCLUDE 'sub/In.f'")})},
        {"Mix.Inc", stmt("M = 1")},
        {"mix.inc", stmt("M = 2")},
        {"low.inc", stmt("L = 1")},
        {"UP.INC", stmt("U = 1")},
        {"LATE.INC", stmt("N = 1")},
        {"i/Late.inc", stmt("N = 2")},
        {"sub/in.f", stmt("S = 1")}},
       {"i"},
       {"C     INCLUDE 'Mix.Inc'", stmt("M = 1"), "C     INCLUDE 'Low.Inc'", stmt("L = 1"),
        "C     INCLUDE 'Up.inc'", stmt("U = 1"), "C     INCLUDE 'Late.inc'", stmt("N = 1"),
        "C     INCLUDE 'sub/In.f'", stmt("S = 1")},
       {"deck.f:1", "Mix.Inc:1", "deck.f:2", "low.inc:1", "deck.f:3", "UP.INC:1", "deck.f:4",
        "LATE.INC:1", "deck.f:5", "sub/in.f:1"},
       ""},
  });
}

TEST(F77Includes, AnAbsoluteNameIsLookedForNowhereElse) {
  TempDir dir;
  // The name must fit on one card: it starts in column 16 and its closing mark may stand in column
  // 72 at the latest, so this path can have 56 characters at most. A longer temporary folder would
  // make the card no INCLUDE card at all.
  std::string absolute = (dir.path() / "abs" / "a.inc").string();
  // The third file is a decoy: it lies where the search would arrive if the absolute name were
  // simply appended to the -I folder "i".
  make_files(dir.path(), {{"deck.f", lines({stmt("INCLUDE '" + absolute + "'")})},
                          {"abs/a.inc", stmt("A = 1")},
                          {"i" + absolute, stmt("A = 2")}});
  EXPECT_EQ(read_deck(dir.path(), "deck.f", {"i"}).places, lines({"deck.f:1", "abs/a.inc:1"}));
  // With the real file gone only the decoy is left, so a search that went on to the -I folder
  // would now read it and give no message.
  fs::remove(absolute);
  EXPECT_EQ(read_deck(dir.path(), "deck.f", {"i"}).messages,
            "deck.f:1: include file abs/a.inc not found\n")  // the folder left out by read_deck
      << "not looked for in -I folders";
}

// The INCLUDE card becomes a comment whether or not its file is read, and the deck goes on with
// the next card. A file is known as itself by more than its spelling: in a.inc the name A.INC is
// found as a.inc, which is still being read, and the message keeps the name as the card has it.
// The search ends at the first thing found even if it cannot be read, so i/dir.inc is not used in
// place of the folder dir.inc; a link to nothing does not count as found.
TEST(F77Includes, WhatIsNotReadIsToldAndTheDeckGoesOn) {
  expect_includes({
      {"a file found nowhere",
       {{"deck.f", lines({stmt("INCLUDE 'none.inc'"), stmt("X = 1")})}},
       {"i"},
       {"C     INCLUDE 'none.inc'", stmt("X = 1")},
       {"deck.f:1", "deck.f:2"},
       "deck.f:1: include file none.inc not found\n"},
      {"a file that includes itself, directly or through another; the deck itself",
       {{"deck.f", lines({stmt("INCLUDE 'a.inc'"), stmt("INCLUDE 'deck.f'")})},
        {"a.inc", lines({stmt("INCLUDE 'b.inc'"), stmt("INCLUDE 'A.INC'")})},
        {"b.inc", lines({stmt("INCLUDE 'a.inc'"), stmt("B = 1")})}},
       {},
       {"C     INCLUDE 'a.inc'", "C     INCLUDE 'b.inc'", "C     INCLUDE 'a.inc'", stmt("B = 1"),
        "C     INCLUDE 'A.INC'", "C     INCLUDE 'deck.f'"},
       {"deck.f:1", "a.inc:1", "b.inc:1", "b.inc:2", "a.inc:2", "deck.f:2"},
       "b.inc:1: include file a.inc includes itself; not read again\n"
       "a.inc:2: include file A.INC includes itself; not read again\n"
       "deck.f:2: include file deck.f includes itself; not read again\n"},
      {"a folder, and a link that leads nowhere but to itself: the first one found is the one",
       {{"deck.f", lines({stmt("INCLUDE 'dir.inc'"), stmt("INCLUDE 'loop.inc'")})},
        {"dir.inc/", ""},
        {"loop.inc", "-> loop.inc"},
        {"i/dir.inc", stmt("X = 1")}},
       {"i"},
       {"C     INCLUDE 'dir.inc'", "C     INCLUDE 'loop.inc'"},
       {"deck.f:1", "deck.f:2"},
       "deck.f:1: include file dir.inc: Is a directory; not read\n"
       "deck.f:2: include file loop.inc: Too many levels of symbolic links; not read\n"},
      {"a link to nothing is not found",
       {{"deck.f", lines({stmt("INCLUDE 'gone.inc'")})}, {"gone.inc", "-> nothing"}},
       {},
       {"C     INCLUDE 'gone.inc'"},
       {"deck.f:1"},
       "deck.f:1: include file gone.inc not found\n"},
  });
}

TEST(F77Includes, AFileThatMayNotBeReadIsToldWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads any file";
  TempDir dir;
  make_files(dir.path(), {{"deck.f", lines({stmt("INCLUDE 'secret.inc'"), stmt("X = 1")})},
                          {"secret.inc", stmt("Y = 2")}});
  // The permission is taken away only after the contents are written. The file can still be found
  // without it, so the expected message gives the reason and not "not found".
  fs::permissions(dir.path() / "secret.inc", fs::perms::none);
  Read r = read_deck(dir.path(), "deck.f");
  EXPECT_EQ(r.cards, lines({"C     INCLUDE 'secret.inc'", stmt("X = 1")}));
  EXPECT_EQ(r.messages, "deck.f:1: include file secret.inc: Permission denied; not read\n");
}

// /proc/self/mem opens, but its first bytes are no memory of the process: the read fails.
TEST(F77Includes, AFileWhoseReadFailsIsToldAndLeft) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  TempDir dir;
  make_files(dir.path(), {{"deck.f", lines({stmt("INCLUDE 'a.inc'"), stmt("X = 1")})},
                          {"a.inc", lines({stmt("A = 1"), stmt("INCLUDE '/proc/self/mem'"),
                                           stmt("A = 2")})}});
  Read r = read_deck(dir.path(), "deck.f");
  EXPECT_EQ(r.cards, lines({"C     INCLUDE 'a.inc'", stmt("A = 1"),
                            "C     INCLUDE '/proc/self/mem'", stmt("A = 2"), stmt("X = 1")}));
  // There is no line for /proc/self/mem, since its read fails before it yields a card. Reading
  // resumes at a.inc:3 and not in the deck: a failed read ends only the innermost file.
  EXPECT_EQ(r.places, lines({"deck.f:1", "a.inc:1", "a.inc:2", "a.inc:3", "deck.f:2"}));
  EXPECT_EQ(r.messages,
            "a.inc:2: include file /proc/self/mem: Input/output error; the rest of it is not read\n");
}

// Files that include each other on and on (in folders of their own, so that no file includes
// itself) stop at the depth limit.
TEST(F77Includes, NestingStopsAtTheDepthLimit) {
  constexpr int kLimit = Includes::kMaxDepth;
  TempDir dir;
  // The deck stands at depth 0 and the file at depth n lies n folders down. Each asks for
  // 'd/f.inc' beside itself and so always reaches the next deeper file.
  std::vector<std::pair<std::string, std::string>> files = {
      {"deck.f", lines({stmt("INCLUDE 'd/f.inc'"), stmt("X = 1")})}};
  std::string folder;
  // The files go two levels deeper than the limit allows, so that what stops the reading is the
  // limit and not a missing file.
  for (int depth = 1; depth <= kLimit + 2; ++depth) {
    folder += "d/";
    files.push_back({folder + "f.inc", lines({stmt("INCLUDE 'd/f.inc'"), stmt("N = " + std::to_string(depth))})});
  }
  make_files(dir.path(), files);
  Read r = read_deck(dir.path(), "deck.f");
  std::string deepest;
  for (int depth = 1; depth <= kLimit; ++depth) deepest += "d/";
  EXPECT_EQ(r.messages, deepest + "f.inc:1: include file d/f.inc not read: included files nest " +
                            std::to_string(kLimit) + " deep at most\n");
  // Both cards are 11 characters and a line end, so the last 2 * 12 characters are the last two
  // cards. N = 1 directly before X = 1 shows that after the refusal every open file was read to
  // its end, the outermost last.
  EXPECT_EQ(r.cards.substr(r.cards.size() - 2 * 12), lines({stmt("N = 1"), stmt("X = 1")}));
  // The deck gives two cards and each of the kLimit files read gives two: its INCLUDE card, now a
  // comment, and its statement.
  EXPECT_EQ(std::count(r.cards.begin(), r.cards.end(), '\n'), 2 * kLimit + 2);
}

// What messages may name is kept for the last units only: memory stays flat however many
// INCLUDE cards the deck holds.
TEST(F77Includes, MemoryStaysFlatWithTheIncludeCards) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory hides the stage's; measured without them";
#else
  if (status_kilobytes("VmHWM") < 0) GTEST_SKIP() << "no /proc/self/status here";
  TempDir dir;
  write_file(dir.path() / "C.INC", stmt("COMMON A") + "\n");
  // Each END card a card of its own file read ahead of it: one that could go on straight from
  // the deck but for --f77.
  const std::string unit =
      lines({stmt("SUBROUTINE S"), stmt("INCLUDE 'C.INC'"), stmt("TOTAL = 1"), stmt("END"), ""});
  // Gives the kilobytes by which the peak of resident memory rises above its starting level while
  // a deck of `units` units is read. The deck goes through a file so that the reader works from a
  // descriptor and not from text in memory.
  auto peak_growth = [&](int units) {
    std::string path = (dir.path() / "deck.f").string();
    std::string deck;
    for (int i = 0; i < units; ++i) deck += unit;
    write_file(path, deck);
    deck = std::string();
    // The starting level is taken before the reader exists, so the reader's own buffers count as
    // growth; they are the same for every deck and drop out when two results are subtracted.
    long before = status_kilobytes("VmRSS");
    write_file("/proc/self/clear_refs", "5");  // the peak starts again from what is resident now
    DeckFile file(path);
    DeckReader raw(file.fd(), path);
    std::string told;
    Output out(&told, "messages");
    F77Settings settings{{}, &out, file.fd()};
    RelaxedReader reader(raw, &settings);
    std::string_view line;
    bool overlong = false;
    long cards = 0;
    while (reader.next_line(line, overlong)) ++cards;
    out.flush();
    // Six cards a unit: SUBROUTINE, the INCLUDE card as a comment, COMMON A from the file, TOTAL,
    // END and the separator. The count makes sure that the memory was measured over the whole
    // deck.
    EXPECT_EQ(cards, 6L * units);
    EXPECT_EQ(told, "");
    return status_kilobytes("VmHWM") - before;
  };
  peak_growth(100);  // what the first reading touches stays for the later ones
  // The difference of two decks removes the fixed costs. A bound of 1024 kilobytes over 49 000
  // units leaves about 21 bytes a unit, while a unit is 68 bytes of deck, so keeping the cards, or
  // even a small record for each INCLUDE card, would go over it.
  EXPECT_LT(peak_growth(50'000) - peak_growth(1'000), 1024) << "kilobytes for 49 000 units more";
#endif
}

// ---- Job-control cards ----

std::string rewrite(std::string_view deck, bool f77) {
  DeckReader raw(deck);
  std::string messages;
  Output out(&messages, "messages");
  F77Settings settings{{}, &out, -1};
  // A null pointer for the settings gives the reader the rules of --relaxed alone, so one function
  // yields both expected columns of the cases below.
  RelaxedReader reader(raw, f77 ? &settings : nullptr);
  std::string cards;
  std::string_view line;
  bool overlong = false;
  while (reader.next_line(line, overlong)) cards.append(line) += '\n';
  return cards;
}

TEST(F77Cards, JobControlCardsBecomeComments) {
  struct Case {
    const char* what;
    std::vector<std::string> deck, f77, relaxed;
  };
  // Only column 1 changes, to C. In "//STEP1" column 6 holds P and in "$ENTRY" it holds Y, so
  // without the rule both would count as continuation cards of TOTAL = 1. A job-control card after
  // END does not serve as its separator under --f77: an empty card is put between them, which
  // --relaxed alone does not do here.
  const Case cases[] = {
      {"// after END: a comment card, and END gets its separator",
       {stmt("END"), "// XEQ"},
       {stmt("END"), "", "C/ XEQ"},
       {stmt("END"), "// XEQ"}},
      {"$ in column 1; a card in lower case and with tabs stays as it is but for column 1",
       {"$job\t1234", stmt("X = 1")},
       {"Cjob\t1234", stmt("X = 1")},
       {"$JOB 1234", stmt("X = 1")}},
      {"after a statement, a job-control card is no continuation card",
       {stmt("TOTAL = 1"), "//STEP1 EXEC PGM=RUN", "$ENTRY"},
       {stmt("TOTAL = 1"), "C/STEP1 EXEC PGM=RUN", "CENTRY"},
       {stmt("TOTAL = 1"), "//STEP1 EXEC PGM=RUN", "$ENTRY"}},
      {"job-control cards whose column 7 holds a character",
       {"C", "//SYSIN DD *", "$SET PRINT=ON"},
       {"C", "C/SYSIN DD *", "CSET PRINT=ON"},
       {"C", "//SYSIN DD *", "$SET PRINT=ON"}},
      {"one slash, or // and $ past column 1, make no job-control card",
       {"/     X = 1", " //   X = 1", stmt("$X = 1")},
       {"/     X = 1", " //   X = 1", stmt("$X = 1")},
       {"/     X = 1", " //   X = 1", stmt("$X = 1")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewrite(lines(c.deck), true), lines(c.f77)) << c.what;
    EXPECT_EQ(rewrite(lines(c.deck), false), lines(c.relaxed)) << c.what << " (--relaxed)";
  }
}

// Cards in card characters may go on straight from the deck (relaxed.h), but not the ones the
// rules of --f77 change. Each of these runs, cut by the end of the first 64 KiB read from the
// file at each of its bytes, reads as it does whole in memory.
TEST(F77Cards, ReadAsWholeWhereverTheDeckIsCut) {
  // The runs put a changed card next to plain ones: job control after a statement, after END and
  // between two continuation cards, and an INCLUDE card between statements.
  const std::vector<std::string> runs = {
      lines({stmt("TOTAL = 1"), "//STEP1 EXEC PGM=X", "//SYSIN DD *", stmt("TOTAL = 2")}),
      lines({stmt("END"), "// XEQ", stmt("Z = 1")}),
      lines({stmt("TOTAL = 1"), stmt("INCLUDE 'INC'"), stmt("TOTAL = 2"), stmt("END"), ""}),
      lines({stmt("TOTAL = 1"), "     1+ 2", "$SET PRINT=ON", "     1+ 3", stmt("END"), ""}),
  };
  TempDir dir;
  // The file ends with an END card, so its separator has to be put in just where reading returns
  // to the deck's TOTAL = 2.
  write_file(dir.path() / "INC", lines({stmt("C = 3"), stmt("END")}));
  std::string path = (dir.path() / "deck").string();
  auto read = [&path](DeckReader& raw) {
    std::string messages;
    Output out(&messages, "messages");
    F77Settings settings{{}, &out, -1};
    RelaxedReader reader(raw, &settings);
    std::string cards;
    std::string_view line;
    bool overlong = false;
    while (reader.next_line(line, overlong)) {
      InputPlace place = reader.place_of(reader.line_number());
      // File and line are compared along with the text, so a right card with a wrong place fails
      // as well; the messages are added at the end for the same reason.
      cards += std::string(place.file) + ":" + std::to_string(place.line) + ":" + std::string(line) + "\n";
    }
    out.flush();
    return cards + messages;
  };
  for (const std::string& run : runs) {
    // Both ends are included: cut 0 lies before the run's first byte and cut run.size() after its
    // last.
    for (std::size_t cut = 0; cut <= run.size(); ++cut) {
      std::string deck = cut_by_first_read(run, cut);
      write_file(path, deck);
      DeckFile file(path);
      // The deck in memory is given the same path as its name, so that both readers look for INC
      // in the same folder and report the same places.
      DeckReader from_file(file.fd(), path), whole(deck, path);
      ASSERT_EQ(read(from_file), read(whole)) << "cut " << cut << " in " << run;
    }
  }
}

// ---- The command ----

TEST(F77Command, MessagesNameTheIncludedFileAndLine) {
  TempDir dir;
  make_files(dir.path(),
             {{"deck.f", lines({stmt("SUBROUTINE R"), stmt("INCLUDE 'body.inc'"), stmt("END"),
                                stmt("INCLUDE 'body.inc'"), stmt("BAD ONE"),
                                stmt("INCLUDE 'tail.inc'")})},
              // The statement on the last line is reported after the deck's next card is read.
              {"body.inc", lines({stmt("X = 1" + std::string(80, ' ') + "2"), stmt("BAD TWO")})},
              // A unit begun in an included file is named by its file and line.
              {"tail.inc", lines({stmt("END"), "", stmt("SUBROUTINE S"), stmt("Y = 2")})}});
  Command run = run_command(dir.str(), "--f77 deck.f", "");
  // Statements that are not recognised leave the exit status at 0; they are told on standard error
  // and counted.
  EXPECT_EQ(run.status, 0);
  // body.inc is included twice, so its two messages come twice, each time with the file's own line
  // numbers. The three diagnostics are the unrecognised statements, BAD TWO twice and BAD ONE
  // once; the overlong lines and the missing END are not counted. Unit S counts as translated
  // although it does not reach PUNLIST.
  EXPECT_EQ(run.err,
            "body.inc:1: line longer than 80 columns; columns 81 on ignored\n"
            "body.inc:2: UNRECOGNIZABLE FORTRAN STATEMENT\n"
            "body.inc:1: line longer than 80 columns; columns 81 on ignored\n"
            "body.inc:2: UNRECOGNIZABLE FORTRAN STATEMENT\n"
            "deck.f:5: UNRECOGNIZABLE FORTRAN STATEMENT\n"
            "tail.inc:3: input ends inside the unit begun at line 3 (no END card); the unit is "
            "not written to PUNLIST\n"
            "fort2pli: 2 units translated, 3 diagnostics\n");
  // The listing shows the included cards where they were read.
  EXPECT_NE(run.out.find(stmt("BAD TWO") + std::string(59, ' ') +
                         "\n**********UNRECOGNIZABLE FORTRAN STATEMENT**********\n"),
            std::string::npos)
      << run.out;
  // The cards of S are listed even though the unit has no END card and is left out of PUNLIST.
  EXPECT_NE(run.out.find(stmt("SUBROUTINE S")), std::string::npos);
}

TEST(F77Command, PrintDeckShowsTheIncludedCards) {
  TempDir dir;
  // other.inc exists in both folders with different contents, so the card that comes out tells
  // which was read: COMMON C from the working directory x, ahead of COMMON B from -I. common.inc
  // exists only in the -I folder.
  make_files(dir.path(), {{"inc/common.inc", stmt("COMMON A")},
                          {"inc/other.inc", stmt("COMMON B")},
                          {"x/other.inc", stmt("COMMON C")}});
  // Standard input's INCLUDE files are looked for in the working directory first.
  std::string deck = lines({stmt("INCLUDE 'common.inc'"), stmt("INCLUDE 'other.inc'"), "\tend", "// XEQ"});
  std::string expected = lines({"C     INCLUDE 'common.inc'", stmt("COMMON A"),
                                "C     INCLUDE 'other.inc'", stmt("COMMON C"), stmt("END"), "",
                                "C/ XEQ"});
  Command printed = run_command((dir.path() / "x").string(), "--f77 --print-deck -I ../inc", deck);
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, expected);
  EXPECT_EQ(printed.err, "");
  // The printed deck, which includes nothing, gives the files of the run on the deck.
  TempDir f77, plain;
  // This run's working directory has no other.inc of its own, so inc/other.inc holds COMMON C
  // here, to give the same cards as the printed deck.
  make_files(f77.path(), {{"inc/common.inc", stmt("COMMON A")}, {"inc/other.inc", stmt("COMMON C")}});
  Command run = run_command(f77.str(), "--f77 -Iinc", deck);
  // No files are made in `plain`: in the printed deck the INCLUDE cards are already comments, so
  // nothing is looked for.
  Command again = run_command(plain.str(), "--f77", printed.out);
  EXPECT_EQ(run.out, again.out);
  EXPECT_EQ(read_file(f77.path() / "PUNLIST"), read_file(plain.path() / "PUNLIST"));
  // Two missing files would compare equal above, so this makes sure that there was a PUNLIST to
  // compare.
  EXPECT_TRUE(read_file(plain.path() / "PUNLIST").has_value());
}

TEST(F77Command, BatchDecksFindTheirOwnIncludeFiles) {
  TempDir dir;
  // Both decks ask for the same name. a/one.f has a common.inc beside it and b/two.f has none, so
  // it must fall back to inc.
  make_files(dir.path(), {{"a/one.f", lines({stmt("INCLUDE 'common.inc'"), stmt("END")})},
                          {"a/common.inc", stmt("COMMON A")},
                          {"b/two.f", lines({stmt("INCLUDE 'common.inc'"), stmt("END")})},
                          {"inc/common.inc", stmt("COMMON B")}});
  Command batch = run_command(dir.str(), "--f77 -I inc -j 2 -C out a/one.f b/two.f", "");
  // This stops the test on a failed run, since value() below throws when a PUNLIST is missing.
  ASSERT_EQ(batch.status, 0) << batch.err;
  // COMMON A and COMMON B are translated to declarations that carry the name, so each PUNLIST
  // shows which common.inc its deck received, with both decks in one run of two jobs.
  EXPECT_NE(read_file(dir.path() / "out/one/PUNLIST").value().find("DECLARE A EXTERNAL"),
            std::string::npos);
  EXPECT_NE(read_file(dir.path() / "out/two/PUNLIST").value().find("DECLARE B EXTERNAL"),
            std::string::npos);
}

TEST(F77Command, TheReportShowsTheIncludedCards) {
  TempDir dir;
  make_files(dir.path(), {{"deck.f", lines({stmt("INCLUDE 'body.inc'"), stmt("END")})},
                          {"body.inc", lines({stmt("XYZZY = 1"), stmt("BAD TWO")})}});
  Command run = run_command(dir.str(), "--f77 --html deck.f", "");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string page = read_file(dir.path() / "report.html").value();
  // XYZZY stands only in body.inc, so finding it shows that the page holds the included cards and
  // not just those of deck.f.
  EXPECT_NE(page.find(stmt("XYZZY = 1")), std::string::npos);
  EXPECT_NE(page.find("<i>before</i>      INCLUDE 'body.inc'"), std::string::npos)
      << "the INCLUDE card is a changed card";
  EXPECT_NE(page.find("UNRECOGNIZABLE FORTRAN STATEMENT"), std::string::npos);
}

}  // namespace
}  // namespace fort2pli::testing
