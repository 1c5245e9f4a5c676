// The four display settings that outlive a run, under organisation "Marrowfen", application
// "Numquill" (the registry on Windows, an INI file in the user's configuration folder elsewhere).
#pragma once

#include <QSettings>
#include <string>

#include "display/canvas.h"

namespace numquill {

struct DisplaySettings {
  TColor CursorColor = clRed;
  bool UseKeyboard = true;
  TColor EnteredHighlightColor = clWhite;
  TColor PossibilityHighlightColor = clWhite;
};

// The store the window reads at start and writes at close.
inline constexpr const char* SettingsOrganisation = "Marrowfen";
inline constexpr const char* SettingsApplication = "Numquill";
// The main window's size and place, beside the four display values.
inline constexpr const char* WindowGeometryKey = "WindowGeometry";
// The files of File › Open recent, newest first.
inline constexpr const char* RecentFilesKey = "RecentFiles";

// The file the store keeps its values in, found without reading it.
QString SettingsFilePath();

// Empty when the store's file is a regular file or does not exist yet; otherwise the warning to
// show, and the store must be neither read nor written (a pipe there would block for good).
std::string SettingsFileFault();

// Reads the values present, in order, into `settings`. A value that is not a 32-bit integer ends
// the reading: it and the values after it keep what `settings` held, and the message naming it
// is returned. An empty result means all went well.
std::string ReadSettings(QSettings& store, DisplaySettings& settings);

// Writes all four values; false when they could not be stored.
bool WriteSettings(QSettings& store, const DisplaySettings& settings);

}  // namespace numquill
