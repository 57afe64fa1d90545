// fort2pli: translates a deck of FORTRAN cards on standard input to PL/I.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "driver/translator.h"

namespace {

constexpr std::string_view kUsage =
    "usage: fort2pli < DECK\n"
    "\n"
    "Translates the FORTRAN deck on standard input to PL/I. Writes the procedures to PUNLIST\n"
    "and the work files DECLIST and PRGLIST in the working directory, and the listing with\n"
    "its diagnostics to standard output.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

void put(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fort2pli;
  if (argc > 1) {
    std::string_view arg = argv[1];
    if (argc == 2 && arg == "--help") {
      put(1, kUsage);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      put(1, "fort2pli " FORT2PLI_VERSION "\n");
      return 0;
    }
    put(2, "fort2pli: unknown argument '" + std::string(arg) + "'; try 'fort2pli --help'\n");
    return 2;
  }

  Output messages(2, "standard error");
  try {
    DeckReader deck(0, "standard input");
    Output listing(1, "standard output");
    Options options;
    Translator translator(deck, listing, messages, options);
    RunStats stats = translator.run();
    listing.close();
    if (stats.diagnostics > 0)
      messages.write("fort2pli: " + std::to_string(stats.units) + " units translated, " +
                     std::to_string(stats.diagnostics) + " diagnostics\n");
    messages.flush();
    return stats.lost_items ? 1 : 0;
  } catch (const EnvError& e) {
    try {
      messages.flush();
    } catch (const EnvError&) {
    }
    put(2, "fort2pli: " + std::string(e.what()) + "\n");
    return 1;
  }
}
