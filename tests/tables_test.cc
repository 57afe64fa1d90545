// The unit's tables: the symbol table and the DO record, flat tables that are emptied for every
// unit without giving their memory back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/blocks.h"
#include "decl/symbol_table.h"
#include "decl/types.h"

namespace fort2pli::testing {
namespace {

std::vector<std::string> names_of(const SymbolTable& table) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < table.size(); ++i) names.emplace_back(table[i].name);
  return names;
}

TEST(SymbolTable, LongNamesAreStoredCutAndNeverFoundButTheirCutNameIs) {
  SymbolTable t;
  t.find_or_append("ABCDEFGHIJ").set_type(" FLOAT BINARY ");
  t.find_or_append("ABCDEFGHIJ");  // the whole name never matches: a second entry
  EXPECT_FALSE(t.is_declared("ABCDEFGHIJ"));
  EXPECT_TRUE(t.is_declared("ABCDEFGH")) << "the stored name leads to the first entry";
  t.find_or_append("ABCDEFGH").set_dims("(3)");
  EXPECT_EQ(names_of(t), (std::vector<std::string>{"ABCDEFGH", "ABCDEFGH"}));
  EXPECT_EQ(t[0].dims, "(3)");
  EXPECT_EQ(t[0].type, " FLOAT BINARY ");
  EXPECT_EQ(t[1].dims, "");
  // Names of any bytes and lengths are told apart.
  for (std::string name : {std::string("A"), std::string("A\0", 2), std::string(), std::string("AB")})
    t.find_or_append(name);
  EXPECT_EQ(t.size(), 6u);
  EXPECT_TRUE(t.is_declared(std::string_view("A\0", 2)));
  EXPECT_FALSE(t.is_declared(std::string_view("A\0\0", 3)));
}

TEST(SymbolTable, EntriesKeepWhatTheStatementsSaidWithTheirCuts) {
  SymbolTable t;
  SymbolTable::Entry a = t.append("LAB1");
  a.set_dims("(" + std::string(30, '9') + ")");
  a.set_type(" COMPLEX FLOAT BINARY (53) AND MORE");
  a.set_attrs(" INITIAL ", "(#10,#20)" + std::string(600, ' '));
  t.append("LAB1").set_attrs(" EXTERNAL ");  // appended anew; the first stays the one found
  t.find_or_append("LAB1").set_dims("(2)");
  Symbol first = t[0];
  EXPECT_EQ(first.dims, "(2)") << "bounds given again replace the first";
  EXPECT_EQ(first.type, " COMPLEX FLOAT BINARY (53) AND M") << "cut to the longest type";
  EXPECT_EQ(first.attrs, " INITIAL (#10,#20)" + std::string(600, ' ')) << "attributes whole";
  EXPECT_EQ(t[1].attrs, " EXTERNAL ");
  EXPECT_EQ(t[1].type, "");
}

TEST(SymbolTable, AnEmptiedTableIsFreshForTheNextUnitWhateverItHeld) {
  SymbolTable t;
  // The large units grow the index, the last one past the size where the table counts as large
  // (its memory in large pages, its lookups fetched ahead); the units after them are small.
  const int units[] = {100, 50'000, 100, 600'000, 100};
  for (int unit = 0; unit < 5; ++unit) {
    int names = units[unit];
    auto name = [&](int i) { return std::string(1, static_cast<char>('A' + unit)) + std::to_string(i); };
    for (int i = 0; i < names; ++i) t.find_or_append(name(i));
    for (int i = 0; i < names; ++i) t.find_or_append(name(i));
    ASSERT_EQ(t.size(), static_cast<std::size_t>(names)) << unit;
    for (int i = 0; i < names; ++i) {
      t.expect_lookups(name(i) + "(");  // a hint only
      ASSERT_TRUE(t.is_declared(name(i))) << name(i);
      ASSERT_EQ(t[static_cast<std::size_t>(i)].name, name(i));
    }
    EXPECT_FALSE(t.is_declared(name(names)));
    t.clear();
    EXPECT_EQ(t.size(), 0u);
    EXPECT_FALSE(t.is_declared(name(0)));
    EXPECT_FALSE(t.is_declared(name(names - 1)));
  }
}

TEST(BlockStack, CountsTheLoopsOfEveryTerminalNumberUntilEmptied) {
  BlockStack b;
  for (const char* terminal : {"10", "20", "10", "010", "10"})
    b.open(BlockStack::Kind::kNumberedLoop, terminal);
  EXPECT_EQ(b.loops_ending_at("10"), 3);
  EXPECT_EQ(b.loops_ending_at("010"), 1) << "numbers compare as written";
  EXPECT_EQ(b.loops_ending_at("20"), 1);
  EXPECT_EQ(b.loops_ending_at("30"), 0);
  for (int i = 0; i < 5; ++i) b.close_innermost();
  EXPECT_EQ(b.loops_ending_at("10"), 3) << "a closed loop still counts for its number";
  b.clear();
  EXPECT_EQ(b.loops_ending_at("10"), 0);
  b.open(BlockStack::Kind::kNumberedLoop, "10");
  EXPECT_EQ(b.loops_ending_at("10"), 1);
}

// The indentation grows by three to a cap of 30 and shrinks by three from wherever it is, to
// nothing: after the cap, closing as many as were opened leaves it shallower than it began.
TEST(BlockStack, IndentsByTheCountingRule) {
  BlockStack b;
  EXPECT_EQ(b.indent(), "    ");
  std::vector<std::size_t> widths;
  for (int i = 0; i < 10; ++i) {
    b.open(BlockStack::Kind::kNumberedLoop, "10");
    widths.push_back(b.indent().size());
  }
  EXPECT_EQ(widths, (std::vector<std::size_t>{7, 10, 13, 16, 19, 22, 25, 28, 30, 30}));
  EXPECT_EQ(b.innermost().indent_before, 30);
  EXPECT_EQ(b.innermost().terminal.view(), "10");
  for (int i = 0; i < 10; ++i) b.close_innermost();
  EXPECT_EQ(b.indent().size(), 0u);
  EXPECT_EQ(b.depth(), 0u);
  b.close_innermost();  // more closings than blocks
  EXPECT_EQ(b.indent().size(), 0u);
  EXPECT_EQ(b.depth(), 0u);
  b.clear();
  EXPECT_EQ(b.indent(), "    ");
}

// Blocks past the recorded depth are counted, so that a unit of loops that are never closed
// keeps a bounded record and closings still pair with openings.
TEST(BlockStack, CountsBlocksPastTheRecordedDepth) {
  BlockStack b;
  std::size_t deep = BlockStack::kRecordedMax + 10;
  for (std::size_t i = 0; i < deep; ++i) b.open(BlockStack::Kind::kNumberedLoop, "1");
  EXPECT_EQ(b.depth(), deep);
  EXPECT_EQ(b.loops_ending_at("1"), static_cast<int>(deep));
  for (std::size_t i = 0; i < 10; ++i) b.close_innermost();
  EXPECT_EQ(b.depth(), BlockStack::kRecordedMax);
  EXPECT_EQ(b.innermost().kind, BlockStack::Kind::kNumberedLoop);
}

TEST(TypeNames, GiveEachTypeWordItsAttributeTextPlainAndSized) {
  struct Case {
    std::string_view word;
    int length;  // 0: the type written without one
    std::string_view attribute;
  } cases[] = {
      {"INTEGER", 0, " FIXED BINARY "},    {"INTEGER", 2, " FIXED BINARY (15) "},
      {"INTEGER", 4, " FIXED BINARY (31) "}, {"INTEGER", 1, " FIXED BINARY (7) "},
      {"REAL", 0, " FLOAT BINARY "},       {"REAL", 8, " FLOAT BINARY (53) "},
      {"DOUBLE", 0, " FLOAT BINARY (53) "}, {"COMPLEX", 16, " COMPLEX FLOAT BINARY (53) "},
      {"LOGICAL", 4, " BIT (1) "},         {"REAL", 6, ""},
      {"DOUBLE", 8, ""},
  };
  for (const Case& c : cases) {
    const TypeName* type = type_named(c.word);
    ASSERT_NE(type, nullptr) << c.word;
    EXPECT_EQ(c.length == 0 ? type->attribute : sized_attribute(*type, c.length), c.attribute)
        << c.word << "*" << c.length;
  }
  EXPECT_EQ(type_named("PRECISION"), nullptr);
  EXPECT_EQ(type_named("REALS"), nullptr);
  EXPECT_EQ(type_named("DOUBLE")->second, "PRECISION");
}

}  // namespace
}  // namespace fort2pli::testing
