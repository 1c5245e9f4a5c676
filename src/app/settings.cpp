#include "app/settings.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <limits>

#include "board/printable.h"

namespace numquill {

namespace {

// A 32-bit value as the store holds it: an integer, or text that is one (INI files hold text).
// Returns an empty string, or the fault in the store's words.
std::string ReadInteger(QSettings& store, const char* name, std::uint32_t& out) {
  const QVariant v = store.value(name);
  bool ok = false;
  qlonglong value = 0;
  if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
    value = v.toString().trimmed().toLongLong(&ok, 0);
  } else if (v.canConvert<qlonglong>() && v.typeId() != QMetaType::QStringList) {
    value = v.toLongLong(&ok);
  }
  if (!ok) return std::string("Invalid data type for '") + name + "'";
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::uint32_t>::max())
    return std::string("Failed to get data for '") + name + "'";
  out = static_cast<std::uint32_t>(value);
  return {};
}

// The four values in the order they are read, each a colour or a flag.
struct Entry {
  const char* name;
  TColor DisplaySettings::*color;
  bool DisplaySettings::*flag;
};
constexpr Entry Entries[] = {
    {"CursorColor", &DisplaySettings::CursorColor, nullptr},
    {"UseKeyboard", nullptr, &DisplaySettings::UseKeyboard},
    {"EnteredHighlightColor", &DisplaySettings::EnteredHighlightColor, nullptr},
    {"PossibilityHighlightColor", &DisplaySettings::PossibilityHighlightColor, nullptr}};

}  // namespace

QString SettingsFilePath() {
  // A store of a name of its own tells the folder: its file is that folder's "<name>.conf".
  const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                        QStringLiteral(".numquill-settings-folder"));
  return QFileInfo(probe.fileName()).absolutePath() + '/' + SettingsOrganisation + '/' +
         SettingsApplication + ".conf";
}

std::string SettingsFileFault() {
  const QByteArray path = QFile::encodeName(SettingsFilePath());
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return {};  // not there yet, or unreachable: Qt says
  if (S_ISREG(info.st_mode)) return {};
  return "The settings file \"" + Printable(path.toStdString()) +
         "\" is not a regular file; the default settings are used and none are saved.";
}

std::string ReadSettings(QSettings& store, DisplaySettings& settings) {
  for (const Entry& e : Entries) {
    if (!store.contains(e.name)) continue;
    std::uint32_t value = 0;
    if (std::string fault = ReadInteger(store, e.name, value); !fault.empty()) return fault;
    if (e.color) settings.*e.color = value;
    if (e.flag) settings.*e.flag = value != 0;
  }
  return {};
}

bool WriteSettings(QSettings& store, const DisplaySettings& settings) {
  for (const Entry& e : Entries) {
    if (e.color) store.setValue(e.name, settings.*e.color);
    if (e.flag) store.setValue(e.name, settings.*e.flag ? 1 : 0);
  }
  store.sync();
  return store.status() == QSettings::NoError;
}

}  // namespace numquill
