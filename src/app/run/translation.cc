#include "app/run/translation.h"

#include <optional>

#include "app/run/large_stack_thread.h"

namespace fort2pli {
namespace {

void translate_here(LineSource& deck, Output& listing, Output& messages, const Options& options,
                    Translation& result) {
  Translator translator(deck, listing, messages, options);  // opens no file
  try {
    result.stats = translator.run();
  } catch (const EnvError& e) {
    result.stats = translator.stats();
    result.fault = e.what();
    return;
  }
  try {
    listing.close();
  } catch (const EnvError& e) {
    result.fault = e.what();
  }
}

}  // namespace

Translation run_translation(LineSource& deck, Output& listing, Output& messages,
                            const Options& options) {
  Translation result;
  // The translation recurses as deep as a statement nests: without a large stack, nothing is
  // translated, for the caller's stack would overflow on a deep statement.
  if (std::optional<std::string> no_stack =
          run_on_large_stack([&] { translate_here(deck, listing, messages, options, result); }))
    result.fault = *no_stack;
  try {
    messages.flush();
  } catch (const EnvError& e) {
    if (result.fault.empty()) result.fault = e.what();
  }
  return result;
}

}  // namespace fort2pli
