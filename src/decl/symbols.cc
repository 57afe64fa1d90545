// The symbol table and the type statements that fill it. Nothing is declared while a
// statement is read: every entry becomes one DECLARE statement when the unit ends.
#include <cstring>
#include <string>

#include "driver/translator.h"

namespace fort2pli {

bool SymbolTable::is_declared(std::string_view name) const {
  return find_index(name) != NameTable<Stored>::kNone;
}

const Symbol* SymbolTable::find(std::string_view name, Symbol& into) const {
  std::size_t found = find_index(name);
  if (found == NameTable<Stored>::kNone) return nullptr;
  into = (*this)[found];
  return &into;
}

SymbolTable::Entry SymbolTable::append(std::string_view name) {
  if (name.size() > LongNames::kShort && long_names_)
    entries_.append(long_names_->key(name, true).view());
  else
    entries_.append(name);
  return Entry(*this, entries_.size() - 1);
}

SymbolTable::Entry SymbolTable::find_or_append(std::string_view name) {
  if (name.size() > LongNames::kShort && long_names_) [[unlikely]]
    return Entry(*this, entries_.find_or_append(long_names_->key(name, true).view()));
  return Entry(*this, entries_.find_or_append(name));
}

void SymbolTable::fetch_names_before_parentheses(std::string_view text) const {
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* open = begin;
       (open = static_cast<const char*>(std::memchr(open, '(', static_cast<std::size_t>(end - open))));
       ++open) {
    const char* name = open;
    while (name > begin && (char_class(name[-1]) & (kUpper | kDigit))) --name;
    entries_.fetch_slot(std::string_view(name, static_cast<std::size_t>(open - name)));
  }
}

void SymbolTable::clear() {
  entries_.clear();
  types_.clear();
  texts_.clear();
}

// A text behind its length, in one piece: the attributes of a label array come in two.
std::uint32_t SymbolTable::store_text(std::string_view first, std::string_view second) {
  reserve_texts();
  if (texts_.empty()) texts_ += '\0';  // so that no text is stored at 0, which means none
  auto at = static_cast<std::uint32_t>(texts_.size());
  auto length = static_cast<std::uint32_t>(first.size() + second.size());
  texts_.append(reinterpret_cast<const char*>(&length), sizeof length).append(first).append(second);
  return at;
}

void SymbolTable::Entry::set_dims(std::string_view dims, std::size_t most) {
  Stored& e = table_.entries_[index_];
  dims = dims.substr(0, std::min(most, kWholeDimsMax));
  table_.reserve_texts();
  e.dims_at = static_cast<std::uint32_t>(table_.texts_.size());
  e.dims_length = static_cast<std::uint8_t>(dims.size());
  table_.texts_.append(dims);
}

void SymbolTable::Entry::set_type(std::string_view type) {
  Text<kTypeMax> cut = type;
  std::vector<Text<kTypeMax>>& types = table_.types_;
  // Most names of a statement, and of the statements in a row, have the type of the last one.
  std::size_t i = table_.last_type_;
  if (i >= types.size() || types[i].view() != cut.view())
    for (i = 0; i < types.size() && types[i].view() != cut.view();) ++i;
  table_.last_type_ = i;
  if (i == types.size()) types.push_back(cut);
  table_.entries_[index_].type = static_cast<std::uint8_t>(i + 1);
}

void SymbolTable::Entry::set_attrs(std::string_view attrs, std::string_view more) {
  table_.entries_[index_].attrs_at = table_.store_text(attrs, more);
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
  TYP(type_name(TypeKind::kDouble).attribute);
}

// a, b(d1, ...), ...: every name into the symbol table, with the given attribute
void Translator::TYPELIST(std::string_view ATTR) {
  bool external = same(ATTR, " EXTERNAL ");
  bool f77_entry = f77 && same(ATTR, " ENTRY ");  // EXTERNAL, which keeps a function's type
  for (;;) {
    if (TOKEN.empty() || same(TOKEN, "/")) return;
    FORTIDEN();
    Symbol known;
    bool typed = f77_entry && unit.SYMBOLS.find(TOKEN, known) && !known.type.empty();
    SymbolTable::Entry s = unit.SYMBOLS.find_or_append(TOKEN);
    if (typed)
      s.add_flags(SymbolTable::kCalled);  // EXTERNAL of a typed function keeps its type
    else if (!ATTR.empty() && !external)
      s.set_type(ATTR);
    if (external) s.set_attrs(ATTR);
    SCAN(false);
    if (f77 && same(TOKEN, "(")) {
      s.set_dims(bounds_f77(), SymbolTable::kWholeDimsMax);
    } else if (same(TOKEN, "(")) {
      // The bounds as written, without blanks; a list left open is closed at the statement's end.
      stmt.PLI_TEXT = "(";
      for (;;) {
        SCAN(false);
        if (TOKEN.empty()) {
          stmt.PLI_TEXT += ")";
          break;
        }
        stmt.PLI_TEXT += TOKEN;
        if (same(TOKEN, ")")) break;
      }
      SCAN(false);
      s.set_dims(stmt.PLI_TEXT);
    }
    if (same(TOKEN, "/")) return;
    SCAN(false);  // the separating comma, not checked
  }
}

void Translator::TYPEARGS(std::string_view ATTR) {
  FORTIDEN();
  unit.SYMBOLS.find_or_append(TOKEN).set_type(ATTR);
}

}  // namespace fort2pli
