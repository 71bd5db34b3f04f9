#pragma once
// A quick proof that a Klondike table is lost, from the order in which its cards must move.
//
// Every card lies on one card (or on the bottom of its line) and leaves it at some first time.
// A face-down card comes up only when the card on it has left; a card leaves only when it is
// bare (face-down) or taking the cards on it along (face-up), and only to a place that is ready
// then: home once the cards below it in its suit are home, onto a card of the other colour one
// rank higher once the card lying on that one has left, or, a king, to a line whose cards have
// all left. Each of those needs names events that must come strictly earlier, so the events
// that can ever happen are what a reckoning from nothing reaches. When the card on some
// face-down card can never leave, that card never comes up and the table is lost.
//
// It sees what the reckoning of free cards misses: a card waiting on another that is covered
// by its twin (the card of its own rank and colour), which must leave first.
#include "klondike/model/KlondikeModel.h"

namespace klondike::model::search {

// True only when some face-down card can never come up, whatever is played: a won table is
// never called lost. False also for tables the rules do not reach (a face-down top card).
bool DeadEnd(const State& s);

}  // namespace klondike::model::search
