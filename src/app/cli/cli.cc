/*
 * Turns the arguments into a CommandLine and carries out the two actions that handle one deck:
 * translating it and printing it as rewritten. parse_command_line collects the options from left
 * to right, then settle checks how they combine and chooses between single run, batch and deck
 * printing. translate_single locks the folder, checks the file names against each other, runs the
 * translation on a large stack and turns its outcome into messages and an exit status.
 * print_rewritten_deck takes no lock and sends the deck through the relaxed reader to standard
 * output.
 */
#include "app/cli/cli.h"

#include "app/run/deck_run.h"
#include "app/run/dirlock.h"
#include "app/run/file_identity.h"
#include "app/run/large_stack_thread.h"
#include "app/run/messages.h"
#include "app/run/stop_signals.h"
#include "app/stages/relaxed.h"

namespace fort2pli {

const std::string_view kUsage =
    "usage: fort2pli [-C DIR] [--html[=FILE]] [DECK]\n"
    "       fort2pli [-C DIR] [-j N] [--html] DECK DECK...\n"
    "       fort2pli --relaxed [-C DIR] [-j N] [--html[=FILE]] [DECK...]\n"
    "       fort2pli --relaxed --print-deck [DECK]\n"
    "       fort2pli --f77 [-I DIR]... [-C DIR] [-j N] [--html[=FILE]] [DECK...]\n"
    "\n"
    "Translates a FORTRAN deck to PL/I. The deck is read from DECK, or from standard input\n"
    "when DECK is missing or '-'. The procedures go to PUNLIST and the work files DECLIST and\n"
    "PRGLIST in the working directory (or DIR); the listing goes to standard output and the\n"
    "diagnostics, as DECK:LINE: MESSAGE, to standard error.\n"
    "\n"
    "With several decks, or -j, every deck is translated as by a run of its own in the folder\n"
    "DIR/NAME (NAME: the deck's file name without its extension), which receives DECLIST,\n"
    "PRGLIST, PUNLIST and the listing as LISTING; N decks at a time.\n"
    "\n"
    "With --relaxed, a deck punched or typed for another system is first rewritten into the\n"
    "card form, by these rules in this order (the manual page gives them in full):\n"
    "  1 c, *, !, D or d in column 1 becomes C\n"
    "  2 a card of blanks and tabs becomes a comment card, but for the separator after END\n"
    "  3 a tab in columns 1-6 after a label ends the label field; a digit 1-9 after it is\n"
    "    the continuation mark\n"
    "  4 every other tab becomes a blank\n"
    "  5 lower case becomes upper case, outside strings and Hollerith constants\n"
    "  6 PROGRAM name becomes comment cards\n"
    "  7 GOTO becomes GO TO\n"
    "  8 PRINT f, list and TYPE f, list become WRITE (6,f) list; PUNCH f, list becomes\n"
    "    WRITE (7,f) list; READ f, list and ACCEPT f, list become READ (5,f) list; (u,*)\n"
    "    becomes (u)\n"
    "  9 a blank separator card follows every END card\n"
    "The listing shows the rewritten cards; messages name the lines of the original deck.\n"
    "\n"
    "With --f77, the decks are FORTRAN 77, read with the card rules of --relaxed, and the PL/I\n"
    "is written for the PL/I (F) compiler's fifth version: block IF, ELSE IF, ELSE and END IF,\n"
    "DO without a statement number, DO WHILE and END DO, CHARACTER data and strings ('...',\n"
    "\"...\", nH, //, substrings), DATA as STATIC INITIAL, the text of FORMAT statements\n"
    "printed with its WRITE (the manual page lists every form).\n"
    "An INCLUDE 'NAME' card becomes a comment card followed by the cards of the file NAME,\n"
    "looked for beside the including file, then in each -I DIR; a job-control card (// in\n"
    "columns 1-2, $ in column 1) becomes a comment card.\n"
    "\n"
    "  -C DIR        write the files in DIR instead of the working directory\n"
    "  -j N          translate N decks at a time (default: one per hardware thread)\n"
    "  --html        also write the translation report, report.html beside PUNLIST: every\n"
    "                card beside the PL/I it became; in a batch also DIR/index.html of all decks\n"
    "  --html=FILE   write the report of a single deck to FILE\n"
    "  --relaxed     read the decks through the relaxed card reader\n"
    "  --print-deck  with --relaxed or --f77: print the rewritten deck, translate nothing\n"
    "  --f77         read FORTRAN 77 (with the card rules of --relaxed)\n"
    "  -I DIR        with --f77: look for INCLUDE files in DIR too (after the including\n"
    "                file's folder; in the order given)\n"
    "  --help        print this help and exit\n"
    "  --version     print the version and exit\n";

namespace {

// The value of an option written either as "-X VALUE" or as "-XVALUE".
bool option_value(const std::vector<std::string_view>& args, std::size_t& i,
                  std::string_view& value) {
  // More than two characters means the value is attached: "-j4" gives "4". Otherwise the next
  // argument is taken whatever it looks like, so "-C -j" makes "-j" the folder. Moving `i` on
  // keeps the caller's loop from reading that argument a second time.
  std::string_view arg = args[i];
  if (arg.size() > 2) {
    value = arg.substr(2);
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

bool parse_jobs(std::string_view text, unsigned& jobs) {
  constexpr unsigned kMaxJobs = 4096;  // far more threads than decks would ever need
  // At most four digits keep `n` below 10000, so the sum cannot overflow. "0012" gives 12, "5000"
  // fails the range check below and "00012" is refused for its length alone. `jobs` is set only on
  // success.
  if (text.empty() || text.size() > 4) return false;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n == 0 || n > kMaxJobs) return false;
  jobs = n;
  return true;
}

// Printing the rewritten deck writes no file: a folder, jobs or a report would mean nothing.
std::optional<CommandLine> settle_print_deck(CommandLine c, bool dir_given, bool jobs_given,
                                             std::string& error) {
  // --f77 sets `relaxed` as well, so --f77 --print-deck passes this test. In the same way c.html
  // is set by both forms of --html, and the one test below refuses either.
  if (!c.relaxed)
    error = "--print-deck prints the deck as --relaxed rewrites it; give --relaxed too";
  else if (c.decks.size() > 1)
    error = "--print-deck prints one deck";
  else if (dir_given || jobs_given || c.html)
    error = "--print-deck writes no files; -C, -j and --html have no use with it";
  else
    return c;
  return std::nullopt;
}

// Settles single deck or batch once every argument is known.
std::optional<CommandLine> settle(CommandLine c, bool dir_given, bool jobs_given,
                                  bool print_deck, std::string& error) {
  if (!c.include_dirs.empty() && !c.f77) {
    error = "-I names folders of INCLUDE files, which only --f77 reads; give --f77 too";
    return std::nullopt;
  }
  // Settled before the batch rules, so that two decks with --print-deck get the error about
  // printing one deck and do not become a batch.
  if (print_deck) {
    c.action = CommandLine::Action::kPrintDeck;
    return settle_print_deck(std::move(c), dir_given, jobs_given, error);
  }
  // The number of decks alone does not decide: -j makes a batch even of one. "A.f" writes its
  // files straight into DIR, while "-j 2 A.f" writes them into DIR/A. No deck and no -j also
  // leaves here, as a single run from standard input.
  if (c.decks.size() < 2 && !jobs_given) return c;
  if (!c.html_file.empty()) {
    error = "--html=FILE names the report of a single deck; a batch writes DIR/NAME/report.html";
    return std::nullopt;
  }
  if (c.decks.empty()) {
    error = "-j needs at least one DECK";
    return std::nullopt;
  }
  for (const std::string& deck : c.decks) {
    if (deck != "-") continue;
    // A batch writes each deck's files into a folder named after the deck's file.
    error = c.decks.size() == 1
                ? "a batch (-j) reads its decks from files; standard input ('-') cannot be used"
                : "standard input ('-') cannot be one of several decks";
    return std::nullopt;
  }
  c.action = CommandLine::Action::kBatch;
  return c;
}

}  // namespace

std::optional<CommandLine> parse_command_line(const std::vector<std::string_view>& args,
                                              std::string& error) {
  CommandLine c;
  bool dir_given = false, jobs_given = false, print_deck = false, options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // After "--" every argument is a deck, even one such as "-x.f". A lone "-" is kept as it
    // stands and means standard input later on, also after "--". The test for an empty argument
    // must come before arg[0], which an empty view does not have.
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      c.decks.emplace_back(arg);
      continue;
    }
    std::string_view value;
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--help") {
      // Returns at once, past settle: later arguments are not looked at and combinations are not
      // checked. A wrong option before this one has already ended the parse with its error.
      c.action = CommandLine::Action::kHelp;
      return c;
    } else if (arg == "--version") {
      c.action = CommandLine::Action::kVersion;
      return c;
    } else if (arg == "--html") {
      c.html = true;
    } else if (arg.substr(0, 7) == "--html=") {
      // An empty html_file stands for plain --html, the page beside PUNLIST, so "--html=" has to
      // be refused here or it would pass for that form.
      if (arg.size() == 7) {
        error = "option --html= needs a file name";
        return std::nullopt;
      }
      c.html = true;
      c.html_file = arg.substr(7);
    } else if (arg == "--relaxed") {
      c.relaxed = true;
    } else if (arg == "--f77") {
      // FORTRAN 77 decks go through the relaxed reader too; setting both here means later checks
      // need to look only at `relaxed`.
      c.f77 = c.relaxed = true;
    } else if (arg == "--print-deck") {
      print_deck = true;
    } else if (arg.substr(0, 2) == "-C") {
      if (!option_value(args, i, value) || value.empty()) {
        error = "option -C needs a directory";
        return std::nullopt;
      }
      c.dir = value;
      dir_given = true;
    } else if (arg.substr(0, 2) == "-j") {
      if (!option_value(args, i, value) || !parse_jobs(value, c.jobs)) {
        error = "option -j needs a number of decks from 1 to 4096";
        return std::nullopt;
      }
      jobs_given = true;
    } else if (arg.substr(0, 2) == "-I") {
      if (!option_value(args, i, value) || value.empty()) {
        error = "option -I needs a directory";
        return std::nullopt;
      }
      // These folders add up in the order given, which is the order of the search, while a second
      // -C or -j replaces the first.
      c.include_dirs.emplace_back(value);
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  return settle(std::move(c), dir_given, jobs_given, print_deck, error);
}

namespace {

// The deck of a single run, opened and translated on the translation's large stack: its thread
// is woken by a stop signal wherever it waits (for the deck's writer, for input, for the page's
// reader), and a stack that cannot be had stops the run before any file is opened.
Translation translate_deck(const CommandLine& command, const RunSettings& settings,
                           Output& listing, Output& messages) {
  Translation run;
  bool from_stdin = command.decks.empty() || command.decks[0] == "-";
  std::optional<std::string> no_stack = run_on_large_stack([&] {
    // Optional because standard input has no file to open. It has to live until run_deck returns,
    // since the deck is read through its descriptor.
    std::optional<DeckFile> file;
    if (!from_stdin) file.emplace(command.decks[0], settings.stop, shown(command.decks[0]));
    run = run_deck(from_stdin ? DeckInput::descriptor(0, DeckReader::kStandardInput)
                              : DeckInput::file(file->fd(), command.decks[0]),
                   settings, listing, messages);
  });
  // A stack that could not be had becomes an ordinary fault, so the caller prints it and returns 1
  // like any other.
  if (no_stack) run.fault = *no_stack;
  return run;
}

}  // namespace

int translate_single(const CommandLine& command) {
  Output messages(2, "standard error");
  // Declared outside the try block so that a fault thrown on the way and one returned in run.fault
  // are told by the same code below. After an exception the statistics still have their initial
  // values, but for the stop cause set in the handler.
  Translation run;
  try {
    DirLock lock(command.dir);  // first of all: it also refuses a DIR that is not there
    bool from_stdin = command.decks.empty() || command.decks[0] == "-";
    std::string page;  // the report page, if one is asked for
    if (command.html)
      page = command.html_file.empty() ? path_in(command.dir, "report.html") : command.html_file;
    RunFiles files;
    files.outputs = translation_outputs(command.dir);
    if (!page.empty()) files.outputs.push_back({page, false});
    if (!from_stdin) files.deck = command.decks[0];
    // Has to come before anything is opened for writing: with "--html=A.f A.f" the page would
    // otherwise replace the very deck being read. For standard input files.deck stays unset, as
    // there is no name to compare.
    if (std::string clash = find_clash(files); !clash.empty()) throw EnvError(clash);
    Output listing(1, "standard output");
    listing.stop_on(&stop_flag());  // a reader that stalls cannot hold a stopped run
    RunSettings settings{.dir = command.dir,
                         .relaxed = command.relaxed,
                         .f77 = command.f77,
                         .include_dirs = command.include_dirs,
                         .page = page,
                         .stop = &stop_flag()};
    run = translate_deck(command, settings, listing, messages);
  } catch (const EnvError& e) {
    run.fault = e.what();
  } catch (const Interrupted& stopped) {
    run.stats.stopped_by = stopped.cause;  // while the deck waited for its writer
  }
  if (!run.fault.empty()) write_all(2, message_line(run.fault));  // nowhere left if this fails
  // A run can have both a fault and a stop. Both lines are then printed, and the stop decides the
  // exit status: 130 for signal 2, not 1.
  if (run.stats.stopped_by != 0) {
    write_all(2, interrupted_line("PUNLIST", run.stats.units));
    return interrupted_status(run.stats.stopped_by);
  }
  if (!run.fault.empty()) return 1;
  try {
    if (run.stats.diagnostics > 0) {
      messages.write(message_line(std::to_string(run.stats.units) + " units translated, " +
                                  std::to_string(run.stats.diagnostics) + " diagnostics"));
      // Flushed inside the try block so that a failed write is caught here and changes the exit
      // status.
      messages.flush();
    }
  } catch (const EnvError&) {
    return 1;  // standard error itself failed: nothing left to tell it on
  }
  // Lost lines are no fault in run.fault, so a run can get this far with its output incomplete;
  // the status is what tells the caller.
  return run.stats.lost_items ? 1 : 0;
}

int print_rewritten_deck(const CommandLine& command) {
  // Declared outside the try block because the handler still needs it to flush what the reader has
  // reported.
  Output messages(2, "standard error");
  try {
    bool from_stdin = command.decks.empty() || command.decks[0] == "-";
    std::optional<DeckFile> file;  // no stop is caught: a signal ends the printing at once
    if (!from_stdin) file.emplace(command.decks[0], nullptr, shown(command.decks[0]));
    int fd = from_stdin ? 0 : file->fd();
    DeckReader deck(fd, from_stdin ? DeckReader::kStandardInput : shown(command.decks[0]));
    F77Settings f77{command.include_dirs, &messages, fd};
    // The objects form a chain: print_deck draws cards from `relaxed`, which draws them from
    // `deck`, which reads `fd`. Each is declared after what it uses and so is destroyed before it.
    // `f77` is handed over by pointer and must outlive the reader too; a null pointer means no
    // FORTRAN 77 rules.
    RelaxedReader relaxed(deck, command.f77 ? &f77 : nullptr);
    Output out(1, "standard output");
    print_deck(relaxed, out, messages);
    // Flushed explicitly, the deck before the messages, so that a write that fails only now still
    // reaches the handler and gives status 1.
    out.flush();
    messages.flush();
  } catch (const EnvError& e) {
    // This flush may fail as well, for instance when standard error was the fault to begin with.
    // That second failure is swallowed so that the fault's own line is still tried and the status
    // stays 1.
    try {
      messages.flush();  // what was found before the fault comes first
    } catch (const EnvError&) {
    }
    write_all(2, message_line(e.what()));
    return 1;
  }
  return 0;
}

}  // namespace fort2pli
