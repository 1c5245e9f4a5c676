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

}  // namespace numquill
