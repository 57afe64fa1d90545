// What a reader stage tells of the cards it rewrites, for the report to show each changed card
// with its original: the stage is told whom to tell once, and tells only of the cards it changed,
// so that a card it hands on as it came costs nothing more.
#pragma once

#include <string_view>

namespace fort2pli {

// Told of every card a stage changed or inserted, just before the translator reads it.
class RewriteObserver {
 public:
  // The card of input line `line` was `original` before it was rewritten (empty for a card
  // the stage inserted).
  virtual void card_rewritten(long line, std::string_view original) = 0;

 protected:
  ~RewriteObserver() = default;
};

// A reader stage that may rewrite cards.
class RewritingStage {
 public:
  // From the next card on, `observer` (null: nobody) is told of every card rewritten.
  virtual void tell_rewrites_to(RewriteObserver* observer) = 0;

 protected:
  ~RewritingStage() = default;
};

}  // namespace fort2pli
