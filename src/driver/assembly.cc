// Program assembly: the unit's declarations, then its two work files copied to PUNLIST and the
// listing.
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

// The entries that got no DECLARE leave their statements' runs.
void Translator::map_undeclared_symbols() {
  Records<SourceRun>& runs = source.symbols;
  std::size_t kept = 0, entry = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    SourceRun run = runs[r];
    std::uint32_t lines = 0;
    for (std::uint32_t i = 0; i < run.lines; ++i, ++entry)
      if (!(unit.SYMBOLS[entry].flags & SymbolTable::kNoDeclare)) ++lines;
    if (lines == 0) continue;
    run.lines = lines;
    runs[kept++] = run;
  }
  runs.truncate(kept);
}

void Translator::OUTPUT() {
  SYSPRINT.new_page("PL/1 VERSION OF FORTRAN PROGRAM");
  SYSPRINT.skip(3);
  std::string line;
  bool undeclared = false;
  for (std::size_t i = 0; i < unit.SYMBOLS.size(); ++i) {
    Symbol s = unit.SYMBOLS[i];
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
    DECLIST.write_item(joined(line, pieces));
  }
  if (observer && undeclared) map_undeclared_symbols();
  // The declarations' sources follow the headings': the symbol entries, in their order.
  if (observer)
    for (const SourceRun& run : source.symbols) source.declist.push_back(run);
  DECLIST.close();
  PRGLIST.close();
  // Each item comes back cut to the length of the PL/I text, as if it had been read into it.
  std::size_t* lines_told = &source.lines_told[0];
  bool lasting = false;  // the items are held in memory, untouched until the next unit
  auto copy = [&](std::string_view text) {
    SYSPRINT.new_line(text);
    PUNLIST.new_line(text);
    if (observer) {
      ++*lines_told;
      observer->pli_line(text, lasting);
    }
  };
  // A stream that is not a sequence of items ends the copying of both files.
  for (WorkFile* file : {&DECLIST, &PRGLIST}) {
    lines_told = &source.lines_told[file == &DECLIST ? 0 : 1];
    lasting = file->holds_items();
    bool whole = file == &PRGLIST && f77_unit.paired_late
                     ? copy_text_with_paired_writes(stmt.PLI_TEXT.capacity, lasting)
                     : file->read_items(stmt.PLI_TEXT.capacity, copy);
    if (!whole) {
      stats_.lost_items = true;
      messages.write(file->path() +
                      ": stored items cannot be read back; the rest of the unit was not copied\n");
      break;
    }
  }
  DECLIST.close();
  PRGLIST.close();
  unit_written();
}

}  // namespace fort2pli
