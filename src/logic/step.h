// One logical step: the technique, its pattern, what it places or removes, and a sentence.
#pragma once

#include <string>
#include <vector>

namespace numquill {

// Simplest first; the finder tries them in this order.
enum class Technique {
  FullHouse,
  NakedSingle,
  HiddenSingle,
  Pointing,
  Claiming,
  NakedPair,
  HiddenPair,
  NakedTriple,
  HiddenTriple,
  NakedQuad,
  HiddenQuad,
  XWing,
  Swordfish,
  Jellyfish,
  Skyscraper,
  TwoStringKite,
  XYWing,
  XYZWing,
  WWing,
  SimpleColouring,
  UniqueRectangle,
  XYChain,
  AlternatingChain,
  ForcingChain,
  // Not techniques: what the finder says when the board breaks the rules, when no technique
  // applies (the trial solver can still go on), and when the board is full.
  Fault,
  Stuck,
  Solved,
};

// The name players use: "Hidden single", "X-Wing", ...
const char* TechniqueName(Technique technique);
// Difficulty on the players' scale: 1.0 for a full house up to about 9 for chains of forcing
// chains. Chains score a little more the longer they are (see Step::difficulty).
double BaseDifficulty(Technique technique);

struct Candidate {
  int cell = 0;
  int digit = 0;
  friend bool operator==(Candidate, Candidate) = default;
};

// Two candidates a chain joins: strong (one of them is true) or weak (not both are true).
struct Link {
  Candidate from, to;
  bool strong = false;
};

struct Step {
  Technique technique = Technique::Stuck;
  std::vector<int> units;          // the units the pattern lies in (see Grid), outlined
  std::vector<Link> links;         // a chain's links, drawn between candidates
  std::vector<int> cells;          // the cells that make the pattern
  std::vector<Candidate> pattern;  // the candidates that make it
  std::vector<Candidate> placements;
  std::vector<Candidate> removals;
  std::string name;  // the name shown where it is not the technique's own ("Skyscraper", ...)
  std::string text;  // one plain sentence, naming cells as r4c6 and digits by their symbols
  double difficulty = 0;

  // A step that changes the board (a technique that found something).
  bool Changes() const { return !placements.empty() || !removals.empty(); }
};

}  // namespace numquill
