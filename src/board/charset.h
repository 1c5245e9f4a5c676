#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace numquill {

// 25 different symbols from 1-9 and A-Z, case ignored.
bool IsValidCharSet(std::string_view s);

// Position (1..25) of symbol `c` in the set, case ignored; 0 when absent.
int SymbolIndex(std::string_view charSet, char c);

// SymbolIndex of every byte at once, for reading many symbols.
std::array<std::uint8_t, 256> SymbolTable(std::string_view charSet);

}  // namespace numquill
