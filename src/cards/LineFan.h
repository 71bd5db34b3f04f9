#pragma once
// How far apart the cards of a fanned line lie so that the whole line stays on screen: the
// table's own steps where the line fits, else the face-up step closes up first (down to what
// still shows each card's corner index), then the face-down step.
namespace cards {

struct LineSteps {
  float faceDown = 0;  // below a face-down card
  float faceUp = 0;    // below a face-up card
  friend bool operator==(const LineSteps&, const LineSteps&) = default;
};

struct LineFan {
  float step = 45;         // the table's step, where the line fits
  float cardHeight = 140;  // a card's height
  float minFaceUp = 26;    // the corner's rank stays readable above this
  float minFaceDown = 10;  // a back's edge still shows how many lie there

  // The steps for a line of `faceDown` cards under `faceUp` ones whose cards must lie within
  // `length` from the top edge of the first to the bottom edge of the last.
  LineSteps Fit(int faceDown, int faceUp, float length) const;
};

}  // namespace cards
