// A deal number is a game a player can name: it must deal the same cards in every build, on
// the desktop and in the page, for as long as the game is played.
#include <gtest/gtest.h>

#include <string>

#include "cards/model/Shuffle.h"

namespace {

std::string Names(const cards::Deck& deck) {
  std::string out;
  for (const cards::Card c : deck) {
    if (!out.empty()) out += ' ';
    out += c.Name();
  }
  return out;
}

TEST(Shuffle, ADealNumberAlwaysDealsTheSameOrder) {
  const struct {
    std::uint64_t number;
    const char* order;
  } deals[] = {
      {1,
       "D8 H3 D10 C5 H6 C7 S3 H9 S10 HJ C4 D4 HK DK C8 D2 H4 DJ SJ D7 CK CA H10 S8 S9 CQ DA H2 S4 DQ D9 S5 "
       "C2 D5 HQ CJ S7 HA S2 SK H8 C3 D3 C10 C6 SQ D6 S6 H5 H7 SA C9"},
      {123456789,
       "C10 D7 D3 C8 C6 CA S8 D2 D8 H8 S5 H5 C2 S10 D10 S9 S6 SK DQ DK H4 H2 SJ S2 CQ CJ S7 C7 H7 H6 HA SA "
       "H9 C3 H3 DJ D6 D4 S4 D9 CK C9 SQ HJ S3 DA C5 HQ D5 C4 H10 HK"},
  };
  for (const auto& d : deals) EXPECT_EQ(Names(cards::Shuffle(d.number)), d.order) << d.number;
}

TEST(Shuffle, ADrawThatDoesNotFitLeavesItsCardInPlace) {
  // Every draw names the last place: nothing moves. Every draw out of range: the same.
  const std::string generated = Names(cards::GeneratedDeck());
  EXPECT_EQ(Names(cards::Shuffle([](int n) { return n - 1; })), generated);
  EXPECT_EQ(Names(cards::Shuffle([](int n) { return n; })), generated);
  EXPECT_EQ(Names(cards::Shuffle([](int) { return -1; })), generated);
  // Always the first place: the deck's first card travels to its end.
  const cards::Deck first = cards::Shuffle([](int) { return 0; });
  EXPECT_EQ(first.back().Name(), "SA");
}

}  // namespace
