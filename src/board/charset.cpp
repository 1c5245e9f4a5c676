/*
 * Checks a 25-symbol set and maps its characters to digits by position, counting from 1, with a-z
 * folded to upper case on both sides.
 */
#include "board/charset.h"

namespace numquill {

namespace {
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

bool IsValidCharSet(std::string_view s) {
  if (s.size() != 25) return false;
  bool seen[128] = {};
  for (char raw : s) {
    const char c = Upper(raw);
    const bool allowed = (c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z');
    // The range test runs first, so the index stays within 49..90, inside `seen`; 'a' after 'A'
    // counts as a repeat.
    if (!allowed || seen[static_cast<unsigned char>(c)]) return false;
    seen[static_cast<unsigned char>(c)] = true;
  }
  return true;
}

int SymbolIndex(std::string_view charSet, char c) {
  const char u = Upper(c);
  for (std::size_t i = 0; i < charSet.size(); ++i)
    if (Upper(charSet[i]) == u) return static_cast<int>(i) + 1;
  return 0;
}

std::array<std::uint8_t, 256> SymbolTable(std::string_view charSet) {
  std::array<std::uint8_t, 256> table{};
  // From the last symbol to the first, so the first of two that match wins, as in SymbolIndex.
  for (std::size_t i = charSet.size(); i-- > 0;) {
    const char u = Upper(charSet[i]);
    const auto digit = static_cast<std::uint8_t>(i + 1);
    table[static_cast<unsigned char>(u)] = digit;
    // Callers index by the raw byte, so both cases need an entry: 'A' at i = 9 gives 10 for 'A'
    // and 'a'.
    if (u >= 'A' && u <= 'Z') table[static_cast<unsigned char>(u - 'A' + 'a')] = digit;
  }
  return table;
}

}  // namespace numquill
