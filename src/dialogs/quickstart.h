// The quick-start guide: nine short texts, shown one box after another.
#pragma once

namespace numquill {

// Holds the help texts in reading order as plain constants that need no setup and share one
// definition wherever the header is included. Neighbouring literals join into one text and only a
// comma ends an entry, so losing a comma would merge two texts and leave the last pointer null.
// The bound is fixed at 9: a tenth text does not compile until it grows, and one text too few
// leaves a null at the end for whoever walks the array.
inline constexpr const char* QuickStartTexts[9] = {
    "This is a quick guide to operate the program (It is assumed you know the rules of Sudoku). "
    "Press OK to continue.",
    "The program will help you solve your Sudoku puzzles by keeping an eye on the possibities "
    "for each cell. It will also stop you from placing impossible values.",
    "To place a number, choose the number by pressing the corresponding key on the keyboard. "
    "Then click the cell you want to place the number in. (Note: If the keyboard is enabled, "
    "click the first cell before placing the number.)",
    "You may also use the arrow keys to move the cursor, and place numbers by pressing the "
    "corresponding key on the keyboard. (this can be turned off under Edit>Options.)",
    "To remove a number, press 0 and click the cell(s) you wish to clear. To clear everything, "
    "use New from the menu. (Use Reset to keep locked cells intact.)",
    "If you want to mark a number as impossible in a cell, hold SHIFT while entering the "
    "number.",
    "To lock a cell, right-click it. A locked cell is represented by bold text. You cannot lock "
    "an empty cell.",
    "If you get stuck, you can ask for a single cell to be filled out, if immediately possible. "
    "(F2)",
    "You can also have the puzzle solved (F3) using simple counting, check for the presence of a "
    "unique solution (F5) or have it solved by brute force (F4). Note that the latter will also "
    "solve puzzles with more than one solution.",
};

}  // namespace numquill
