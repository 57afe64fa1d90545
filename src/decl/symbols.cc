// The symbol table and the type statements that fill it. Nothing is declared while a
// statement is read: every entry becomes one DECLARE statement when the unit ends.
#include <string>

#include "driver/translator.h"

namespace fort2pli {

bool SymbolTable::is_declared(std::string_view name) const {
  return name.size() <= 8 && first_entry_.count(std::string(name)) > 0;
}

Symbol& SymbolTable::append(std::string_view name) {
  Symbol& s = entries_.emplace_back();
  s.name = name;
  first_entry_.emplace(std::string(s.name.view()), entries_.size() - 1);  // the first one wins
  return s;
}

Symbol& SymbolTable::find_or_append(std::string_view name) {
  if (name.size() <= 8) {
    auto found = first_entry_.find(std::string(name));
    if (found != first_entry_.end()) return entries_[found->second];
  }
  return append(name);
}

// INTEGER a, b(d), ... (and REAL, COMPLEX, LOGICAL), or INTEGER FUNCTION f (a, ...)
void Translator::TYP(std::string_view ATTR) {
  SCAN(false);
  if (same(TOKEN, "FUNCTION")) {
    FUNCTION(ATTR);
    return;
  }
  TYPELIST(ATTR);
  SCAN(true);
}

// DOUBLE PRECISION a, b(d), ..., or DOUBLE PRECISION FUNCTION f (a, ...)
void Translator::DOUBLE() {
  SCAN(false);  // PRECISION, not checked
  TYP(" FLOAT BINARY (53) ");
}

// a, b(d1, ...), ...: every name into the symbol table, with the given attribute
void Translator::TYPELIST(std::string_view ATTR) {
  for (;;) {
    if (TOKEN.empty() || same(TOKEN, "/")) return;
    FORTIDEN();
    Symbol& s = unit.SYMBOLS.find_or_append(TOKEN);
    bool external = same(ATTR, " EXTERNAL ");
    if (!ATTR.empty() && !external) s.type = ATTR;
    if (external) s.attrs = ATTR;
    SCAN(false);
    if (same(TOKEN, "(")) {
      // The bounds as written, without blanks; a list left open is closed at the statement's end.
      PLI_TEXT = "(";
      for (;;) {
        SCAN(false);
        if (TOKEN.empty()) {
          PLI_TEXT += ")";
          break;
        }
        PLI_TEXT += TOKEN;
        if (same(TOKEN, ")")) break;
      }
      SCAN(false);
      s.dims = PLI_TEXT;
    }
    if (same(TOKEN, "/")) return;
    SCAN(false);  // the separating comma, not checked
  }
}

void Translator::TYPEARGS(std::string_view ATTR) {
  FORTIDEN();
  Symbol& s = unit.SYMBOLS.find_or_append(TOKEN);
  s.type = ATTR;
}

}  // namespace fort2pli
