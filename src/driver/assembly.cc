// Program assembly: the unit's declarations, then its two work files copied to PUNLIST and the
// listing.
#include "driver/pli_lines.h"
#include "driver/translator.h"

namespace fort2pli {

// The pieces joined in `line`, sized once and the pieces moved in: the line keeps its memory
// from one to the next.
template <std::size_t N>
static std::string_view joined(std::string& line, const std::string_view (&pieces)[N]) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  line.resize(size);
  char* at = line.data();
  for (std::string_view piece : pieces) {
    move_bytes(at, piece.data(), piece.size());
    at += piece.size();
  }
  return line;
}

// A type that RETURNS can give: not ENTRY, LABEL or FILE.
static bool names_data_type(std::string_view type) {
  return !type.empty() && type != " ENTRY " && type != " LABEL " && type != " FILE ";
}

// The entries that got no DECLARE leave their statements' runs; those whose DECLARE was folded
// count its lines.
void Translator::map_undeclared_symbols(const std::vector<FoldedDeclaration>& folded) {
  Records<SourceRun>& runs = source.symbols;
  std::size_t kept = 0, entry = 0;
  auto fold = folded.begin();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    SourceRun run = runs[r];
    std::uint32_t lines = 0;
    for (std::uint32_t i = 0; i < run.lines; ++i, ++entry) {
      if (unit.SYMBOLS[entry].flags & SymbolTable::kNoDeclare) continue;
      bool was_folded = fold != folded.end() && fold->entry == entry;
      lines += static_cast<std::uint32_t>(was_folded ? (fold++)->lines : 1);
    }
    if (lines == 0) continue;
    run.lines = lines;
    runs[kept++] = run;
  }
  runs.truncate(kept);
}

// PL/I (F) reads a card's columns 2 to 72; every line leaves the first blank.
constexpr std::size_t kCardColumns = 72;

// A DECLARE of a card's width or more, as INITIAL values make them, in lines as the statement
// writer folds a line: broken before the last blank or comma that fits, and each line after
// the first indented as the declarations are. A blank or comma inside a string is no place to
// break; a string too long for any line fills its line to column 72 and goes on in column 2 of
// the next, where PL/I (F) reads on.
std::size_t Translator::write_folded_declaration(std::string_view line) {
  constexpr std::string_view kIndent = "    ";
  constexpr std::string_view kStringGoesOn = " ";  // column 1, which PL/I (F) does not read
  std::string_view prefix;
  bool in_string = false;  // at the front of `line`, which is what is left to write
  std::size_t lines = 0;
  for (;; ++lines) {
    std::size_t room = kCardColumns - 1 - prefix.size();  // as store_folded: 71 columns at most
    if (line.size() <= room) {
      DECLIST.write_item(join<kCardColumns>(prefix, line));
      return lines + 1;
    }
    // The last break that fits, past the indentation; whether a string is open where the
    // card ends.
    std::size_t cut = 0;
    bool open = in_string;
    std::size_t first = prefix.empty() ? kIndent.size() + 1 : 1;
    for (std::size_t at = 0; at <= room; ++at) {
      char c = line[at];
      if (!open && (c == ' ' || c == ',') && at >= first) cut = at;
      if (c == '\'') open = !open;
    }
    std::string_view next_prefix = kIndent;
    if (cut == 0 && open) {  // in a string from column 72 on
      cut = room + 1;
      next_prefix = kStringGoesOn;
    } else if (cut == 0) {
      cut = room;  // as store_folded cuts a line without a break
    }
    DECLIST.write_item(join<kCardColumns>(prefix, line.substr(0, cut)));
    for (std::size_t at = 0; at < cut; ++at)
      if (line[at] == '\'') in_string = !in_string;
    line.remove_prefix(cut);
    prefix = next_prefix;
  }
}

void Translator::OUTPUT() {
  SYSPRINT.new_page("PL/1 VERSION OF FORTRAN PROGRAM");
  SYSPRINT.skip(3);
  std::string line;
  bool undeclared = false;
  std::vector<FoldedDeclaration> folded;  // with an observer: the DECLAREs of several lines
  for (std::size_t i = 0; i < unit.SYMBOLS.size(); ++i) {
    Symbol s = unit.SYMBOLS[i];
    Text<31> shortened;  // FORTRAN 77: a name longer than PL/I's, as its references have it
    if (f77 && s.name.size() > 31) s.name = shortened = shortened_name(s.name);  // told at END
    if (f77 && s.flags != 0) {
      if (s.flags & SymbolTable::kNoDeclare) {
        undeclared = true;
        continue;
      }
      if ((s.flags & SymbolTable::kCalled) && s.dims.empty() && names_data_type(s.type)) {
        const std::string_view pieces[] = {"    DECLARE ", s.name, " ENTRY RETURNS (",
                                           trimmed(s.type), ")", s.attrs, ";"};
        DECLIST.write_item(joined(line, pieces));
        continue;
      }
    }
    const std::string_view pieces[] = {"    DECLARE ", s.name, s.dims, s.type, s.attrs, ";"};
    std::string_view declaration = joined(line, pieces);
    if (f77 && declaration.size() >= kCardColumns) {
      std::size_t lines = write_folded_declaration(declaration);
      if (observer) folded.push_back({i, lines});
      continue;
    }
    DECLIST.write_item(declaration);
  }
  if (observer && (undeclared || !folded.empty())) map_undeclared_symbols(folded);
  // The declarations' sources follow the headings': the symbol entries, in their order.
  if (observer)
    for (const SourceRun& run : source.symbols) source.declist.push_back(run);
  DECLIST.close();
  PRGLIST.close();
  if (f77)
    copy_work_files<true>();
  else
    copy_work_files<false>();
  DECLIST.close();
  PRGLIST.close();
  unit_written();
}

// Out of the copying loop, which it would slow.
[[gnu::noinline]] void Translator::print_in_pieces(std::string_view line) {
  split_long_line(line, PrintFile::kWidth, [this](std::string_view piece) {
    SYSPRINT.new_line(piece);
    PUNLIST.new_line(piece);
  });
}

// Each item comes back cut to the length of the PL/I text, as if it had been read into it; with
// FORTRAN 77 whole, as its strings must, and a line wider than the print files is written in
// pieces that cut none of its strings that a line can hold. Two loops, so that the default
// run's copying is compiled as it was.
template <bool kF77>
void Translator::copy_work_files() {
  std::size_t* lines_told = &source.lines_told[0];
  bool lasting = false;  // the items are held in memory, untouched until the next unit
  auto copy = [&](std::string_view text) __attribute__((always_inline)) {
    if (kF77 && text.size() > PrintFile::kWidth && text.find('\'') != std::string_view::npos) {
      print_in_pieces(text);
    } else {
      SYSPRINT.new_line(text);
      PUNLIST.new_line(text);
    }
    if (observer) {
      ++*lines_told;
      observer->pli_line(text, lasting);
    }
  };
  const std::size_t item_most = kF77 ? std::string_view::npos : stmt.PLI_TEXT.capacity;
  // A stream that is not a sequence of items ends the copying of both files.
  for (WorkFile* file : {&DECLIST, &PRGLIST}) {
    lines_told = &source.lines_told[file == &DECLIST ? 0 : 1];
    lasting = file->holds_items();
    bool whole = kF77 && file == &PRGLIST && f77_unit.paired_late
                     ? copy_text_with_paired_writes(item_most, lasting)
                     : file->read_items(item_most, copy);
    if (!whole) {
      stats_.lost_items = true;
      messages.write(file->path() +
                      ": stored items cannot be read back; the rest of the unit was not copied\n");
      break;
    }
  }
}

}  // namespace fort2pli
