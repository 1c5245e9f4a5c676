// The board as a picture: PNG, SVG or PDF by the file's extension, painted by the board painter
// at the target's resolution.
#pragma once

#include <QImage>
#include <string>

#include "app/dialogs.h"
#include "board/board.h"

namespace numquill {

// The picture for paper: cells large enough for an A4 page at 300 dots per inch.
QImage PaperImage(const Board& board, bool candidates);

// Writes the picture (replacing a file only once the new one is complete); returns an empty
// string, or what went wrong.
std::string ExportBoard(const Board& board, const std::string& path, bool candidates);

// File › Export picture...: the name (offering `fileName`, the last one chosen), whether the
// candidates show, then the picture or the error box.
void ExportPictureCommand(const Board& board, Dialogs& dialogs, std::string& fileName);
// File › Print...: whether the candidates show, then the print dialog.
void PrintCommand(const Board& board, Dialogs& dialogs);

}  // namespace numquill
