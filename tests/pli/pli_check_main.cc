// pli_check FILE...: the statements of each PUNLIST that PL/I (F) would not accept, one line
// each as FILE:LINE: message: text. Exit 0 when there are none, 1 when there are, 2 when a
// file cannot be read.
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iostream>

#include "pli_check.h"

namespace {

// The whole file, or false with errno telling why not.
bool read(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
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
