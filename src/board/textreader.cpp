#include "board/textreader.h"

#include <algorithm>
#include <array>

#include "board/charset.h"

namespace numquill {

namespace {

bool Decoration(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '|' || c == '-' || c == '+' || c == '*' ||
         c == '=';
}

bool Comment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  line.remove_prefix(first);
  return line[0] == '#' || line[0] == ';' || line.starts_with("//");
}

std::string GridText(int side) {
  const std::string n = std::to_string(side);
  return (side == 8 ? "an " : "a ") + n + "x" + n + " grid needs " + n + " rows of " + n + " cells";
}

}  // namespace

int GridSide(int cells) {
  if (cells < 4 || cells > MaxGridSize) return 0;
  return BoxShapeCount(cells * cells) == 0 ? 0 : cells;
}

TextPuzzleReader::TextPuzzleReader(const TextPuzzleOptions& options) : options_(options) {
  options_.allowDecorations = false;  // the reader hands on the cells alone
}

std::string TextPuzzleReader::Cells(std::string_view text) const {
  std::string cells;
  cells.reserve(text.size());
  for (const char c : text)
    if (!Decoration(c)) cells += c;
  return cells;
}

void TextPuzzleReader::Feed(std::string_view line) {
  ++number_;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  if (Comment(line)) return;
  Line(line, line.find_first_not_of(" \t") == std::string_view::npos);
}

void TextPuzzleReader::End() {
  if (side_ == 16 && options_.boxWidth == 0) SettleSixteen();
  if (side_ != 0) CloseGrid("it has only " + std::to_string(FullRows()));
}

bool TextPuzzleReader::Next(TextEntry& entry) {
  if (ready_.empty()) return false;
  entry = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

void TextPuzzleReader::Line(std::string_view text, bool blank) {
  // Sixteen cells are a 4x4 puzzle or a row of a 16x16 grid: without a shape given, the rows are
  // held until the block of them tells.
  const bool sixteenOpen = side_ == 16 && options_.boxWidth == 0;
  if (blank) {
    if (sixteenOpen) SettleSixteen();
    if (side_ != 0) CloseGrid("it has only " + std::to_string(FullRows()));
    return;
  }
  std::string cells = Cells(text);
  const int count = static_cast<int>(cells.size());
  if (count == 0) {  // a line of decorations alone
    if (side_ != 0) rows_.push_back({std::string(), number_, true});
    return;
  }
  // Grid lines drawn between the cells; spaces alone tell nothing.
  const bool decorated = text.find_first_of("|-+*=") != std::string_view::npos;
  if (side_ != 0) {
    if (count == side_) {
      rows_.push_back({std::move(cells), number_, decorated});
      if (FullRows() == side_) {
        if (sixteenOpen)
          SettleSixteen();
        else
          CloseGrid({});
      }
      return;
    }
    if (sixteenOpen) SettleSixteen();
    if (side_ != 0) CloseGrid("line " + std::to_string(number_) + " has " + std::to_string(count));
  }
  const int n = options_.boxWidth * options_.boxHeight;
  const bool row = n > 0 ? count == n : GridSide(count) != 0;
  if (row) {
    side_ = count;
    rows_.push_back({std::move(cells), number_, decorated});
    return;
  }
  OneLine(std::move(cells), number_);
}

void TextPuzzleReader::OneLine(std::string cells, std::uint64_t line) {
  TextPuzzleOptions options = options_;
  // A side that more than one box shape makes is asked for later; its symbols are checked now.
  if (options.boxWidth == 0 && BoxShapeCount(static_cast<int>(cells.size())) > 1) {
    const BoxShape shape = BoxShapesFor(static_cast<int>(cells.size())).front();
    options.boxWidth = shape.width;
    options.boxHeight = shape.height;
  }
  TextPuzzleCells checked;
  std::string fault = ReadTextPuzzle(cells, options, checked);
  if (!fault.empty()) cells.clear();
  ready_.push_back({std::move(cells), std::move(fault), line});
}

void TextPuzzleReader::CloseGrid(const std::string& cause) {
  const std::uint64_t first = rows_.empty() ? number_ : rows_.front().line;
  if (cause.empty()) {
    std::string all;
    for (const Row& r : rows_) all += r.cells;
    OneLine(std::move(all), first);
  } else {
    ready_.push_back({std::string(), GridText(side_) + "; " + cause, first});
  }
  rows_.clear();
  side_ = 0;
}

void TextPuzzleReader::SettleSixteen() {
  // A 16x16 grid shows itself by a digit beyond 4 or by decorations; otherwise each line is a
  // 4x4 puzzle, as files of small puzzles hold them.
  const std::array<std::uint8_t, 256> digitOf = SymbolTable(options_.symbols);
  bool grid = false;
  for (const Row& r : rows_) {
    grid = grid || r.decorated || r.cells.empty();
    for (const char c : r.cells) grid = grid || digitOf[static_cast<unsigned char>(c)] > 4;
  }
  if (grid) {
    if (FullRows() == 16) CloseGrid({});
    return;  // a grid cut short stays open for its caller to close
  }
  std::vector<Row> rows = std::move(rows_);
  rows_.clear();
  side_ = 0;
  for (Row& r : rows) OneLine(std::move(r.cells), r.line);
}

int TextPuzzleReader::FullRows() const {
  int full = 0;
  for (const Row& r : rows_) full += !r.cells.empty();
  return full;
}

void ReadTextEntries(std::string_view text, const TextPuzzleOptions& options,
                     const std::function<void(TextEntry&)>& each) {
  TextPuzzleReader reader(options);
  TextEntry entry;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    reader.Feed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    while (reader.Next(entry)) each(entry);
  }
  reader.End();
  while (reader.Next(entry)) each(entry);
}

std::vector<TextEntry> ReadTextEntries(std::string_view text, const TextPuzzleOptions& options) {
  std::vector<TextEntry> entries;
  ReadTextEntries(text, options, [&](TextEntry& e) { entries.push_back(std::move(e)); });
  return entries;
}

}  // namespace numquill
