// pli_check FILE...: the statements of each PUNLIST that PL/I (F) would not accept, one line
// each as FILE:LINE: message: text. Exit 0 when there are none, 1 when there are, 2 when a
// file cannot be read.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "pli_check.h"

namespace {

bool read(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: pli_check FILE...\n";
    return 2;
  }
  bool found = false;
  for (int i = 1; i < argc; ++i) {
    std::string text;
    errno = 0;
    if (!read(argv[i], text)) {
      std::cerr << "pli_check: cannot read " << argv[i] << ": "
                << (errno ? std::strerror(errno) : "read error") << "\n";
      return 2;
    }
    for (const auto& p : fort2pli::pli::check_pli(text)) {
      std::cout << argv[i] << ":" << p.line << ": " << p.message << ": " << p.text << "\n";
      found = true;
    }
  }
  return found ? 1 : 0;
}
