// Program assembly: the unit's declarations, then its two work files copied to PUNLIST and the
// listing.
#include "driver/translator.h"

namespace fort2pli {

void Translator::OUTPUT() {
  SYSPRINT.new_page("PL/1 VERSION OF FORTRAN PROGRAM");
  SYSPRINT.skip(3);
  std::string line;
  std::size_t entry = 0;
  for (const Symbol& s : unit.SYMBOLS) {
    line.assign("    DECLARE ");
    line.append(s.name).append(s.dims).append(s.type).append(s.attrs).append(";");
    DECLIST.write_item(line);
    if (observer) source.declist.push_back({false, source.symbols[entry++]});
  }
  DECLIST.close();
  PRGLIST.close();
  const std::vector<ItemSource>* items = &source.declist;
  std::size_t item = 0;
  auto copy = [&](std::string_view text) {
    PLI_TEXT = text;
    SYSPRINT.new_line(PLI_TEXT);
    PUNLIST.new_line(PLI_TEXT);
    if (observer) map_pli_line(*items, item++);
  };
  // A stream that is not a sequence of items ends the copying of both files.
  for (WorkFile* file : {&DECLIST, &PRGLIST}) {
    items = file == &DECLIST ? &source.declist : &source.prglist;
    item = 0;
    if (!file->read_items(PLI_TEXT.capacity, copy)) {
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
