// Hostile decks made by fixed-seed generators: random bytes, token soup, decks cut at every
// card, deep DO nesting, thousands of units, tens of thousands of names, huge digit runs and
// unbalanced parentheses. Every deck must give a normal run whose files keep the promises of
// checks.h: the listing ends with END OF INPUT, PUNLIST holds complete units only and the same
// PL/I as the listing, no printed line is wider than 120 columns, and the work files read back
// item for item. FORT2PLI_STRESS_SCALE (default 1) scales the amount and size of the decks.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "checks.h"
#include "splitmix.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

// ---- Generators ----

double scale() {
  const char* text = std::getenv("FORT2PLI_STRESS_SCALE");
  double s = text ? std::strtod(text, nullptr) : 1.0;
  return s > 0 ? std::min(s, 100.0) : 1.0;
}

// `n` scaled, at least 1.
std::size_t scaled(std::size_t n) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(n) * scale()));
}

std::string digits(SplitMix64& rng, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + rng.below(10));
  return s;
}

// A card: statement number right-aligned in columns 1-5 (none when empty), column 6, text.
std::string card(std::string_view label, std::string_view text, char column6 = ' ') {
  std::string c(5 - std::min<std::size_t>(label.size(), 5), ' ');
  c += label.substr(0, 5);
  c += column6;
  c += text;
  return c;
}

// A statement of any length on as many cards as it needs, continued with 1, 2, ... 9, 1, ...
void put_statement(std::string& deck, std::string_view label, std::string_view text) {
  deck += card(label, text.substr(0, 66)) + "\n";
  for (std::size_t at = 66, n = 0; at < text.size(); at += 66, ++n)
    deck += card("", text.substr(at, 66), static_cast<char>('1' + n % 9)) + "\n";
}

void put_end(std::string& deck) { deck += "      END\n\n"; }

// One byte of a hostile deck: mostly FORTRAN characters, with NUL, bytes 0x80-0xFF, tabs, form
// feeds, carriage returns, line ends and anything else mixed in.
char hostile_byte(SplitMix64& rng) {
  static constexpr std::string_view kLetters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr std::string_view kMarks = "()=+-*/.,'$ ";
  std::size_t r = rng.below(100);
  if (r < 45) return kLetters[rng.below(kLetters.size())];
  if (r < 65) return kMarks[rng.below(kMarks.size())];
  if (r < 69) return '\0';
  if (r < 79) return static_cast<char>(0x80 + rng.below(128));
  if (r < 83) return '\t';
  if (r < 86) return '\f';
  if (r < 89) return '\r';
  if (r < 91) return '\n';
  return static_cast<char>(rng.below(256));
}

std::string random_bytes_deck(SplitMix64& rng) {
  static constexpr std::string_view kStarts[] = {"",       "      ", "     1",
                                                 "   10 ", "C",      "      END"};
  std::string deck;
  std::size_t lines = rng.below(80);
  for (std::size_t i = 0; i < lines; ++i) {
    if (rng.one_in(2)) deck += kStarts[rng.below(std::size(kStarts))];
    std::size_t length = rng.one_in(12) ? 81 + rng.below(3000) : rng.below(81);
    for (std::size_t k = 0; k < length; ++k) deck += hostile_byte(rng);
    deck += rng.one_in(4) ? "\r\n" : "\n";
    if (rng.one_in(8)) deck += "\n";  // a separator, so that some units are completed
  }
  if (!deck.empty() && rng.one_in(3)) deck.pop_back();  // no line end after the last line
  return deck;
}

// Statements made of FORTRAN tokens in random order: keywords anywhere, names, numbers,
// operators, and parentheses that seldom balance.
std::string token_soup_deck(SplitMix64& rng) {
  static constexpr std::string_view kWords[] = {
      "DIMENSION", "COMMON",   "EQUIVALENCE", "SUBROUTINE", "ENTRY",   "READ",      "WRITE",
      "COMPLEX",   "ENDFILE",  "REWIND",      "BACKSPACE",  "LOGICAL", "GO",        "TO",
      "ASSIGN",    "IF",       "DO",          "STOP",       "PAUSE",   "FORMAT",    "CONTINUE",
      "CALL",      "RETURN",   "FUNCTION",    "REAL",       "DOUBLE",  "PRECISION", "INTEGER",
      "DATA",      "EXTERNAL", "END",         "EXIT",       "FILE"};
  static constexpr std::string_view kOthers[] = {
      "X",  "I",    "A1",   "LONGNAME12", "SQRT", "DBLE",  "F",      "0",    "1",    "10", "99999",
      "(",  "(",    ")",    ")",          ",",    ",",     "=",      "+",    "-",    "*",  "**",
      "/",  ".",    ".EQ.", ".AND.",      ".OR.", ".NOT.", ".TRUE.", ".GT.", "'",    "$",  "H",
      "1H", "5HAB", "3X",   "I5",         "F6.2", "x",     "#",      "\xAA", "1.5E", "D"};
  std::string deck;
  std::size_t units = 1 + rng.below(4);
  for (std::size_t u = 0; u < units; ++u) {
    std::size_t statements = rng.below(25);
    for (std::size_t s = 0; s < statements; ++s) {
      if (rng.one_in(10)) {
        deck += "C     " + std::string(rng.pick(kOthers)) + " */ " + std::string(rng.pick(kWords)) +
                "\n";
        continue;
      }
      std::string text;
      std::size_t tokens = rng.below(rng.one_in(8) ? 200 : 14);
      for (std::size_t t = 0; t < tokens; ++t) {
        bool word = (t == 0 && !rng.one_in(4)) || rng.one_in(5);
        text += word ? rng.pick(kWords) : rng.pick(kOthers);
        if (rng.one_in(2)) text += ' ';
      }
      std::string label = rng.one_in(3) ? digits(rng, 1 + rng.below(5)) : "";
      put_statement(deck, label, text);
    }
    if (!rng.one_in(10)) put_end(deck);
  }
  return deck;
}

// ---- Reading the files back ----

// A print file's text without the form feeds that automatic page breaks put in front of lines.
std::string unpaged_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\f' || (i > 0 && text[i - 1] != '\n' && text[i - 1] != '\f')) out += text[i];
  return out;
}

// ---- Running decks ----

// Ends the test process when one deck runs far longer than its size can explain: a hang or a
// blow-up that grows faster than the deck. A bound for catching those, not a performance target.
class Watchdog {
 public:
  Watchdog(const std::string& what, std::size_t bytes) {
    std::snprintf(what_, sizeof what_, "stress: %s ran past its time bound: a hang or a blow-up\n",
                  what.c_str());
    struct sigaction action {};
    action.sa_handler = &Watchdog::bark;
    sigaction(SIGALRM, &action, nullptr);
    alarm(static_cast<unsigned>(30 + bytes / 20'000));
  }
  ~Watchdog() { alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static void bark(int) {
    ssize_t ignored = ::write(2, what_, std::strlen(what_));
    (void)ignored;
    _exit(3);
  }
  static inline char what_[200];
};

// Keeps a failing deck where it can be replayed with the command.
std::string keep(const std::string& what, std::string_view deck) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fort2pli-" + as_identifier(what) + ".deck");
  write_file(path, deck);
  return path.string();
}

Result run_deck(const std::string& what, std::string_view deck, const Expect& expect = {}) {
  Watchdog watchdog(what, deck.size());
  Result r = translate(deck);
  std::string broken = broken_promise(r, expect);
  EXPECT_EQ(broken, "") << what << " (deck kept in " << keep(what, deck) << ")";
  return r;
}

// The command on the same deck: exit status 0 and the same listing and PUNLIST.
void run_command_too(const std::string& what, std::string_view deck, const Result& in_process) {
  Watchdog watchdog(what + " (command)", deck.size());
  TempDir dir;
  Command c = run_command(dir.str(), "", deck);
  EXPECT_EQ(c.status, 0) << what << ": " << c.err;
  EXPECT_TRUE(c.out == in_process.listing) << what << ": the command's listing differs";
  EXPECT_TRUE(read_file(dir.path() / "PUNLIST") == in_process.punlist)
      << what << ": the command's PUNLIST differs";
}

// ---- The decks ----

// Runs `count` decks made by `make` from one seeded generator, every hundredth of them through
// the command too; stops at the first broken deck.
void run_generated(const std::string& kind, std::uint64_t seed, std::size_t count,
                   std::string (*make)(SplitMix64&)) {
  SplitMix64 rng(seed);
  std::size_t decks = scaled(count), command_every = std::max<std::size_t>(count / 10, 1);
  for (std::size_t i = 0; i < decks; ++i) {
    std::string what = kind + " deck " + std::to_string(i);
    std::string deck = make(rng);
    Result r = run_deck(what, deck);
    if (i % command_every == 0) run_command_too(what, deck, r);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(Stress, RandomBytes) { run_generated("random bytes", 20240611, 3000, random_bytes_deck); }

TEST(Stress, TokenSoup) { run_generated("token soup", 7, 4000, token_soup_deck); }

TEST(Stress, OverlongLinesMissingLineEndsAndLoneCarriageReturns) {
  SplitMix64 rng(99);
  std::string deck;
  for (int i = 0; i < 40; ++i) {
    std::string text = "      X" + std::to_string(i) + " = " + std::string(rng.below(200'000), 'Y');
    deck += text + (rng.one_in(2) ? "\r\n" : "\n");
  }
  deck += "      Y = 1\r\r\n\r\n      END\r\n\r\n      X = 2";  // the last line has no line end
  Result r = run_deck("over-long lines", deck, {1, false});
  run_command_too("over-long lines", deck, r);
}

// A deck of several units with every kind of statement, cut after every card and inside cards:
// each cut must give exactly the units completed before it, as the whole deck gives them.
TEST(Stress, DeckCutAtEveryCard) {
  const std::vector<std::vector<std::string>> units = {
      {"C     SUM OF SQUARES", "      DIMENSION A(10)", "      DO 10 I = 1, 10",
       "      A(I) = I**2", "   10 CONTINUE", "      WRITE (6,100) (A(I), I=1,10)",
       "  100 FORMAT (10F6.1, 5HTOTAL, 2X, I5/)", "      STOP"},
      {"      SUBROUTINE SWAP(A, B)", "      REAL A, B, T", "      T = A", "      A = B",
       "      B = T", "      IF (A .GT. B .AND. .NOT. L) GO TO 20", "      IF (A - B) 20, 30, 20",
       "   20 RETURN", "   30 CALL EXIT"},
      {"      REAL FUNCTION F(X, N)", "      INTEGER N", "      COMMON /BLK/ C, D(5)",
       "      EXTERNAL G", "      F = 0.", "      DO 5 K = 1, N, 2", "      DO 5 J = 1, K",
       "    5 F = F + G(X)**J", "      GO TO (1, 2, 3), N", "    1 F = -F", "      ASSIGN 2 TO M",
       "    2 GO TO M, (1, 2)", "    3 RETURN", "      ENTRY F2(X)", "      RETURN"},
      {"      DOUBLE PRECISION D", "      LOGICAL L", "      COMPLEX Z", "      EQUIVALENCE (A, B)",
       "      DATA X /1.0/", "      READ (5, 200) D, (B(I), I=1,3)", "  200 FORMAT (D20.10, 3F8.2)",
       "      REWIND 3", "      BACKSPACE 3", "      ENDFILE 3"},
      {"      X = 1.5E-3 + 2.5D+10 *", "     1    (Y - 3) /", "     2    SQRT(Z)",
       "C     COMMENT */ INSIDE", "      PAUSE 7", "      STOP"},
  };
  std::string deck;
  std::vector<std::size_t> unit_ends;  // deck sizes at which a unit is complete
  for (const auto& unit : units) {
    for (const std::string& c : unit) deck += c + "\n";
    put_end(deck);
    unit_ends.push_back(deck.size());
  }
  Result whole = run_deck("the uncut deck", deck, {static_cast<long>(units.size()), true});

  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at <= deck.size(); ++at)
    if (at == 0 || deck[at - 1] == '\n') cuts.insert(cuts.end(), {at, at > 0 ? at - 1 : 0});
  SplitMix64 rng(3);
  for (int i = 0; i < 100; ++i) cuts.push_back(rng.below(deck.size()));
  for (std::size_t cut : cuts) {
    std::string what = "the deck cut at byte " + std::to_string(cut);
    long complete = std::count_if(unit_ends.begin(), unit_ends.end(),
                                  [&](std::size_t end) { return end <= cut; });
    bool after_unit = std::find(unit_ends.begin(), unit_ends.end(), cut) != unit_ends.end();
    Result r = run_deck(what, std::string_view(deck).substr(0, cut), {complete, after_unit});
    // Whatever the cut, PUNLIST holds the same bytes as the whole deck's up to the cut's units.
    std::string punched = r.punlist.value_or("");
    EXPECT_EQ(whole.punlist->compare(0, punched.size(), punched), 0) << what;
    if (HasFailure()) return;
  }
}

TEST(Stress, DeepDoNesting) {
  std::size_t depth = scaled(20000);
  // Distinct terminal statements, closed from the innermost out.
  std::string nested;
  for (std::size_t k = 1; k <= depth; ++k)
    put_statement(nested, "", "DO " + std::to_string(k) + " I" + std::to_string(k) + " = 1, 2");
  nested += "      X = 1.\n";
  for (std::size_t k = depth; k >= 1; --k) put_statement(nested, std::to_string(k), "CONTINUE");
  nested += "      Y = 2.\n";
  put_end(nested);
  Result r = run_deck("nested loops", nested, {1, true});
  std::string punched = unpaged_text(*r.punlist);
  // Ten closings empty the indentation of 30 blanks; the outer loops close at column 1.
  EXPECT_EQ(occurrences(punched, "\nEND;\n"), depth - 10);
  EXPECT_NE(punched.find("\n#1: \nEND;\nY= 2.;\n END;\n"), std::string::npos);
  run_command_too("nested loops", nested, r);

  // One terminal statement for all loops; and loops never closed.
  std::string shared, open;
  for (std::size_t k = 1; k <= depth; ++k) {
    put_statement(shared, "", "DO 10 I = 1, 2");
    put_statement(open, "", "DO 99999 I = 1, " + std::to_string(k));
  }
  put_statement(shared, "10", "X = 1.");
  put_end(shared);
  put_end(open);
  r = run_deck("loops sharing one terminal statement", shared, {1, true});
  EXPECT_EQ(std::count(r.punlist->begin(), r.punlist->end(), '\n'),
            static_cast<long>(3 + 2 * depth + 1 + 1));  // frame, DOs and ENDs, #10:, END;
  run_deck("loops never closed", open, {1, true});
}

TEST(Stress, ThousandsOfUnits) {
  std::size_t count = scaled(10000);
  std::string deck;
  for (std::size_t u = 0; u < count; ++u) {
    std::string n = std::to_string(u);
    switch (u % 4) {
      case 0:
        put_statement(deck, "", "SUBROUTINE S" + n + "(A, B)");
        break;
      case 1:
        put_statement(deck, "", "INTEGER FUNCTION F" + n + "(K)");
        break;
      case 2:
        deck += "C     UNIT " + n + "\r\n";
        break;
      default:
        break;
    }
    put_statement(deck, "", "DIMENSION A(" + n + ")");
    put_statement(deck, n.substr(0, 5), "A(1) = A(1) + " + n);
    put_statement(deck, "", "RETURN");
    put_end(deck);
  }
  Result r = run_deck("thousands of units", deck, {static_cast<long>(count), true});
  run_command_too("thousands of units", deck, r);
}

TEST(Stress, TensOfThousandsOfNamesInOneUnit) {
  std::size_t names = scaled(50000), long_mentions = scaled(5000);
  std::string deck;
  auto name = [](std::size_t k) {
    std::string digits = std::to_string(k);
    return "N" + std::string(6 - digits.size(), '0') + digits;
  };
  for (std::size_t k = 0; k < names; k += 7) {
    std::string text = "INTEGER " + name(k);
    for (std::size_t j = k + 1; j < std::min(names, k + 7); ++j) text += ", " + name(j);
    put_statement(deck, "", text);
  }
  for (std::size_t k = 0; k < names; k += 7)
    put_statement(deck, "", "DIMENSION " + name(k) + "(3)");
  // A name longer than eight characters is never found again: every mention is an entry.
  for (std::size_t k = 0; k < long_mentions; ++k) put_statement(deck, "", "REAL LONGNAME12(2)");
  put_statement(deck, "", "N000000(1) = 0");
  put_end(deck);
  Result r = run_deck("many names", deck, {1, true});
  std::string punched = unpaged_text(*r.punlist);
  EXPECT_EQ(occurrences(punched, "\n    DECLARE "), names + long_mentions);
  EXPECT_NE(punched.find("\n    DECLARE N000000(3) FIXED BINARY ;\n    DECLARE N000001 FIXED"),
            std::string::npos);
  EXPECT_NE(punched.find("\n    N000000(1)= 0;\n END;\n"), std::string::npos);
}

// Digit runs far longer than any count, label or number: they are cut, saturated or dropped.
TEST(Stress, HugeDigitRuns) {
  SplitMix64 rng(40);
  std::string d40 = digits(rng, 40), d400 = digits(rng, 400);
  const std::string statements[] = {
      "FORMAT (I5, " + d40 + "HAB, I5)",
      "FORMAT (" + d40 + "X, " + d40 + "I" + d40 + ", F" + d40 + "." + d40 + ", " + d40 + "P)",
      "FORMAT (I5, 9999999999HTEXT)",
      "DO " + d40 + " I = " + d40 + ", " + d40 + ", " + d40,
      "GO TO " + d40,
      "GO TO (" + d40 + ", " + d40 + "), " + d40,
      "IF (X) " + d40 + ", " + d40 + ", " + d40,
      "ASSIGN " + d40 + " TO M",
      "PAUSE " + d400,
      "STOP " + d40,
      "READ (" + d40 + ", " + d40 + ") X",
      "WRITE (6, " + d400 + ") X",
      "REWIND " + d40,
      "X = " + d400 + "." + d400 + "E" + d40,
      "X = A(" + d40 + ") + 1" + d40,
      "DIMENSION B(" + d400 + ")",
      "CALL S(" + d400 + ")",
      "X" + d400 + " = 1",
  };
  std::string deck;
  for (const std::string& s : statements) put_statement(deck, "", s);
  put_statement(deck, "99999", "CONTINUE");
  put_end(deck);
  // The same digits in the label columns and in a statement of its own.
  deck += "99999" + std::string(1, ' ') + d40 + "\n" + d40 + "\n";
  put_end(deck);
  Result r = run_deck("huge digit runs", deck, {2, true});
  run_command_too("huge digit runs", deck, r);
}

// Every statement kind with parentheses that never balance, filling whole 500-character
// statements: each list-collecting loop must stop at the end of the statement.
TEST(Stress, UnbalancedParentheses) {
  const std::string heads[] = {"X = ",
                               "X(",
                               "A(I, ",
                               "CALL F",
                               "IF ",
                               "IF (X) Y = ",
                               "WRITE (6, 100) ",
                               "READ ",
                               "DIMENSION A",
                               "COMMON /B",
                               "REAL R",
                               "EXTERNAL E",
                               "FORMAT ",
                               "GO TO ",
                               "GO TO (1, ",
                               "DO 10 I = ",
                               "SUBROUTINE S",
                               "FUNCTION F",
                               "ENTRY E",
                               "PAUSE ",
                               "REWIND ",
                               "DOUBLE PRECISION D",
                               "X = F(",
                               "F(X) = G"};
  const std::string patterns[] = {"(",   ")",  "(,", "),", ")(", "((A)",
                                  "(1,", "A(", "=(", "(.", ".)."};
  std::string deck;
  std::size_t units = 0;
  for (const std::string& head : heads) {
    for (const std::string& pattern : patterns) {
      std::string text = head;
      while (text.size() < 520) text += pattern;
      put_statement(deck, "", text);
      put_statement(deck, "", head + pattern);
    }
    put_end(deck);
    ++units;
  }
  Result r = run_deck("unbalanced parentheses", deck, {static_cast<long>(units), true});
  run_command_too("unbalanced parentheses", deck, r);
}

}  // namespace
}  // namespace fort2pli::testing
