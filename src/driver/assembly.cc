// Program assembly: the unit's declarations, then its two work files copied to PUNLIST and the
// listing.
#include "driver/translator.h"

namespace fort2pli {

void Translator::OUTPUT() {
  SYSPRINT.new_page("PL/1 VERSION OF FORTRAN PROGRAM");
  SYSPRINT.skip(3);
  std::string line;
  for (std::size_t i = 0; i < unit.SYMBOLS.size(); ++i) {
    Symbol s = unit.SYMBOLS[i];
    // The line sized once and its pieces moved in: it keeps its memory from one to the next.
    const std::string_view pieces[] = {"    DECLARE ", s.name, s.dims, s.type, s.attrs, ";"};
    std::size_t size = 0;
    for (std::string_view piece : pieces) size += piece.size();
    line.resize(size);
    char* at = line.data();
    for (std::string_view piece : pieces) {
      move_bytes(at, piece.data(), piece.size());
      at += piece.size();
    }
    DECLIST.write_item(line);
  }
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
    if (!file->read_items(stmt.PLI_TEXT.capacity, copy)) {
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
