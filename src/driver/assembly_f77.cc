// Program assembly with FORTRAN 77: the work files' items come back whole, as their strings
// must, and a line wider than the print files is written in pieces that cut none of its
// strings that a line can hold (a DECLARE with an INITIAL string, which is never folded).
#include "driver/pli_lines.h"
#include "driver/translator.h"

namespace fort2pli {

// Out of the copying loop, which it would slow.
[[gnu::noinline]] void Translator::print_in_pieces(std::string_view line) {
  split_long_line(line, PrintFile::kWidth, [this](std::string_view piece) {
    SYSPRINT.new_line(piece);
    PUNLIST.new_line(piece);
  });
}

// A loop of its own, so that the default run's copying is compiled as it was.
void Translator::copy_work_files_f77() {
  std::size_t* lines_told = &source.lines_told[0];
  bool lasting = false;  // the items are held in memory, untouched until the next unit
  auto copy = [&](std::string_view text) {
    if (text.size() > PrintFile::kWidth && text.find('\'') != std::string_view::npos) {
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
  // A stream that is not a sequence of items ends the copying of both files.
  for (WorkFile* file : {&DECLIST, &PRGLIST}) {
    lines_told = &source.lines_told[file == &DECLIST ? 0 : 1];
    lasting = file->holds_items();
    if (!file->read_items(std::string_view::npos, copy)) {
      stats_.lost_items = true;
      messages.write(file->path() +
                     ": stored items cannot be read back; the rest of the unit was not copied\n");
      break;
    }
  }
}

}  // namespace fort2pli
