// The messages of a batch's decks, held until their turn to be printed: every byte comes back
// in order, whether it waited in memory or in the temporary file, and memory stays flat
// however much the decks report.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch/message_spool.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

std::string message(int deck, long n) {
  return "d" + std::to_string(deck) + ".f:" + std::to_string(n) +
         ": UNRECOGNIZABLE FORTRAN STATEMENT\n";
}

// Appends `count` messages of `deck` the way a deck's Output hands them over: in pieces of up
// to 64 KB, or one by one when `piece` is 0. Returns them all unless `keep` is false.
std::string feed(DeckMessages& to, int deck, long count, std::size_t piece = 1 << 16,
                 bool keep = true) {
  std::string all, pending;
  for (long n = 1; n <= count; ++n) {
    std::string m = message(deck, n);
    if (keep) all += m;
    if (piece == 0) {
      to.append(m);
      continue;
    }
    if (pending.size() + m.size() > piece) {
      to.append(pending);
      pending.clear();
    }
    pending += m;
  }
  to.append(pending);
  return all;
}

std::string printed(DeckMessages& from) {
  std::string out;
  Output sink(&out, "standard error");
  from.print(sink);
  sink.flush();
  return out;
}

TEST(MessageSpool, EveryDeckGetsItsMessagesBackInOrderWhereverTheyWaited) {
  TempDir dir;
  // Small bounds, so that the deck's bound and the batch's bound are both crossed.
  MessageSpool spool(dir.str(), 4096, 4500);
  std::vector<DeckMessages> decks;
  for (int d = 0; d < 8; ++d) decks.emplace_back(spool);
  std::vector<std::string> expected(decks.size());
  // Decks 0-5 are fed by turns, a message at a time: their pieces of the file interleave.
  for (long n = 1; n <= 30000; ++n)
    for (int d = 0; d < 6; ++d) {
      std::string m = message(d, n);
      if (d < 2 && n > 50) continue;  // decks 0 and 1 stay small: 4 000 bytes in memory
      decks[d].append(m);
      expected[d] += m;
    }
  expected[6] = feed(decks[6], 6, 20, 0);      // the batch's memory is taken: to the file
  EXPECT_EQ(printed(decks[0]), expected[0]);   // gives its memory back ...
  expected[7] = feed(decks[7], 7, 20, 0);      // ... which the next deck may use
  for (std::size_t d = 1; d < decks.size(); ++d) {
    EXPECT_EQ(decks[d].size(), expected[d].size()) << d;
    EXPECT_EQ(printed(decks[d]), expected[d]) << "deck " << d;
    EXPECT_TRUE(decks[d].empty()) << "forgotten once printed";
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the temporary file has no name";
}

TEST(MessageSpool, DecksFedAtOnceByTheirOwnThreads) {
  TempDir dir;
  MessageSpool spool(dir.str());
  std::vector<DeckMessages> decks;
  for (int d = 0; d < 8; ++d) decks.emplace_back(spool);
  std::vector<std::string> expected(decks.size());
  {
    std::vector<std::thread> workers;
    for (int d = 0; d < 8; ++d)
      workers.emplace_back([&, d] { expected[d] = feed(decks[d], d, d % 2 ? 60000 : 100, 5000); });
    for (std::thread& w : workers) w.join();
  }
  for (int d = 0; d < 8; ++d) EXPECT_EQ(printed(decks[d]), expected[d]) << "deck " << d;
}

TEST(MessageSpool, MemoryStaysFlatHoweverMuchTheDecksReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory hides the spool's; measured without them";
#else
  if (status_kilobytes("VmHWM") < 0) GTEST_SKIP() << "no /proc/self/status here";
  TempDir dir;
  MessageSpool spool(dir.str());
  long before = status_kilobytes("VmRSS");
  write_file("/proc/self/clear_refs", "5");  // the peak starts again from what is resident now
  // One deck with 110 MB of messages, and 2 000 decks that each stay within the deck's bound
  // but together hold far more than the batch's.
  std::vector<DeckMessages> decks;
  decks.reserve(2001);
  decks.emplace_back(spool);
  long big = 2'500'000;
  feed(decks[0], 0, big, 1 << 16, false);
  for (int d = 1; d <= 2000; ++d) {
    decks.emplace_back(spool);
    feed(decks.back(), d, 1000, 1 << 16, false);  // about 44 KB
  }
  long peak = status_kilobytes("VmHWM") - before;
  EXPECT_LT(peak, 12 * 1024) << "kilobytes for 200 MB of messages";
  // Printed to a file: the deck of 100 MB comes back whole.
  int out = open((dir.path() / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  {
    Output err(out, "standard error");
    decks[0].print(err);
    decks[2000].print(err);
    err.flush();
  }
  close(out);
  EXPECT_LT(status_kilobytes("VmHWM") - before, 12 * 1024);
  // Read back a message at a time, so that the check holds no more than the spool did.
  std::ifstream back(dir.path() / "err", std::ios::binary);
  std::string line;
  bool whole = true;
  for (long n = 1; whole && n <= big; ++n)
    whole = std::getline(back, line) && line + "\n" == message(0, n);
  for (long n = 1; whole && n <= 1000; ++n)
    whole = std::getline(back, line) && line + "\n" == message(2000, n);
  EXPECT_TRUE(whole) << "at " << line;
  EXPECT_FALSE(std::getline(back, line)) << "nothing more";
#endif
}

TEST(MessageSpool, ATemporaryFileThatCannotBeMadeIsAFaultAndKeepsWhatWasHeld) {
  TempDir dir;
  std::string missing = dir.str() + "/missing";
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", missing.c_str(), 1);
  MessageSpool spool(missing, 100, 1000);
  DeckMessages deck(spool);
  deck.append(std::string(60, 'a'));
  try {
    deck.append(std::string(60, 'b'));
    ADD_FAILURE() << "no fault";
  } catch (const EnvError& e) {
    EXPECT_EQ(std::string(e.what()),
              "temporary file of the messages in " + missing + ": No such file or directory");
  }
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_EQ(printed(deck), std::string(60, 'a'));
}

}  // namespace
}  // namespace fort2pli::testing
