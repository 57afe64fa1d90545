// FORTRAN 77 blocks: block IF groups, loops without a statement number, DO WHILE, and numbered
// loops closed as they nest. Each group becomes a PL/I DO group whose END stands at the body's
// indentation; the block stack keeps them right, and a block closed out of its order or left
// open at the unit's END is reported and closed, so that the unit's PL/I always balances.
#include "driver/translator.h"

namespace fort2pli {

using Kind = BlockStack::Kind;

bool Translator::close_through(Kind kind, std::string_view label) {
  int inner = unit.BLOCKS.innermost_of(kind);
  if (inner < 0) return false;
  if (inner > 0) ERROR("DO LOOP AND BLOCK IF IMPROPERLY NESTED");
  for (; inner > 0; --inner) {
    DISK("END;");
    unit.BLOCKS.close_restoring();
  }
  DISK(label, "END;");
  unit.BLOCKS.close_restoring();
  return true;
}

bool Translator::close_through_if_group(std::string_view label) {
  int if_group = unit.BLOCKS.innermost_of(Kind::kIfGroup);
  int else_group = unit.BLOCKS.innermost_of(Kind::kElseGroup);
  if (if_group < 0 && else_group < 0) return false;
  bool else_inner = else_group >= 0 && (if_group < 0 || else_group < if_group);
  return close_through(else_inner ? Kind::kElseGroup : Kind::kIfGroup, label);
}

// The numbered loops that the statement before ended, innermost first; a block opened inside
// one of them and still open is closed before it, and reported.
void Translator::close_numbered_loops() {
  bool reported = false;
  for (int loops = stmt.END_COUNT; loops > 0 && unit.BLOCKS.depth() > 0;) {
    const BlockStack::Block& inner = unit.BLOCKS.innermost();
    bool ends = inner.kind == Kind::kNumberedLoop && same(inner.terminal, stmt.LABEL_DIGITS);
    if (!ends && !reported) {
      ERROR("DO LOOP AND BLOCK IF IMPROPERLY NESTED");
      reported = true;
    }
    DISK("END;");
    unit.BLOCKS.close_restoring();
    if (ends) --loops;
  }
  stmt.END_COUNT = 0;
}

bool Translator::opens_block_if() const {
  std::string_view rest = STMT_TEXT;
  return same(TOKEN, "THEN") && peek_token(rest).empty();
}

void Translator::open_if_group(std::string_view label, std::string_view keyword) {
  DISK(label, keyword, stmt.PLI_TEXT, " THEN DO;");
  unit.BLOCKS.open(Kind::kIfGroup);
  SCAN(true);
}

// ELSE, ELSE IF (e) THEN, ELSEIF (e) THEN. Their labels are dropped: FORTRAN allows no
// reference to them.
void Translator::ELSE() {
  bool else_if = same(TOKEN, "ELSEIF");
  SCAN(false);
  if (same(TOKEN, "IF")) {
    else_if = true;
    SCAN(false);
  }
  int inner = unit.BLOCKS.innermost_of(Kind::kIfGroup);
  int else_group = unit.BLOCKS.innermost_of(Kind::kElseGroup);
  if (inner < 0 || (else_group >= 0 && else_group < inner)) {
    ERROR("ELSE OR END IF WITHOUT BLOCK IF");
    SCAN(true);
    return;
  }
  close_through(Kind::kIfGroup, "");
  if (!else_if) {
    DISK("ELSE DO;");
    unit.BLOCKS.open(Kind::kElseGroup);
    SCAN(true);
    return;
  }
  stmt.PLI_TEXT.clear();
  EXPRESSION(stmt.PLI_TEXT);
  open_if_group("", "ELSE IF ");
}

// END IF, ENDIF: the last END of the block IF, with the statement's label.
void Translator::END_IF() {
  if (!close_through_if_group(stmt.LABEL_PREFIX)) ERROR("ELSE OR END IF WITHOUT BLOCK IF");
  SCAN(true);
}

// A loop parameter of FORTRAN 77 is any expression: one of a single token keeps its text.
// DO [n[,]] v = e1, e2 [, e3] and DO [n[,]] WHILE (e)
void Translator::DO_F77() {
  SCAN(false);
  Text<6> terminal;
  if (!TOKEN.empty() && is_digit(TOKEN[0])) {
    terminal = TOKEN;
    SCAN(false);
    if (same(TOKEN, ",")) SCAN(false);
  }
  std::string_view rest = STMT_TEXT;
  if (same(TOKEN, "WHILE") && same(peek_token(rest), "(")) {
    SCAN(false);
    stmt.PLI_TEXT.clear();
    EXPRESSION(stmt.PLI_TEXT);
    DISK(stmt.LABEL_PREFIX, "DO WHILE ", stmt.PLI_TEXT, ";");
  } else {
    FORTIDEN();
    Text<72> variable = TOKEN;
    note_used(variable);
    SCAN(false);  // the "=", not checked
    SCAN(false);
    LoopParameters p = loop_parameters();
    DISK(stmt.LABEL_PREFIX, "DO ", variable, "=", p.first, " TO ", p.last, " BY ", p.step, ";");
  }
  unit.BLOCKS.open(terminal.empty() ? Kind::kLoop : Kind::kNumberedLoop, terminal);
  SCAN(true);
}

// e1, e2 [, e3]: expressions, the step 1 when there is none.
Translator::LoopParameters Translator::loop_parameters() {
  LoopParameters p;
  loop_parameter(p.first);
  SCAN(false);  // the comma, not checked
  loop_parameter(p.last);
  if (same(TOKEN, ",")) {
    SCAN(false);
    loop_parameter(p.step);
  } else {
    p.step = "1";
  }
  return p;
}

// Most loop parameters are a number or a name alone, whose text is their token: they take no
// walk down the levels of an expression.
void Translator::loop_parameter(Text<200>& text) {
  bool number = !TOKEN.empty() && is_digit(TOKEN[0]) && ends_operand(STMT_TEXT);
  if (number || (simple_name() && !f77_unit.notes_names && !parameter(TOKEN))) {
    text = TOKEN;
    SCAN(false);
    return;
  }
  EXPRESSION(text);
}

// END DO, ENDDO: ends the innermost loop without a number; as the terminal statement of
// numbered loops it is their CONTINUE, and its number closes them.
void Translator::END_DO() {
  if (stmt.END_COUNT > 0)
    DISK(stmt.LABEL_PREFIX, ";");
  else if (!close_through(Kind::kLoop, stmt.LABEL_PREFIX))
    ERROR("END DO WITHOUT DO");
  SCAN(true);
}

// A statement left out, or one that writes no PL/I: a logical IF still gets its unit, and a
// label its statement, so that no GO TO names a label the PL/I lacks.
void Translator::keep_label_and_unit() {
  if (stmt.in_logical_if || !stmt.LABEL_PREFIX.empty()) DISK(stmt.LABEL_PREFIX, ";");
  stmt.LABEL_PREFIX.clear();
  stmt.in_logical_if = false;
}

bool Translator::ends_block_or_file(std::string_view rest) {
  if (!rest.empty() && rest.front() == '_') return true;  // END_X = 1 is no END
  std::string_view next = peek_token(rest);
  return same(next, "IF") || same(next, "DO") || same(next, "FILE");
}

// END IF, END DO, END FILE u; an END that a logical IF governs is no statement.
void Translator::END_F77() {
  std::string_view rest = STMT_TEXT;
  std::string_view next = peek_token(rest);
  if (same(next, "IF")) {
    SCAN(false);
    END_IF();
  } else if (same(next, "DO")) {
    SCAN(false);
    END_DO();
  } else if (same(next, "FILE")) {
    SCAN(false);
    REWIND();
  } else {
    ASSIGNMENT();
  }
}

void Translator::close_blocks_at_unit_end() {
  close_ended_loops();  // the END statement's number ends its loops too
  if (unit.BLOCKS.depth() == 0) return;
  ERROR("BLOCK NOT CLOSED AT END OF UNIT");
  while (unit.BLOCKS.depth() > 0) {
    DISK("END;");
    unit.BLOCKS.close_restoring();
  }
}

}  // namespace fort2pli
