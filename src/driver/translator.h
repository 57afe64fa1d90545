// The translator state and every operation of the translation. One object translates one deck;
// nothing is shared between objects but read-only tables, so several can run in one process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/files.h"
#include "driver/text.h"

namespace fort2pli {

// Thrown when the deck runs out while a card is read: it abandons the unit in progress.
struct EndOfInput {};

// Where a translation reads and writes.
struct Options {
  std::string dir;                      // folder of DECLIST, PRGLIST, PUNLIST; empty: working dir
  std::string deck_name = "<stdin>";    // names the deck in messages on standard error
};

// What a finished run reports.
struct RunStats {
  long units = 0;        // units written to PUNLIST
  long diagnostics = 0;  // diagnostic lines in the listing
  long cards = 0;        // input lines read
  bool lost_items = false;  // a work file could not be read back: lines were not copied
};

// One entry of the symbol table: what the unit's statements said about one name.
struct Symbol {
  Text<8> name;
  Text<20> dims;
  Text<22> type;
  std::string attrs;  // " EXTERNAL ", or a label array's INITIAL list, which is kept whole
};

class Translator {
 public:
  // `deck` is read to its end; the listing goes to `listing`, messages about the input and
  // the diagnostics (in the form file:line: message) to `messages`.
  Translator(DeckReader& deck, Output& listing, Output& messages, const Options& options);
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // Translates the whole deck and closes every file. Throws EnvError when a file fails.
  RunStats run();
  RunStats run_on_this_stack();

  // ---- Driver ----
  void PROGRAM();
  bool starts_subprogram() const;
  void reset_unit();
  void report_lost_last_unit();
  void CARD();
  void COMMENT();
  void SCAN(bool NEW_STATEMENT);
  void begin_statement();
  void next_token();
  void GIVE_BACK();
  void STATEMENT();
  void DISK(std::string_view LINE);
  void OUTPUT();
  void ERROR(std::string_view MESSAGE);
  void warn(long line, std::string_view message);

  // ---- Expressions ----
  Text<200> EXPRESSION();
  Text<200> logical_chain(std::string_view word, std::string_view pli,
                          Text<200> (Translator::*operand)());
  Text<200> LOGFAC();
  Text<200> LOGNEG();
  Text<200> LOGPRIM();
  Text<200> ARITHEXPR();
  Text<200> TERM();
  Text<200> FACTOR();
  Text<200> PRIMARY();
  Text<200> NUMBER();
  void FORTIDEN();
  void VARIABLE(bool TARGET);
  void statement_function(std::string_view name);
  void ASSIGNMENT();

  // ---- Labels and control flow ----
  void LABEL();
  void DO();
  void CONTINUE();
  void IF();
  void GO();
  void ASSIGN();
  void STOP();
  void PAUSE();

  // ---- Program units and calls ----
  void ARGLIST();
  void SUBROUTINE();
  void FUNCTION(std::string_view ATTR);
  void ENTRY();
  void RETURN();
  void CALL();

  // ---- Declarations ----
  std::size_t find_or_append(std::string_view name);
  std::size_t append_symbol(std::string_view name);
  bool is_declared(std::string_view name) const;
  void TYP(std::string_view ATTR);
  void DOUBLE();
  void TYPELIST(std::string_view ATTR);
  void TYPEARGS(std::string_view ATTR);
  void DIMENSION();
  void COMMON();
  void EXTERNAL();
  void EQUIVALENCE();
  void DATA();

  // ---- Input/output statements ----
  void READWRITE(std::string_view VERB);
  void LIST();
  void ELEMENT();
  void IMPDO();
  void FORMAT();
  void FMTLIST();
  void REWIND();
  void BACKSPACE();

  // ---- Files ----
  DeckReader& SYSIN;
  Output& listing_out_;
  Output& messages_;
  Output punlist_out_;
  PrintFile SYSPRINT;
  PrintFile PUNLIST;
  WorkFile DECLIST;
  WorkFile PRGLIST;
  Options options_;
  RunStats stats_;

  // ---- Card reader ----
  Text<72> CARD_IMAGE;
  char CARD_COL1 = ' ';
  Text<4> CARD_LABEL;
  char CARD_CONT = ' ';
  Text<66> CARD_TEXT;
  Text<8> CARD_SEQ;
  bool CARD_AHEAD = false;
  bool card_blank_ = true;     // the card read last is blank in all its columns
  long image_line_ = 0;        // input line of the card in CARD_IMAGE
  long listed_line_ = 0;       // input line of the card listed last

  // ---- Statement ----
  FrontText<500> STMT_TEXT;
  Text<72> TOKEN;
  Text<10> LABEL_PREFIX;
  Text<10> LABEL_DIGITS;
  int END_COUNT = 0;
  Text<30> INDENT;
  Text<500> PLI_TEXT;
  Text<500> VAR_TEXT;
  Text<500> WORK_TEXT;
  char LOGICAL_DIGIT = '0';
  bool in_logical_if_ = false;  // the statement being classified follows a logical IF
  long pending_end_line_ = 0;   // input line of an END card whose unit waits for the next card

  // ---- Unit ----
  Text<10> UNIT_NAME;
  bool IN_FUNCTION = false;
  bool STMT_FUNC_FLAG = false;
  long LAB_COUNT = 0;
  // The terminal statement numbers of every DO of the unit, each with how many DOs named it:
  // a record, not a stack, so closing a loop removes nothing.
  std::unordered_map<std::string, int> DO_LABELS;
  std::vector<Symbol> SYMBOLS;
  std::unordered_map<std::string, std::size_t> symbol_index_;  // stored name -> first entry

  // ---- Input/output scratch ----
  Text<12> IO_FILE;
  Text<12> IO_MODE;
  Text<12> IO_FORMAT;
  Text<10> FMT_LEAD;
  Text<10> FMT_TRAIL;
};

// The text of one token of `rest` as the scanner would deliver it, consuming it from `rest`.
std::string_view peek_token(std::string_view& rest);

}  // namespace fort2pli
