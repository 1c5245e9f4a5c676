// Outside text quoted in a message: file names, arguments, bytes of a puzzle.
#pragma once

#include <string>
#include <string_view>

namespace numquill {

// The text with every control byte and every byte outside ASCII written as \xHH, so a message
// never carries raw bytes to a terminal or a message box.
std::string Printable(std::string_view text);

}  // namespace numquill
