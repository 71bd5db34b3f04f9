#pragma once
// A playing card as a small value, for the rules and the solvers: suit and rank packed in one
// byte, and the table's name for it ("SA", "D10", "HK"). Suits run S, D, C, H; spades and clubs
// are black. Ranks run 1 (ace) to 13 (king).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cards {

inline constexpr std::array<std::string_view, 4> kSuitNames{"S", "D", "C", "H"};
inline constexpr std::array<std::string_view, 13> kRankNames{"A", "2", "3",  "4", "5", "6", "7",
                                                             "8", "9", "10", "J", "Q", "K"};
inline constexpr int kDeckSize = 52;

class Card {
 public:
  constexpr Card() = default;
  constexpr Card(int suit, int rank) : code_(static_cast<std::uint8_t>(suit * 13 + rank - 1)) {}
  static constexpr Card FromCode(int code) {
    Card card;
    card.code_ = static_cast<std::uint8_t>(code);
    return card;
  }

  constexpr int Suit() const { return code_ / 13; }
  constexpr int Rank() const { return code_ % 13 + 1; }
  constexpr bool IsRed() const { return Suit() == 1 || Suit() == 3; }
  // 0..51 in the order the tables generate their deck: suit by suit, rank by rank.
  constexpr int Code() const { return code_; }

  std::string Name() const {
    return std::string(kSuitNames[static_cast<std::size_t>(Suit())]) +
           std::string(kRankNames[static_cast<std::size_t>(Rank() - 1)]);
  }
  // The card a table's name stands for, or none when the text names no card.
  static std::optional<Card> FromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (int suit = 0; suit < 4; ++suit) {
      if (name.substr(0, 1) != kSuitNames[static_cast<std::size_t>(suit)]) continue;
      for (int rank = 1; rank <= 13; ++rank)
        if (name.substr(1) == kRankNames[static_cast<std::size_t>(rank - 1)]) return Card(suit, rank);
    }
    return std::nullopt;
  }

  friend constexpr bool operator==(Card, Card) = default;

 private:
  std::uint8_t code_ = 0;
};

}  // namespace cards
