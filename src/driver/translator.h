// The translator: its state and every operation of the translation. One object translates one
// deck; objects share nothing but read-only tables, so several can run in one process.
//
// The operations carry the names of the translation's own vocabulary in upper case (SCAN,
// STATEMENT, DISK...), as do the state variables (TOKEN, STMT_TEXT...); helpers the program
// added are in lower case. The state is grouped by how long it lives: the run, the card, the
// statement and the unit.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <type_traits>
#include <string_view>
#include <vector>

#include "control/blocks.h"
#include "control/unit_labels.h"
#include "decl/symbol_table.h"
#include "decl/types.h"
#include "driver/files.h"
#include "driver/fold.h"
#include "driver/observer.h"
#include "driver/pli_lines.h"
#include "driver/text.h"
#include "io/format_text.h"

namespace fort2pli {

// Where a translation writes, and what it tells while it runs.
struct Options {
  std::string dir;  // folder of DECLIST, PRGLIST and PUNLIST; empty: the working directory
  bool f77 = false;  // FORTRAN 77 read, and PL/I written that the PL/I (F) compiler accepts
  TranslationObserver* observer = nullptr;  // told how the output maps to the input, if given
  const StopFlag* stop = nullptr;  // looked at before every card: once set, the run stops
  std::atomic<long>* cards_read = nullptr;  // kept equal to the cards read, for a progress line
};

// What a run has done.
struct RunStats {
  long units = 0;           // units whose text was written out to PUNLIST
  long diagnostics = 0;     // diagnostic lines in the listing
  long cards = 0;           // input lines read
  bool lost_items = false;  // a work file could not be read back: lines were not copied
  int stopped_by = 0;       // the stop flag's value when the run stopped early; 0: it did not
};

class Translator {
 public:
  // `deck` is read to its end; the listing goes to `listing`, messages about the input and the
  // diagnostics (as DECK:LINE: MESSAGE, DECK the deck reader's name) to `messages`.
  Translator(LineSource& deck, Output& listing, Output& messages, const Options& options);
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // Translates the whole deck on the caller's stack, which must be deep enough for the deepest
  // statement, and closes the files it opened. Throws EnvError when a file fails. When the stop
  // flag is found set, the unit in progress is abandoned as at the end of the input (PUNLIST
  // keeps the units completed before it) and the run ends with `stopped_by` set.
  RunStats run();
  // What the run has done so far: after a fault, what was done before it.
  RunStats stats() const;

 private:
  // Thrown when the deck runs out while a card is read: it abandons the unit in progress.
  struct EndOfInput {};

  // ---- Driver ----
  void PROGRAM();                      // one program unit, from its first card to OUTPUT
  bool starts_subprogram() const;      // the current statement begins a SUBROUTINE or FUNCTION
  static std::string_view past_length(std::string_view& rest);
  void reset_unit();                   // a fresh unit: its state, statement and look-ahead
  void report_lost_last_unit();        // why the unit the input ended in is not written
  void report_no_unit();               // that an earlier run's PUNLIST is left as it was
  void unit_written();                 // the unit's text is complete in PUNLIST's output
  long units_written_out() const;      // units whose text has reached the file
  void save_work_files_after_fault();  // the work files' last items, after another file failed
  template <typename Close>
  void unless_stopped(Close close);    // a close that a stop cuts short is given up
  void CARD();                         // reads the next card into `card`, listing the one before
  void discard_look_ahead();           // forgets the card read ahead, warning if it held text
  void COMMENT() { write_comment(card.CARD_IMAGE); }  // a comment card as a PL/I comment line
  void write_comment(std::string_view image);
  // FORTRAN 77: a comment card among a statement's cards, kept until the statement is written.
  bool hold_comment();
  bool first_card_ends_unit() const;   // the statement's first card is the unit's END
  void list_held_comments();
  void write_held_comments();
  // The next token, after assembling a statement if asked. In line: most calls only hand out
  // the next token, and beginning a statement is a function of its own, which reads no token.
  void SCAN(bool NEW_STATEMENT) {
    if (NEW_STATEMENT) begin_statement();
    next_token();
  }
  void begin_statement();              // closes ended loops and assembles the next statement
  [[gnu::always_inline]] void read_continuation_cards();  // its continuation cards, one card past
  void next_token();                   // moves the next token of STMT_TEXT into TOKEN; or empties it
  void GIVE_BACK();                    // puts TOKEN back in front of the statement text
  // Makes TOKEN, an apostrophe, the whole string it opens ('...' with its blanks, '' inside),
  // taken from the statement text as FORMAT takes Hollerith text. The FORTRAN IV rules never
  // ask for it: for them the apostrophe is a token of its own.
  void take_string_token();
  struct Keyword {
    std::string_view word;
    void (*translate)(Translator&);  // null for END, which ends the unit instead
  };
  static const Keyword kKeywords[];    // the statement keywords, END first
  static const Keyword kF77Keywords[];  // with Options::f77, in place of those of FORTRAN IV
  struct F77Keywords;
  static const F77Keywords kF77Table;  // both tables, FORTRAN 77's words first
  static const WordIndex kF77Index;    // of kF77Table
  static bool assigns_to_first_name(std::string_view rest);
  static const Keyword* keyword_of(std::string_view token);  // null: no statement keyword
  // END, the one keyword without a translation of its own.
  static bool ends_unit(const Keyword* keyword) { return keyword && !keyword->translate; }
  // The keyword the current statement begins with; null for an assignment.
  const Keyword* statement_keyword() const {
    return f77 ? f77_statement_keyword() : keyword_of(TOKEN);
  }
  const Keyword* f77_statement_keyword() const;
  // Whether the statement that begins with `first`, `rest` after it, is the unit's END: in
  // FORTRAN 77 not END IF, END DO or END FILE.
  bool is_unit_end(const Keyword* first, std::string_view rest) const {
    return ends_unit(first) && (!f77 || !ends_block_or_file(rest));
  }
  static bool ends_block_or_file(std::string_view rest);
  void translate(const Keyword* keyword) {  // the statement that begins with `keyword`
    if (keyword && keyword->translate)
      keyword->translate(*this);
    else if (keyword && f77)
      END_F77();  // END IF, END DO, END FILE
    else
      ASSIGNMENT();  // END too, after a logical IF: not the unit's END there
  }
  void STATEMENT() { translate(statement_keyword()); }  // classifies it by its first token
  template <typename... Pieces>
  void DISK(const Pieces&... LINE) {   // writes an executable line, indented and folded
    Text<200> line = join<200>(unit.BLOCKS.indent(), LINE...);  // the pieces cut as their whole would be
    store_folded(line);
  }
  void store_folded(Text<200>& line);  // the line into PRGLIST, in pieces that fit 72 columns
  // The pieces of a line of 72 columns or more, each given to `write`; how many. FORTRAN 77
  // writes strings, which a fold must not break: a line with one is folded around them, and
  // closed first if its 200-character cut fell inside one.
  template <typename Write>
  std::size_t fold_pieces(Text<200>& line, std::string_view indent, Write& write) {
    if (!f77 || line.view().find('\'') == std::string_view::npos)
      return fold_line(line, indent, write);
    close_cut_line(line);
    std::size_t pieces = 0;
    fold_statement_line(line, indent, [&](std::string_view piece) {
      ++pieces;
      write(piece);
    });
    return pieces;
  }
  void close_cut_line(Text<200>& line);
  bool close_cut_code(Text<200>& line);  // FORTRAN 77: a line cut outside a string, closed
  void store_folded_at(Text<200>& line, std::string_view indent);  // a line of that indentation
  void store_line(Text<200>& line, std::string_view indent);  // the two, in line in each
  void OUTPUT();                       // assembles the unit: DECLIST and PRGLIST to PUNLIST
  template <bool kF77>
  void copy_work_files();              // their items to PUNLIST and the listing
  void print_in_pieces(std::string_view line);  // a line wider than the print files
  // FORTRAN 77: a DECLARE longer than a card, in lines of at most 72 columns; how many.
  std::size_t write_folded_declaration(std::string_view line);
  void write_heading(std::string_view line);  // a PROCEDURE line, folded with FORTRAN 77
  struct FoldedDeclaration {
    std::size_t entry;                 // of the symbol table
    std::size_t lines;
  };
  void map_undeclared_symbols(const std::vector<FoldedDeclaration>& folded);
  void ERROR(std::string_view MESSAGE);          // a diagnostic in the listing and the messages
  void warn(long line, std::string_view message);  // a message about the input line `line`

  // ---- Source map: called only when there is an observer ----
  // The card just read, on input line `line`, begins a statement or comment.
  void map_statement_begins(bool comment, long line) {
    if (source.unit_first == 0) source.unit_first = line;
    source.statement = {line, line};
    source.comment = comment;
    source.statement_items = 0;
    source.symbols_before = unit.SYMBOLS.size();
    source.diagnostics_before = stats_.diagnostics;
  }
  void map_statement_ends();           // the statement or comment begun last is done
  [[gnu::noinline]] void map_statement_output();  // as map_statement_ends, for any statement
  void map_item() {                    // an item written to PRGLIST for the current statement
    ++source.statement_items;
    ++source.items_waiting;
  }
  void map_heading(Records<SourceRun>& runs);  // an item of the unit's first and END cards
  void map_waiting_items() {           // the statement's items so far, as one run
    if (source.items_waiting == 0) return;
    extend_run(source.prglist, 1, source.statement, source.items_waiting);
    source.items_waiting = 0;
  }
  void map_unit_end(bool written);
  // One more item of `runs`, from `from` (or a heading): the last run grows when it has the
  // same source, so that a statement's items cost no entry each.
  static void extend_run(Records<SourceRun>& runs, std::uint32_t ranges, LineRange from,
                         std::size_t items = 1) {
    if (!runs.empty() && runs.back().ranges == ranges && runs.back().from[0] == from) {
      runs.back().lines += static_cast<std::uint32_t>(items);
      return;
    }
    runs.push_back({static_cast<std::uint32_t>(items), ranges, {from, {}}});
  }

  // ---- Expressions ----
  // Each level appends the PL/I text of what it consumed to `out`, cut to 200 characters.
  void EXPRESSION(const PliOut& out);         // operands joined by .OR., .AND. and relational operators
  bool LOGNEG(const PliOut& out);             // a .NOT. before an operand, if there is one
  void ARITHEXPR(const PliOut& out);          // factors joined by +, -, * and /, with a leading sign
  void FACTOR(const PliOut& out);             // primaries joined by **
  void PRIMARY(const PliOut& out);            // a parenthesised expression, name, number or constant
  void NUMBER(const PliOut& out);             // an integer, real or exponent constant
  void operand_missing(const PliOut& out);    // FORTRAN 77: no operand where one must stand
  // Completes TOKEN with the letters and digits after it. In line: most names have none.
  void FORTIDEN() {
    if (!STMT_TEXT.empty() && (char_class(STMT_TEXT.front()) & name_classes)) complete_name();
  }
  // FORTIDEN when a letter or digit follows TOKEN: in line too, as declarations meet it for
  // almost every name.
  void complete_name() {
    std::string_view rest = STMT_TEXT;
    std::size_t n = 1;
    while (n < rest.size() && (char_class(rest[n]) & name_classes)) ++n;
    TOKEN += rest.substr(0, n);  // characters past the 72nd are dropped
    STMT_TEXT.remove_prefix(n);
  }
  void VARIABLE(bool TARGET);          // a name or reference into VAR_TEXT
  void REFERENCE(const PliOut& out, bool TARGET) {  // a name or reference appended to `out`
    if (f77)
      reference<true>(out, TARGET);
    else
      reference<false>(out, TARGET);
  }
  template <bool kF77>
  void reference(const PliOut& out, bool TARGET);
  void statement_function(std::string_view name);  // a statement function definition
  // ---- FORTRAN 77 character data in expressions (with Options::f77) ----
  // Whether TOKEN may begin a string constant: an apostrophe, a quote, or a count before H.
  bool string_constant_at_token() const {
    if (TOKEN.empty()) return false;
    char first = TOKEN[0];
    if (first == '\'' || first == '"') return true;
    return is_digit(first) && !STMT_TEXT.empty() &&
           (STMT_TEXT.front() == 'H' || STMT_TEXT.front() == 'h');
  }
  // The string constant at TOKEN ('...', "..." or nH...) appended as a PL/I string, and
  // scanned past; false, and nothing consumed, when TOKEN begins none.
  bool string_constant(const PliOut& out);
  // Whether the type of `name`, declared or IMPLICIT, is CHARACTER.
  bool is_character(std::string_view name) const {
    return !f77_unit.character_types.empty() && is_character_name(name);
  }
  bool is_character_name(std::string_view name) const;
  bool names_non_character(std::string_view text) const;
  // A string constant compared with, or assigned to, a name that is not CHARACTER: reported.
  void check_character_operands(std::string_view a, std::string_view b);
  void compare_operands(std::string_view a, std::string_view b) {  // of a relational operator
    if (!b.empty() && (a[0] == '\'' || b[0] == '\'')) check_character_operands(a, b);
  }
  bool substring_follows() const;      // the "(" at TOKEN opens (first:last)
  void substring(const PliOut& out, std::string_view base);  // (first:last) as SUBSTR
  bool character_intrinsic(const PliOut& out, std::string_view name);  // LGE and its kin
  void ASSIGNMENT();                   // v = e, and every statement without a keyword

  // ---- Labels and control flow ----
  void LABEL();                        // the statement number as LABEL_PREFIX; ended loops
  void define_label();                 // FORTRAN 77: noted, and a number defined twice reported
  void DO();                           // DO n v = e1, e2 [, e3]
  void complete_parameter();           // a DO parameter: a number, or a name completed
  void CONTINUE();                     // CONTINUE
  // ---- FORTRAN 77 blocks (with Options::f77) ----
  void close_ended_loops() {           // the loops the statement before ended, before the next
    if (stmt.END_COUNT > 0) close_loops_ended();
  }
  void close_loops_ended();
  void close_numbered_loops();         // as FORTRAN 77 nests them, inner blocks first
  bool opens_block_if() const;         // after IF (e): THEN, and nothing else
  // IF (e) THEN or ELSE IF (e) THEN, its condition in PLI_TEXT: a group opens.
  void open_if_group(std::string_view label, std::string_view keyword);
  void ELSE();                         // ELSE, ELSE IF (e) THEN
  void END_IF();                       // END IF
  void DO_F77();                       // DO [n[,]] v = e1, e2 [, e3], DO [n[,]] WHILE (e)
  struct LoopParameters {
    Text<200> first, last, step;
  };
  LoopParameters loop_parameters();    // FORTRAN 77: e1, e2 [, e3] of a DO or an implied DO
  void loop_parameter(Text<200>& text);  // one of them
  bool simple_name() {                 // TOKEN, completed, is a name alone: the operand ends
    if (TOKEN.empty() || !is_upper(TOKEN[0])) return false;
    FORTIDEN();
    return ends_operand(STMT_TEXT);
  }
  // Whether the statement text `rest` after a token ends the operand it is: a comma, a closing
  // parenthesis or the statement's end follows, blanks aside.
  static bool ends_operand(std::string_view rest) {
    std::size_t at = 0;
    while (at < rest.size() && rest[at] == ' ') ++at;
    return at == rest.size() || rest[at] == ',' || rest[at] == ')';
  }
  void END_DO();                       // END DO
  void END_F77();                      // END IF, END DO or END FILE u; END after a logical IF
  // Closes the blocks inside the innermost `kind` (reported as improperly nested), then that
  // one with an END line of `label`; false when no block of `kind` is open.
  bool close_through(BlockStack::Kind kind, std::string_view label);
  bool close_through_if_group(std::string_view label);  // the innermost IF or ELSE group
  void close_blocks_at_unit_end();     // every block still open at END, reported
  void keep_label_and_unit();          // a statement that wrote nothing keeps its label, its IF
  void IF();                           // IF (e) n1, n2, n3 and IF (e) statement
  void GO();                           // GO TO n, GO TO (n1, ...), v and GO TO v
  void ASSIGN();                       // ASSIGN n TO v
  // FORTRAN 77: the label of statement number `digits` as PL/I names it, its use noted.
  std::string_view LABEL_REFERENCE(std::string_view digits, UnitLabels::Use use);
  void define_missing_labels();
  bool names_format(std::string_view digits) const {  // a FORMAT defined so far
    return f77_unit.labels.uses_of(UnitLabels::without_leading_zeros(digits)) & UnitLabels::kFormat;
  }
  bool names_other_than_format(std::string_view digits) const {  // a statement defined so far
    std::uint8_t uses = f77_unit.labels.uses_of(UnitLabels::without_leading_zeros(digits));
    return (uses & UnitLabels::kDefined) && !(uses & UnitLabels::kFormat);
  }
  void COMPUTED_GO_F77();              // GO TO (n1, ...), i
  bool is_assigned_goto_variable();    // GO TO v: v a name, not an array
  void ARITHMETIC_IF_F77(std::string_view negative, std::string_view zero);        // at END: every label named that no statement defines
  void STOP();                         // STOP
  void PAUSE();                        // PAUSE [n]

  // ---- Program units and calls ----
  void ARGLIST();                      // a parameter list into PLI_TEXT
  void SUBROUTINE();                   // SUBROUTINE name [(a, ...)]
  void FUNCTION(std::string_view ATTR);  // [type] FUNCTION name (a, ...)
  void ENTRY();                        // ENTRY name [(a, ...)]
  void RETURN();                       // RETURN
  void CALL();                         // CALL name [(e, ...)]

  // ---- Declarations ----
  template <TypeKind kind>
  static void type_statement(Translator& t);  // the statement of a type word but DOUBLE
  void TYP(std::string_view ATTR);     // INTEGER, REAL, COMPLEX, LOGICAL list, or a FUNCTION
  void DOUBLE();                       // DOUBLE PRECISION list, or a FUNCTION
  void TYPELIST(std::string_view ATTR);  // names with optional bounds into the symbol table
  void TYPEARGS(std::string_view ATTR);  // one name of the given type into the symbol table
  void DIMENSION();                    // DIMENSION a(d), ...
  void COMMON();                       // COMMON [/b/] a, ...
  void EXTERNAL();                     // EXTERNAL f, ...
  void EQUIVALENCE();                  // EQUIVALENCE (a, b), ...: reported
  void DATA();                         // DATA list /values/: reported

  // ---- Input/output statements ----
  void READWRITE(std::string_view VERB);  // READ (u [, f]) list and WRITE (u [, f]) list
  void LIST();                         // an I/O list into WORK_TEXT
  void ELEMENT();                      // one item of an I/O list
  void IMPDO();                        // an implied DO group (list, v = e1, e2 [, e3])
  bool implied_do_follows() const;     // FORTRAN 77: the "(" at TOKEN opens a list, no expression
  void implied_do_parameters(std::string_view variable);  // FORTRAN 77: e1, e2 [, e3])
  void FORMAT();                       // n FORMAT (descriptors)
  void FMTLIST();                      // the descriptors of a FORMAT into WORK_TEXT
  template <bool kF77>
  void format_list();
  struct FormatScale {                 // FORTRAN 77: a FORMAT's scale factor, as it goes
    int k = 0;
    bool reported = false;             // an item left out has been reported
  };
  void format_item_f77(FormatScale& scale);
  bool format_quoted_string();         // "..." in a FORMAT: its text; false when none closes it
  void format_string();                // '...' in a FORMAT: text to print
  void format_colon();                 // ':' in a FORMAT
  std::string_view take_hollerith(std::size_t n);  // the text of nH...
  Text<10> format_number();
  void drop_separator_after_nothing();
  void drop_factor_without_item(std::size_t factor_at);  // FORTRAN 77: (I5, 3)
  void close_format_groups(int open_groups);             // FORTRAN 77: FORMAT (I5
  void REWIND();                       // REWIND u and ENDFILE u
  void BACKSPACE();                    // BACKSPACE u: reported
  // ---- FORTRAN 77 input/output (with Options::f77) ----
  void READWRITE_F77(std::string_view verb);  // READ (cilist) list, WRITE (cilist) list
  using FileName = Text<40>;           // FILE and a unit's name: whole, as it is declared
  FileName unit_file(std::string_view verb);  // the unit at TOKEN as a PL/I file
  void skip_control_item();
  // ---- FORTRAN 77 FORMAT text (with Options::f77): src/io/format_text.cc's table and pairing ----
  // A statement that names a FORMAT not met yet, or a format in a variable. A WRITE's default
  // lines are written, and replaced at OUTPUT by the lines of its pairing once its FORMAT comes.
  struct WaitingStatement {
    enum Kind : std::uint8_t { kWrite, kRead, kFormatVariable };
    Kind kind = kWrite;
    bool sysprint = false, alone = false;  // as WriteShape has them
    bool paired = false;                   // its FORMAT came, and it was paired
    std::uint8_t format_length = 0, file_length = 0, label_length = 0, indent_length = 0;
    std::uint32_t next = FormatTable::kNone;  // the next one waiting for the same FORMAT
    long line = 0;                         // the input line its diagnostic names
    std::uint32_t item = 0, items = 0;     // its default lines: PRGLIST's items item, item + 1...
    std::uint32_t texts_at = 0, list_length = 0;  // in waiting_texts: the FORMAT's number, the
                                                  // file, the label and the list
    std::uint32_t map_run = 0;             // the source map's run that holds its items
    std::uint32_t paired_at = 0, paired_items = 0;  // once paired: its items in paired_items
  };
  void WRITE_F77(const FileName& file, std::string_view label, std::string_view mode,
                 std::string_view format, std::string_view format_label, bool in_group,
                 bool format_in_variable);
  void READ_FORMAT_F77(std::string_view format_label, bool format_in_variable);
  // The FORMAT numbered `label` when it is known; `chain` where to wait for it when not (null:
  // the statements are not chained by number before a FORMAT of the unit holds text).
  const KnownFormat* known_format(std::string_view label, FormatTable::Waiting*& chain);
  bool pair_write(WriteShape& shape, std::string_view list, const KnownFormat& format);
  bool split_list(std::string_view list, std::vector<ListElement>& items) const;
  long list_item_values(std::string_view item) const;  // the values one list item transmits
  void store_paired_lines();           // the pairing's lines into PRGLIST
  WaitingStatement& wait_for_format(WaitingStatement::Kind kind, std::string_view label,
                                    FormatTable::Waiting* chain);
  void chain_waiting_statements();     // by the numbers they wait for, from now on
  // A WRITE whose default lines are PRGLIST's items from `first_item` on waits for its FORMAT.
  void wait_with_default(const WriteShape& shape, std::string_view format_label,
                         FormatTable::Waiting* chain, std::uint32_t first_item);
  std::uint32_t prglist_items() const {  // the unit's items in PRGLIST so far
    return static_cast<std::uint32_t>(lines_disked - unit.disked_before) + unit.pieces_folded;
  }
  void FORMAT_F77();                   // the FORMAT statement's own list, and who waited for it
  void format_met(const KnownFormat& format, const FormatTable::Waiting& waited);
  void pair_late(WaitingStatement& s, const KnownFormat& format);
  void report_earlier(long line, std::string_view message);  // a diagnostic of line `line`
  bool copy_text_with_paired_writes(std::size_t limit, bool lasting);  // OUTPUT's PRGLIST
  void CLOSE();                        // CLOSE (u), CLOSE (UNIT=u, ...)
  void OPEN();                         // OPEN and INQUIRE: reported

  // ---- Per run: the files and what the run has done ----
  LineSource& SYSIN;                   // the deck
  Output& listing_out;                 // under SYSPRINT
  Output& messages;                    // messages about the input, diagnostics among them
  Output punlist_out;                  // under PUNLIST
  PrintFile SYSPRINT;                  // the listing
  PrintFile PUNLIST;                   // the PL/I procedures
  ItemRoom item_room;                  // a large unit's items, for the two work files
  WorkFile DECLIST;                    // the unit's header and declarations
  WorkFile PRGLIST;                    // the unit's executable text
  RunStats stats_;                     // read through stats()
  const StopFlag* stop;                // Options::stop
  const bool f77;                      // Options::f77
  // What a name holds after its first letter: letters and digits, and _ in FORTRAN 77.
  const unsigned char name_classes;
  std::atomic<long>* cards_read;       // Options::cards_read
  std::vector<std::uint64_t> unit_ends;  // where units end in PUNLIST, beyond what is written
  long units_counted = 0;              // units known to be written out, and no longer in unit_ends

  // ---- Per card: written by the card reader only (CARD, begin_statement) ----
  struct Card {
    Text<72> CARD_IMAGE;               // columns 1-72 of the card read last
    char CARD_COL1 = ' ';              // column 1: "C" marks a comment card
    Text<4> CARD_LABEL;                // columns 2-5
    char CARD_CONT = ' ';              // column 6
    Text<66> CARD_TEXT;                // columns 7-72
    Text<8> CARD_SEQ;                  // columns 73-80
    bool CARD_AHEAD = false;           // read ahead, not yet part of a statement
    bool held = false;                 // a comment held among a statement's cards: listed later
    bool blank = true;                 // blank in all its columns
    long image_line = 0;               // input line of the card in CARD_IMAGE
    long listed_line = 0;              // input line of the card listed last
  };
  Card card;

  // ---- Per statement: the scanner's place in it ----
  FrontText<500> STMT_TEXT;            // what is left of the statement after TOKEN
  Token TOKEN;                         // the current token, seen in STMT_TEXT where it stood
  long pending_end_line = 0;           // line of an END card whose unit the deck's end lost
  long lines_disked = 0;               // executable lines written so far

  // ---- Per statement: given fresh to each statement as it begins ----
  struct Statement {
    // Not defaulted: a fresh statement sets its texts' lengths, not every byte of their buffers.
    Statement() {}  // NOLINT(modernize-use-equals-default)
    Text<10> LABEL_PREFIX;             // "#n: " for a statement numbered n, else empty
    int END_COUNT = 0;                 // loops to close before the next statement
    Text<10> LABEL_DIGITS;             // the statement number without its blanks
    Text<500> PLI_TEXT;                // the PL/I text a handler builds its line in
    Text<500> VAR_TEXT;                // the text of the reference VARIABLE read last
    Text<500> WORK_TEXT;               // an I/O list or a FORMAT as it is rebuilt; a comment
    bool in_logical_if = false;        // the statement being classified follows a logical IF
    bool STMT_FUNC_FLAG = false;       // it defines a statement function
    bool character_mismatch_reported = false;  // FORTRAN 77: a string given to a number, told
    bool string_cut_reported = false;  // FORTRAN 77: a line of it was cut inside a string
    bool text_cut = false;             // FORTRAN 77: its cards hold more than STMT_TEXT keeps
    bool code_cut_reported = false;    // FORTRAN 77: a line of it was cut in its code
    int operands_missing = 0;          // FORTRAN 77: places in it where an operand should stand
    long lines_before = 0;             // lines_disked when it began, or when its IF line was
  };
  static_assert(std::is_trivially_destructible_v<Statement>);
  Statement stmt;
  void fresh_statement() { std::construct_at(&stmt); }

  // ---- Per unit: reset to a fresh value when a unit begins ----
  struct UnitFields {                // given fresh to each unit
    Text<10> UNIT_NAME;                // of a SUBROUTINE or FUNCTION
    bool IN_FUNCTION = false;          // a FUNCTION: its value is the variable UNIT_NAME#
    long LAB_COUNT = 0;                // computed GO TOs so far: each has a label array
    long disked_before = 0;            // lines_disked when it began
    std::uint32_t pieces_folded = 0;   // PRGLIST items of its folded lines beyond their first
    long first_line = 0;               // input line of its first card that is not blank
  };
  struct Unit : UnitFields {           // the tables are emptied instead: they keep their memory
    BlockStack BLOCKS;                 // its open blocks and the numbers of its DOs
    SymbolTable SYMBOLS;               // every name to declare
  };
  Unit unit;

  // ---- Per unit, with Options::f77: what FORTRAN 77 declares beyond the symbol table ----
  struct ParameterValue {
    std::uint32_t at = 0, length = 0;  // its PL/I text in F77Unit::parameter_texts
    bool folded = false;               // an integer constant, `number`
    long long number = 0;
  };
  struct UsedName {
    std::uint8_t how = 0;  // UsedHow
  };
  enum UsedHow : std::uint8_t { kUsedAsDummy = 1, kUsedCalled = 2, kUsedAsStatementFunction = 4 };
  struct F77Fields {                   // given fresh to each unit
    std::string_view implicit[26] = {};  // the IMPLICIT type of each first letter; empty: none
    bool save_all = false;             // a SAVE without names
    bool notes_names = false;          // IMPLICIT or SAVE alone: every name used is noted
    bool header_waits = false;         // a FUNCTION header, written once its type is known
    Text<40> header_type;              // the type its header gives, if any
    bool statement_function_reported = false;
    std::string_view statement_dummies;  // while a statement function's body is read: its list
    std::uint64_t dummy_marks = 0;     // dummy_mark() of every dummy: most other names have none
  };
  static std::uint64_t dummy_mark(std::string_view name) {
    return std::uint64_t{1} << ((static_cast<unsigned>(name[0]) * 8 + name.size()) & 63);
  }
  // ---- FORTRAN 77 DATA (with Options::f77) ----
  // What a name takes, and what a value is: a number, a string, or a truth value.
  enum class DataKind : std::uint8_t { kNumber, kString, kLogical };
  struct DataTarget {                  // a name of a DATA statement, and the values it is given
    Text<72> name;
    DataKind kind;
    long long left;                    // its elements still without a value
    std::uint32_t at = 0, length = 0;  // its attributes, " STATIC INITIAL (...) ", in `texts`
  };
  struct DataStatement {               // its buffers are kept from one statement to the next
    std::vector<DataTarget> targets;
    std::string texts;
    std::size_t next = 0;              // the target the next value goes to
    bool mismatch = false;             // a string given to a name that is not CHARACTER
  };
  struct F77Unit : F77Fields {
    Text<500> header_arguments;        // of the FUNCTION, as ARGLIST read them
    NameTable<ParameterValue> parameters;
    std::string parameter_texts;
    NameTable<UsedName> used;          // every name the unit's statements use
    LongNames long_names;              // the names past 8 characters, in every table of the unit
    struct HeldComment {
      long line;
      Text<72> image;
    };
    std::vector<HeldComment> held_comments;  // comment cards among the statement's
    // The CHARACTER attribute texts used, each once; empty: the unit has no CHARACTER name.
    std::deque<Text<24>> character_types;
    std::size_t comments_listed = 0;   // of those held, the ones listed already
    DataStatement data;                // the DATA statement being read
    // FORMAT text: the unit's FORMATs, the statements that wait for theirs (their texts in one
    // buffer), and the items of the WRITEs paired after their default lines.
    FormatTable formats;
    FormatPairing pairing;
    std::vector<ListElement> list_items;  // of the list being paired
    std::vector<WaitingStatement> waiting;
    std::string waiting_texts;
    std::string paired_items;          // each item behind its length, one byte
    bool paired_late = false;
    UnitLabels labels;
  };
  F77Unit f77_unit;
  void reset_f77_unit();
  void TYPE_F77(TypeKind kind);        // a type statement, its lengths, or a typed FUNCTION
  void BYTE();                         // BYTE list, INTEGER*1
  void CHARACTER();                    // CHARACTER[*len] list, or a CHARACTER FUNCTION
  std::string_view character_length(); // *len of CHARACTER, TOKEN after the "*"
  std::string_view character_type(std::string_view length);  // " CHARACTER (len) ", kept
  void report_assumed_lengths();       // CHARACTER*(*) names that are no dummy arguments
  std::string function_name_length(std::string_view header_type);  // FUNCTION F*8
  std::string_view length_type(const TypeName& type, std::string_view plain);  // after "*"
  void typed_names(const TypeName& type, std::string_view attribute);  // a, b*8, c(d)*4, ...
  Text<200> bounds_f77();              // (d1, ...) with PARAMETER values folded
  void IMPLICIT();                     // IMPLICIT type (letters), ... and IMPLICIT NONE
  void PARAMETER();                    // PARAMETER (name = e, ...)
  void SAVE();                         // SAVE [a, /b/, ...]
  void INTRINSIC();                    // INTRINSIC f, ...: nothing to declare
  void DATA_F77();                     // DATA names /values/ [,] ...: INITIAL values
  bool data_names();                   // names /: the names the values after them are for
  bool add_data_target(std::string_view name);
  bool data_values();                  // values /: given to the names in turn
  bool data_repeat(long long& count);  // r* before a value
  bool data_constant(Text<500>& value, DataKind& kind);
  bool data_number(Text<100>& value);  // [+|-] a number
  static bool constant_kind(std::string_view& text, DataKind& kind);
  bool give_data_value(std::string_view value, DataKind kind, long long count);
  void give_initial_values();
  void note_used(std::string_view name, std::uint8_t how = 0);
  const ParameterValue* parameter(std::string_view name) const {
    return f77_unit.parameters.size() == 0 ? nullptr : find_parameter(name);
  }
  const ParameterValue* find_parameter(std::string_view name) const;
  std::string_view parameter_text(const ParameterValue& value) const;
  std::string_view implicit_type(std::string_view name) const;  // differing from the default
  std::string_view function_type();    // the FUNCTION's type: header, type statement, IMPLICIT
  void finish_declarations();          // at END: the header, IMPLICIT types, SAVE
  void function_called(std::string_view name, bool declared);
  bool two_argument_intrinsic(const PliOut& out, std::string_view name);
  void two_arguments(Text<200>& first, Text<200>& second);
  bool dummies_are_names(std::string_view name);  // FORTRAN 77: F(3) = Y reported if not
  Text<31> pli_name(std::string_view name);  // FORTRAN 77: a long name shortened, and told
  void lone_extreme_argument(const PliOut& r);  // FORTRAN 77: MAX(X), MIN(X) written as (X)  // (a, b) of an intrinsic function
  bool is_dummy(std::string_view name) const;
  void note_arguments(std::string_view list);
  void typed_statement_function(std::string_view name);
  void write_function_header();
  // ---- Source map: kept only when an observer is given, for one unit at a time ----
  TranslationObserver* observer;       // null: no map is kept
  // A heading or closing line's run until the unit's end, when its source is known: the
  // unit's first card and its END statement.
  static constexpr std::uint32_t kHeading = 0;
  static constexpr std::size_t kRunsHeld = 4096;  // PRGLIST's runs held before they are offered
  struct SourceMap {
    LineRange statement;               // the statement or comment being translated
    bool comment = false;
    long unit_first = 0;               // the first card the unit read
    long statements = 0;               // the unit's statements done so far
    Records<SourceRun> declist, prglist;  // covering the items of each work file in order
    Records<SourceRun> symbols;        // covering the symbol entries: the statements that made them
    struct HeadingRun {
      bool in_prglist;
      std::size_t index;
    };
    std::vector<HeadingRun> headings;  // the runs of headings, to be given their sources
    std::size_t symbols_mapped = 0;    // the entries `symbols` covers
    std::size_t lines_told[2] = {};    // PUNLIST lines copied from DECLIST, from PRGLIST
    // At the statement's beginning; its items since, and of them those not yet in a run.
    std::size_t symbols_before = 0, statement_items = 0, items_waiting = 0;
    long diagnostics_before = 0;
    // Runs that a WRITE waiting for its FORMAT will still resize: the runs stay here till then.
    std::size_t runs_pinned = 0;

    void clear() {  // for a new unit; the tables keep their memory
      statement = {};
      comment = false;
      unit_first = statements = diagnostics_before = 0;
      for (auto* runs : {&declist, &prglist, &symbols}) runs->clear();
      headings.clear();
      symbols_mapped = symbols_before = statement_items = items_waiting = runs_pinned = 0;
      lines_told[0] = lines_told[1] = 0;
    }
  };
  SourceMap source;
};

// An attribute text without its outer blanks, as RETURNS (...) holds it.
std::string_view trimmed(std::string_view type);
// Whether `name` is a FORTRAN intrinsic function that PL/I has a built-in function for.
bool is_intrinsic(std::string_view name);
// A name longer than PL/I's 31 characters, shortened: its first 25, "_", and five characters of
// a hash of the whole name.
Text<31> shortened_name(std::string_view name);
// FORTRAN 77's intrinsic functions of character data.
bool is_character_intrinsic(std::string_view name);
// Whether `text` is one whole, closed, apostrophe string.
bool is_string_constant(std::string_view text);
bool is_character_type(std::string_view type);  // a " CHARACTER (n) " attribute text
// The value of an integer expression of constants, as FORTRAN computes it; false for anything
// else, and for a result past 31 bits.
bool fold_integer(std::string_view text, long long& value);

// The text of one token of `rest` as the scanner would deliver it, consuming it from `rest`.
std::string_view peek_token(std::string_view& rest);
// The apostrophe string at the front of `rest`, consumed from it: to its closing apostrophe, or
// all of `rest` when none closes it. Empty when `rest` does not begin with an apostrophe.
std::string_view take_string(std::string_view& rest);

}  // namespace fort2pli
