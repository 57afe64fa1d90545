#include "app/run/translation.h"

#include <exception>
#include <system_error>

#include "app/run/large_stack_thread.h"
#include "app/run/stop_signals.h"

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

// The translation recurses as deep as a statement nests: it runs on a large stack of its own
// unless the caller already gives it one (the workers of a batch do). Without one, nothing is
// translated: the caller's stack would overflow on a deep statement.
void translate_on_large_stack(LineSource& deck, Output& listing, Output& messages,
                              const Options& options, Translation& result) {
  if (LargeStackThread::current_is_large()) return translate_here(deck, listing, messages, options, result);
  std::exception_ptr failure;
  try {
    LargeStackThread thread([&] {
      try {
        translate_here(deck, listing, messages, options, result);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    // A stop signal that came just before the thread began to wait for input did not wake it.
    while (!thread.join_for(std::chrono::milliseconds(100))) wake_stopped_threads();
  } catch (const std::system_error& e) {
    result.fault = no_large_stack(e.code().value());
    return;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

Translation run_translation(LineSource& deck, Output& listing, Output& messages,
                            const Options& options) {
  Translation result;
  translate_on_large_stack(deck, listing, messages, options, result);
  try {
    messages.flush();
  } catch (const EnvError& e) {
    if (result.fault.empty()) result.fault = e.what();
  }
  return result;
}

}  // namespace fort2pli
