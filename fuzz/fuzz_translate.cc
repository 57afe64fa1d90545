// libFuzzer target: the translator run in-process on arbitrary bytes as the deck. Besides
// crashes and the sanitizers' reports it stops on a broken promise of every run, checked as the
// stress tests check it (tests/checks.h): the listing ends with END OF INPUT, PUNLIST holds
// complete units and the listing's PL/I, no printed line is wider than 120 columns, the work
// files are stored in lines of 120 and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checks.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fort2pli::testing;
  // One folder for the process, emptied before each input: every input is a run of its own that
  // a crash input replays alone. An EnvError of that folder is left to crash the fuzzer.
  static const TempDir dir;
  Result run = translate(std::string_view(reinterpret_cast<const char*>(data), size), dir.path());
  std::string broken = broken_promise(run);
  if (!broken.empty()) {
    std::fprintf(stderr, "fort2pli-fuzz: broken promise: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
