/*
 * Finds the built-in deal list of one game and difficulty by walking a table built on first use.
 */
#include "shell/WinnableDeals.h"

namespace shell {
namespace {

struct ProvedDeals {
  const char* game;
  Global::eMode mode;
  std::vector<std::uint64_t> deals;
};

const std::vector<ProvedDeals>& Lists() {
  static const std::vector<ProvedDeals> lists = {
#include "shell/WinnableDeals.inc"
  };
  return lists;
}

}  // namespace

const std::vector<std::uint64_t>& WinnableDeals(const std::string& game, Global::eMode mode) {
  // Static because the caller receives a reference, which must outlive this call.
  static const std::vector<std::uint64_t> none;
  for (const ProvedDeals& list : Lists())
    if (list.game == game && list.mode == mode) return list.deals;
  return none;
}

}  // namespace shell
