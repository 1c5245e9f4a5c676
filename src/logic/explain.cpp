// The step Explain shows: the simplest one on the players' scale, told with the pattern players
// know where there is one. The scale's producers choose; our own finders, which draw and word
// their patterns better, speak for them where they find a step the scale rates as simple.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "logic/reasoning.h"
#include "logic/techniques.h"

namespace numquill {

namespace {

std::string Score(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string NodeText(const Grid& g, const ScaleNode& node) {
  return g.CellName(node.candidate.cell) + (node.on ? " is " : " is not ") +
         g.DigitName(node.candidate.digit);
}

// The unit of `kind` (0 column, 1 row, 2 box) where `digit` has exactly the places `a` and `b`,
// or -1: the house a strong link runs along.
int StrongHouse(const Grid& g, int a, int b, int digit, int kind) {
  const int unit = g.shape().unitOf[a * 3 + kind];
  if (g.shape().unitOf[b * 3 + kind] != unit) return -1;
  return CountDigits(g.Places(unit, digit)) == 2 ? unit : -1;
}

// The kind of line or box a strong link between two cells runs along: lines first.
int StrongKind(const Grid& g, int a, int b, int digit) {
  for (const int kind : {1, 0, 2})
    if (StrongHouse(g, a, b, digit, kind) >= 0) return kind;
  return -1;
}

// The name players give a static chain's shape, where it has one; otherwise the scale's own.
std::string ChainName(const Grid& g, const ScaleStep& s) {
  const std::vector<ScaleNode>& c = s.chain;
  if (c.empty() || !c[0].on) return s.name;
  if (s.name == "Turbot Fish" && c.size() == 6) {
    // Start on, then strong links 1-2 and 3-4 joined by the weak link 2-3.
    const int digit = c[0].candidate.digit;
    const int k1 = StrongKind(g, c[1].candidate.cell, c[2].candidate.cell, digit);
    const int k2 = StrongKind(g, c[3].candidate.cell, c[4].candidate.cell, digit);
    if (k1 == k2 && k1 != 2 && k1 >= 0) return "Skyscraper";
    if (k1 != k2 && k1 != 2 && k2 != 2 && k1 >= 0 && k2 >= 0) return "2-String Kite";
    return s.name;
  }
  if (c.size() < 4 || s.name != "Forcing Chain") return s.name;
  // XY-Chain: every strong link inside a bivalue cell, every weak one between cells along one
  // digit. W-Wing: two like bivalue cells joined through a strong link on their other digit.
  bool xy = true;
  for (std::size_t i = 1; i + 1 < c.size() && xy; i += 2) {
    const ScaleNode off = c[i], on = c[i + 1];
    xy = !off.on && on.on && off.candidate.cell == on.candidate.cell &&
         CountDigits(g.cand(off.candidate.cell)) == 2;
  }
  if (xy) return "XY-Chain";
  if (c.size() == 8 && c[1].candidate.cell == c[2].candidate.cell &&
      c[5].candidate.cell == c[6].candidate.cell) {
    const int a = c[1].candidate.cell, b = c[5].candidate.cell;
    if (CountDigits(g.cand(a)) == 2 && g.cand(a) == g.cand(b) &&
        c[3].candidate.digit == c[4].candidate.digit &&
        c[2].candidate.digit == c[3].candidate.digit)
      return "W-Wing";
  }
  return s.name;
}

// What the step does: "r4c6 takes 7", "r1c2 loses 5, r3c4 loses 5 and 7".
std::string EffectText(const Grid& g, const ScaleStep& s) {
  std::vector<std::string> parts;
  for (const Candidate& p : s.placements)
    parts.push_back(g.CellName(p.cell) + " takes " + g.DigitName(p.digit));
  if (!s.removals.empty()) parts.push_back(RemovalText(g, s.removals));
  return JoinWords(parts, ", and ");
}

// The technique of ours a step of the scale's belongs with (the hint's presses and the
// command line's columns go by it; the name shown is the step's own).
Technique FiledUnder(const ScaleStep& s) {
  static const struct {
    const char* prefix;
    Technique technique;
  } kinds[] = {
      {"Hidden Single", Technique::HiddenSingle},
      {"Naked Single", Technique::NakedSingle},
      {"Direct Pointing", Technique::Pointing},
      {"Direct Claiming", Technique::Claiming},
      {"Direct Hidden Pair", Technique::HiddenPair},
      {"Direct Hidden Triplet", Technique::HiddenTriple},
      {"Unique", Technique::UniqueRectangle},
      {"BUG", Technique::UniqueRectangle},
  };
  for (const auto& kind : kinds)
    if (s.name.starts_with(kind.prefix)) return kind.technique;
  return Technique::ForcingChain;
}

std::string WithArticle(const std::string& name) {
  return (std::string("AEIOUX").find(name[0]) != std::string::npos ? "an " : "a ") + name;
}

// What a forcing chain's branches start from and where they meet: "whichever digit r8c4
// takes (1, 3 or 7), r7c7 is not 3".
std::string BranchesText(const Grid& g, const ScaleStep& s) {
  const Candidate& c = s.placements.empty() ? s.removals.front() : s.placements.front();
  const std::string conclusion = NodeText(g, {c, !s.placements.empty()});
  const ScaleNode& first = s.starts.front();
  if (s.starts.size() == 1)  // one assumption that breaks the board
    return "if " + NodeText(g, first) +
           ", what follows makes some candidate both true and false, so " + conclusion;
  if (s.starts.size() == 2 && s.starts[0].candidate == s.starts[1].candidate)
    return "whether " + NodeText(g, first) + " or not, " + conclusion;
  std::vector<std::string> names;
  const bool oneCell = s.starts[1].candidate.cell == first.candidate.cell;
  for (const ScaleNode& start : s.starts)
    names.push_back(oneCell ? g.DigitName(start.candidate.digit)
                            : g.CellName(start.candidate.cell));
  if (oneCell)
    return "whichever digit " + g.CellName(first.candidate.cell) + " takes (" +
           JoinWords(names, " or ") + "), " + conclusion;
  std::vector<int> places;
  for (const ScaleNode& start : s.starts) places.push_back(start.candidate.cell);
  const int unit = g.UnitHolding(places);
  const std::string house = unit >= 0 ? g.UnitName(unit) : "its house";
  return "wherever " + g.DigitName(first.candidate.digit) + " goes in " + house + " (" +
         JoinWords(names, " or ") + "), " + conclusion;
}

// A step of the scale's own, told from what it carries: its chain when it has one, else its
// cells.
Step FromScale(const Grid& g, const ScaleStep& s) {
  Step step;
  step.technique = FiledUnder(s);
  step.name = s.chain.empty() ? s.name : ChainName(g, s);
  step.cells = s.cells;
  step.placements = s.placements;
  step.removals = s.removals;
  step.difficulty = s.difficulty;
  for (const ScaleNode& start : s.starts) step.pattern.push_back(start.candidate);
  for (std::size_t i = 0; i < s.chain.size(); ++i) {
    const ScaleNode& node = s.chain[i];
    step.pattern.push_back(node.candidate);
    if (std::find(step.cells.begin(), step.cells.end(), node.candidate.cell) == step.cells.end())
      step.cells.push_back(node.candidate.cell);
    if (i + 1 < s.chain.size() && !(node.candidate == s.chain[i + 1].candidate))
      step.links.push_back({node.candidate, s.chain[i + 1].candidate, !node.on});
  }
  std::string text = step.name + ": ";
  if (!s.chain.empty()) {
    // "if r1c3 is 7, then r1c5 is not 7, so ... so r1c3 is not 7"
    text += "if " + NodeText(g, s.chain[0]) + ", then " + NodeText(g, s.chain[1]);
    for (std::size_t i = 2; i < s.chain.size(); ++i) text += ", so " + NodeText(g, s.chain[i]);
    // A loop back to its start holds either way round, so each of its weak links is strong.
    const bool loop = s.name.find("Cycle") != std::string::npos || s.name == "Generalized X-Wing";
    text += loop ? ", and so back to the start: the loop holds either way round; " : "; ";
  } else if (!s.starts.empty()) {
    text += BranchesText(g, s) + "; ";
  } else if (!s.cells.empty()) {
    text += "the pattern in " + g.CellList(s.cells) + "; ";
  }
  text += EffectText(g, s) + ".";
  text += step.name == s.name
              ? " Rated " + Score(s.difficulty) + "."
              : " Rated as " + WithArticle(s.name) + ", " + Score(s.difficulty) + ".";
  step.text = text;
  return step;
}

}  // namespace

std::string StepName(const Step& step) {
  return step.name.empty() ? TechniqueName(step.technique) : step.name;
}

Step ExplainStep(const Grid& g, bool unique, SearchControl* control) {
  ScaleStep s;
  const ScaleControl scope(control);
  // Dynamic and nested forcing chains are there to finish puzzles of one solution; on a board
  // of several (an empty one, say) they search at length and find only what holds in all.
  const double hardest = unique ? 1e9 : 8.4;
  if (!NextScaleStep(g, unique, s, hardest) || ScaleCancelled()) {
    Step stuck;
    stuck.technique = Technique::Stuck;
    stuck.text = "No logical step applies here; Solve (Brute force) can still finish the puzzle.";
    stuck.difficulty = BaseDifficulty(Technique::Stuck);
    return stuck;
  }
  // Our own finder's step where the scale rates it no harder than its simplest: the same kind
  // of step, drawn and worded as players know it.
  for (const Finder& finder : Finders()) {
    if (!finder.asRated || BaseDifficulty(finder.technique) > s.difficulty + 1e-9) break;
    if (finder.needsUnique && !unique) continue;
    Step step;
    if (finder.find(g, step) && step.difficulty <= s.difficulty + 1e-9) return step;
  }
  return FromScale(g, s);
}

}  // namespace numquill
