#include "app/settings.h"

#include <limits>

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

}  // namespace

std::string ReadSettings(QSettings& store, DisplaySettings& settings) {
  struct Entry {
    const char* name;
    TColor* color;
    bool* flag;
  };
  const Entry entries[] = {
      {"CursorColor", &settings.CursorColor, nullptr},
      {"UseKeyboard", nullptr, &settings.UseKeyboard},
      {"EnteredHighlightColor", &settings.EnteredHighlightColor, nullptr},
      {"PossibilityHighlightColor", &settings.PossibilityHighlightColor, nullptr}};
  for (const Entry& e : entries) {
    if (!store.contains(e.name)) continue;
    std::uint32_t value = 0;
    if (std::string fault = ReadInteger(store, e.name, value); !fault.empty()) return fault;
    if (e.color) *e.color = value;
    if (e.flag) *e.flag = value != 0;
  }
  return {};
}

bool WriteSettings(QSettings& store, const DisplaySettings& settings) {
  store.setValue("CursorColor", settings.CursorColor);
  store.setValue("UseKeyboard", settings.UseKeyboard ? 1 : 0);
  store.setValue("EnteredHighlightColor", settings.EnteredHighlightColor);
  store.setValue("PossibilityHighlightColor", settings.PossibilityHighlightColor);
  store.sync();
  return store.status() == QSettings::NoError;
}

}  // namespace numquill
