// The symbol table and the type statements that fill it. Nothing is declared while a
// statement is read: every entry becomes one DECLARE statement when the unit ends.
#include <string>

#include "driver/translator.h"

namespace fort2pli {

// Names are stored cut to 8 characters but searched with the whole name, so a longer name
// never matches: each mention of it gets an entry of its own.
bool Translator::is_declared(std::string_view name) const {
  return name.size() <= 8 && symbol_index_.count(std::string(name)) > 0;
}

std::size_t Translator::append_symbol(std::string_view name) {
  Symbol& s = SYMBOLS.emplace_back();
  s.name = name;
  symbol_index_.emplace(std::string(s.name.view()), SYMBOLS.size() - 1);  // the first one wins
  return SYMBOLS.size() - 1;
}

std::size_t Translator::find_or_append(std::string_view name) {
  if (name.size() <= 8) {
    auto found = symbol_index_.find(std::string(name));
    if (found != symbol_index_.end()) return found->second;
  }
  return append_symbol(name);
}

void Translator::TYP(std::string_view ATTR) {
  SCAN(false);
  if (same(TOKEN, "FUNCTION")) {
    FUNCTION(ATTR);
    return;
  }
  TYPELIST(ATTR);
  SCAN(true);
}

void Translator::DOUBLE() {
  SCAN(false);  // PRECISION, not checked
  TYP(" FLOAT BINARY (53) ");
}

void Translator::TYPELIST(std::string_view ATTR) {
  for (;;) {
    if (TOKEN.empty() || same(TOKEN, "/")) return;
    FORTIDEN();
    Symbol& s = SYMBOLS[find_or_append(TOKEN)];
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
  Symbol& s = SYMBOLS[find_or_append(TOKEN)];
  s.type = ATTR;
}

}  // namespace fort2pli
