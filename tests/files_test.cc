// The print-file and work-file disciplines.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/files.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

std::string printed(void (*write)(PrintFile&)) {
  std::string out;
  {
    Output sink(&out, "test");
    PrintFile file(sink);
    write(file);
    file.close();
    sink.flush();
  }
  return out;
}

// An output goes out in whole buffers, whatever the sizes of the pieces written: the bytes in
// their order, every write but the last of the buffer's size.
TEST(Output, GoesOutInWholeBuffersWhateverThePiecesWritten) {
  struct Chunks : OutputSink {
    std::vector<std::size_t> sizes;
    std::string bytes;
    void take(std::string_view chunk) override {
      sizes.push_back(chunk.size());
      bytes += chunk;
    }
  } chunks;
  const std::size_t buffer = Output::kBufferSize;
  const std::size_t pieces[] = {0, 1, 100, buffer - 101, 0, buffer, buffer + 1, 3 * buffer + 5,
                                buffer - 2, 1, 1, 7, 2 * buffer, 119, 40'000, 40'000};
  std::string expected;
  {
    Output out(chunks, "test");
    char fill = 'a';
    for (std::size_t n : pieces) {
      std::string piece(n, fill);
      fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
      if (n % 2 == 0) {
        out.write(piece);
        expected += piece;
      } else {
        out.write_line(piece);
        expected += piece + "\n";
      }
      EXPECT_EQ(out.size(), expected.size());
    }
    out.flush();
  }
  EXPECT_EQ(chunks.bytes, expected);
  ASSERT_FALSE(chunks.sizes.empty());
  for (std::size_t i = 0; i + 1 < chunks.sizes.size(); ++i)
    EXPECT_EQ(chunks.sizes[i] % buffer, 0u) << "write " << i << " of " << chunks.sizes[i];
}

TEST(PrintFile, EveryLineIsWrittenOutWhenALaterOperationMovesPastIt) {
  EXPECT_EQ(printed([](PrintFile& f) {
              f.new_line("A");
              f.new_line("B");
            }),
            "\nA\nB\n");  // the first new line writes out the empty current line
  EXPECT_EQ(printed([](PrintFile& f) {
              f.new_page("HEAD");
              f.skip(3);
              f.new_line("X");
            }),
            "\fHEAD\n\n\n\nX\n");
  EXPECT_EQ(printed([](PrintFile& f) {
              f.new_line("A");
              f.new_page("B");  // a current line with text is written out first
            }),
            "\nA\n\fB\n");
  EXPECT_EQ(printed([](PrintFile& f) { f.skip(3, "END OF INPUT"); }), "\n\n\nEND OF INPUT\n");
}

TEST(PrintFile, LongTextContinuesOnPhysicalLinesOf120) {
  std::string text(250, 'x');
  EXPECT_EQ(printed([](PrintFile& f) { f.new_line(std::string(250, 'x')); }),
            "\n" + text.substr(0, 120) + "\n" + text.substr(120, 120) + "\n" + text.substr(240) +
                "\n");
}

TEST(PrintFile, PagesHoldSixtyLinesCountedFromTheFormFeed) {
  // A file that begins without a form feed has 60 lines on its first page; a page begun by a
  // form feed holds 59 further lines.
  std::string out = printed([](PrintFile& f) {
    for (int i = 1; i <= 130; ++i) f.new_line("L" + std::to_string(i));
  });
  std::string expected = "\n";  // line 1: the empty current line
  for (int i = 1; i <= 130; ++i) {
    if (i == 60 || i == 119) expected += "\f";  // line 61 of the file, then 59 lines later
    expected += "L" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(out, expected);
}

TEST(PrintFile, AnEmptyLineAfterAnAutomaticBreakIsNotCounted) {
  std::string out = printed([](PrintFile& f) {
    for (int i = 1; i <= 59; ++i) f.new_line("L");
    f.new_line("");  // written out as line 61: form feed, counter 1, the empty line not counted
    for (int i = 1; i <= 60; ++i) f.new_line("M");
  });
  std::string expected = "\n";
  for (int i = 1; i <= 59; ++i) expected += "L\n";
  expected += "\f\n";  // the 61st line is empty: the page's counter stays at 1
  for (int i = 1; i <= 59; ++i) expected += "M\n";
  expected += "\fM\n";  // so 59 lines fit after it before the next break
  EXPECT_EQ(out, expected);
}

// Where the text given so far ends in the output (units are counted by it): the pending
// current line adds what writing it out adds, across page breaks and long lines, empty lines
// after a break included.
TEST(PrintFile, ThePendingLineAddsWhatWritingItOutAdds) {
  const std::size_t lengths[] = {0, 1, 50, 120, 121, 240, 250, 361};
  for (int lines = 0; lines <= 125; ++lines) {
    for (std::size_t length : lengths) {
      std::string out;
      Output sink(&out, "test");
      PrintFile file(sink);
      for (int i = 0; i < lines; ++i) file.new_line(i % 7 == 3 ? "" : std::string(i % 130, 'x'));
      if (lines > 0 || length > 0) file.new_line(std::string(length, 'y'));
      std::uint64_t ends_at = sink.size() + file.pending_size();
      file.close();
      sink.flush();
      ASSERT_EQ(ends_at, out.size()) << lines << " lines, then one of " << length;
    }
  }
}

class WorkFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> read_back(WorkFile& file) {
    std::vector<std::string> items;
    ok_ = file.read_items(500, [&](std::string_view item) { items.emplace_back(item); });
    return items;
  }
  std::string path() const { return (dir_.path() / "W").string(); }
  std::string stored() const { return read_file(dir_.path() / "W").value_or("<none>"); }
  TempDir dir_;
  bool ok_ = false;
};

// Quoted items of `count` times `size` characters: more than a unit holds in memory.
void write_many(WorkFile& file, int count, std::size_t size, char c) {
  for (int i = 0; i < count; ++i) file.write_item(std::string(size, c));
}

TEST_F(WorkFileTest, ItemsAreQuotedAndTheStreamIsCutInto120CharacterLines) {
  WorkFile file(path());
  std::string first(116, 'a');  // quoted: 118 characters; the blank and the next quote end the line
  file.write_item(first);
  file.write_item("it's");
  file.write_item("");
  file.close();
  EXPECT_EQ(read_back(file), (std::vector<std::string>{first, "it's", ""}));
  EXPECT_TRUE(ok_);
  file.finish();
  EXPECT_EQ(stored(), "'" + first + "' '\n" + "it''s' ''\n");
}

TEST_F(WorkFileTest, TheSeparatingBlankStandsInColumnOneAfterAFullLine) {
  WorkFile file(path());
  file.write_item(std::string(118, 'b'));  // exactly 120 characters quoted
  file.write_item("c");
  file.finish();
  EXPECT_EQ(stored(), "'" + std::string(118, 'b') + "'\n 'c'\n");
}

TEST_F(WorkFileTest, TheFileIsCreatedAtTheFirstWriteAndHoldsTheLastUnitAtTheEnd) {
  write_file(path(), "old");
  {
    WorkFile untouched(path());
    untouched.close();
    untouched.finish();
  }
  EXPECT_EQ(stored(), "old") << "a run that never writes leaves the file as it is";
  WorkFile file(path());
  file.write_item(std::string(300, 'x'));
  EXPECT_EQ(stored(), "") << "replaced at the first write";
  file.close();
  file.write_item("short");
  file.close();
  EXPECT_EQ(read_back(file), std::vector<std::string>{"short"});
  file.close();  // a unit that never writes keeps the items of the one before
  EXPECT_EQ(read_back(file), std::vector<std::string>{"short"});
  EXPECT_EQ(stored(), "") << "a unit held in memory costs no write";
  file.finish();
  EXPECT_EQ(stored(), "'short'\n");
}

TEST_F(WorkFileTest, LongItemsAreStoredWholeAndCutWhenReadBack) {
  WorkFile file(path());
  std::string long_item(700, 'q');
  file.write_item(long_item);
  file.close();
  EXPECT_EQ(read_back(file), std::vector<std::string>{long_item.substr(0, 500)});
  file.finish();
  EXPECT_EQ(stored().size(), 702u + 6u);  // quotes and 6 line ends
}

// A DECLARE with an INITIAL string longer than a stored line, '' in it wherever the stored
// lines cut its stream (where each of its apostrophes is doubled again): read back whole, from
// memory and from the file, when it is asked for whole.
TEST_F(WorkFileTest, AStringItemLongerThanALineReadsBackWhole) {
  const std::string head = "    DECLARE W CHARACTER (150) STATIC INITIAL ('";
  for (std::size_t at = head.size() + 60; at <= head.size() + 80; ++at) {
    std::string item = head + std::string(150, 'W') + "');";
    item.replace(at, 2, "''");
    for (bool in_the_file : {false, true}) {
      WorkFile file(path());
      if (in_the_file) write_many(file, 3000, 400, 'a');  // the item begins a stored line
      file.write_item(item);
      file.close();
      std::vector<std::string> items;
      EXPECT_TRUE(file.read_items(std::string::npos, [&](std::string_view i) { items.emplace_back(i); }));
      ASSERT_FALSE(items.empty());
      EXPECT_EQ(items.back(), item) << "'' at " << at << (in_the_file ? ", from the file" : "");
    }
  }
}

TEST_F(WorkFileTest, AUnitThatOutgrowsTheMemoryGoesOnInTheFile) {
  WorkFile file(path());
  write_many(file, 3000, 400, 'a');  // 1.2 MB
  EXPECT_GT(stored().size(), 1'000'000u) << "written while the unit goes on";
  file.write_item("it's");
  file.close();
  std::vector<std::string> items = read_back(file);
  EXPECT_TRUE(ok_);
  ASSERT_EQ(items.size(), 3001u);
  EXPECT_EQ(items.front(), std::string(400, 'a'));
  EXPECT_EQ(items.back(), "it's");
  std::string whole = stored(), stream, lines_cut;
  for (int i = 0; i < 3000; ++i) stream += "'" + std::string(400, 'a') + "' ";
  stream += "'it''s'";
  for (std::size_t at = 0; at < stream.size(); at += 120) lines_cut += stream.substr(at, 120) + "\n";
  EXPECT_EQ(whole, lines_cut);

  // The next unit is held in memory again; the end of the run cuts the file to it.
  file.write_item("b");
  file.close();
  EXPECT_EQ(read_back(file), std::vector<std::string>{"b"});
  EXPECT_EQ(stored(), whole);
  file.finish();
  EXPECT_EQ(stored(), "'b'\n");
}

// The two work files of a run share a room for a long unit's items. Whether the items are held
// in a file's own memory or in its half of the room, moved there halfway through a unit or not,
// they read back the same and the files end the same: units under the small buffer, across it,
// past the bound (spilled), and after one that spilled.
// The other memory of a unit, as large as a test says.
struct Neighbour final : HeldMemory {
  explicit Neighbour(bool large) : large(large) {}
  bool keeps_megabytes() const override { return large; }
  bool large;
};

TEST_F(WorkFileTest, ItemsReadBackTheSameWhereverTheyAreHeld) {
  struct Unit {
    int text_items, declaration_items;
    std::size_t size;
  };
  const Unit units[] = {{10, 10, 50}, {300, 200, 400}, {3000, 20, 400}, {200, 300, 300},
                        {20, 3000, 400}, {150, 150, 450}, {1, 1, 5}};
  auto item = [](int unit, int i, std::size_t size) {
    return std::to_string(unit) + (i % 7 == 0 ? "'" : ":") + std::to_string(i) +
           std::string(size, static_cast<char>('a' + i % 26));
  };
  enum Memory { kOwn, kRoom, kRoomRefused };
  std::string files_at_end[3][2];
  for (Memory memory : {kOwn, kRoom, kRoomRefused}) {
    Neighbour neighbour(memory == kRoomRefused);
    ItemRoom room(neighbour);
    ItemRoom* given = memory == kOwn ? nullptr : &room;
    std::string paths[2] = {path() + ".text", path() + ".declarations"};
    WorkFile text(paths[0], given, ItemRoom::kText);
    WorkFile declarations(paths[1], given, ItemRoom::kDeclarations);
    for (int u = 0; u < static_cast<int>(std::size(units)); ++u) {
      std::vector<std::string> wanted[2];
      int count = std::max(units[u].text_items, units[u].declaration_items);
      for (int i = 0; i < count; ++i) {  // interleaved, as a unit writes them
        if (i < units[u].text_items) text.write_item(wanted[0].emplace_back(item(u, i, units[u].size)));
        if (i < units[u].declaration_items)
          declarations.write_item(wanted[1].emplace_back(item(-u, i, units[u].size)));
      }
      text.close();
      declarations.close();
      EXPECT_EQ(read_back(text), wanted[0]) << "memory " << memory << ", unit " << u;
      EXPECT_EQ(read_back(declarations), wanted[1]) << "memory " << memory << ", unit " << u;
    }
    EXPECT_EQ(room.is_mapped(), memory == kRoom);
    text.finish();
    declarations.finish();
    for (int f = 0; f < 2; ++f) files_at_end[memory][f] = read_file(paths[f]).value_or("<none>");
  }
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(files_at_end[kRoom][f], files_at_end[kOwn][f]) << f;
    EXPECT_EQ(files_at_end[kRoomRefused][f], files_at_end[kOwn][f]) << f;
  }
}

TEST_F(WorkFileTest, DeclarationsAloneDoNotMapTheRoom) {
  Neighbour small(false);
  ItemRoom room(small);
  WorkFile declarations(path(), &room, ItemRoom::kDeclarations);
  write_many(declarations, 1000, 400, 'd');  // 400 KB: past the small buffer, under the bound
  declarations.close();
  EXPECT_FALSE(room.is_mapped());
  EXPECT_EQ(read_back(declarations).size(), 1000u);
  EXPECT_EQ(stored(), "") << "held in the file's own memory";
}

TEST_F(WorkFileTest, ItemsThatWentToTheFileAndWereChangedThereDoNotReadBack) {
  for (std::string tampered : {"'a' x", "'a' 'b", "junk", "'a'x", "'a' "}) {
    WorkFile file(path());
    write_many(file, 3000, 400, 'a');
    file.close();
    write_file(path(), tampered);
    read_back(file);
    EXPECT_FALSE(ok_) << tampered;
  }
}

TEST_F(WorkFileTest, AFullDiskIsReportedWhenTheItemsAreWritten) {
  ASSERT_EQ(symlink("/dev/full", path().c_str()), 0);
  {
    WorkFile file(path());
    file.write_item("a");
    file.close();
    EXPECT_THROW(file.finish(), EnvError) << "a unit in memory is written at the end";
  }
  WorkFile file(path());
  try {
    write_many(file, 3000, 400, 'a');
    ADD_FAILURE() << "a unit that outgrows the memory is written while it goes on";
  } catch (const EnvError& e) {
    EXPECT_STREQ(e.what(), (path() + ": No space left on device").c_str());
  }
  EXPECT_NO_THROW(file.finish()) << "reported once, when the write failed";
}

}  // namespace
}  // namespace fort2pli::testing
