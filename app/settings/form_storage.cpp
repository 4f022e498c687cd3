/*
 * Saves a window's placement and chosen control properties in an INI section and restores them.
 * TFormStorage filters the window's events: a non-spontaneous Show of an active storage reads the
 * section and applies it only if its stored version is at least version_. A later Hide writes the
 * section back once, because Save clears restored_. Values travel as text through StoredText and
 * ValueFromStoredText, and placement uses the fields of a Windows window placement. Entries name a
 * child object and a property as "component.property" and are stored under "component_property".
 */
#include "app/settings/form_storage.h"

#include <QColor>
#include <QEvent>
#include <QMetaProperty>
#include <QScreen>
#include <QWidget>
#include <cstdio>

#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "dbf/paths.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"

namespace jidelna {

namespace {

// Show commands of a Windows window placement.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
// Written to Flags when the window is minimised while it also holds the maximised state.
constexpr int kRestoreToMaximized = 2;  // placement flag

bool IsIntegerType(int id) {
  switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return true;
    default:
      return false;
  }
}

// The property of `object` named by a stored property, or an invalid one.
QMetaProperty FindProperty(const QObject& object, std::string_view storedProperty) {
  const QMetaObject* meta = object.metaObject();
  // Tries the converted name first, e.g. "ItemIndex" gives "currentIndex" and "Checked" gives
  // "checked", and then the name as stored.
  int index = meta->indexOfProperty(QtPropertyName(storedProperty).constData());
  if (index < 0) index = meta->indexOfProperty(std::string(storedProperty).c_str());
  return index < 0 ? QMetaProperty() : meta->property(index);
}

bool SplitStoredProp(const std::string& entry, std::string& component, std::string& property) {
  size_t dot = entry.find('.');
  // Rejects an entry with no dot or with an empty part, such as "Edit." or ".Text"; only the first
  // dot splits, so "a.b.c" gives component "a" and property "b.c".
  if (dot == std::string::npos || dot == 0 || dot + 1 == entry.size()) return false;
  component = entry.substr(0, dot);
  property = entry.substr(dot + 1);
  return true;
}

}  // namespace

QByteArray QtPropertyName(std::string_view storedProperty) {
  if (storedProperty == "ItemIndex") return "currentIndex";
  QByteArray name(storedProperty.data(), static_cast<qsizetype>(storedProperty.size()));
  if (!name.isEmpty() && name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

std::string TrimStoredText(std::string_view text) {
  // Every byte at or below a space counts as white space, control characters included.
  auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::optional<std::string> StoredText(const QVariant& value) {
  const int id = value.metaType().id();
  if (id == QMetaType::QString) return TrimStoredText(FromQString(value.toString()));
  if (id == QMetaType::Bool) return std::string(value.toBool() ? "True" : "False");
  if (IsIntegerType(id)) return std::to_string(value.toLongLong());
  if (id == QMetaType::QColor) {
    QColor colour = value.value<QColor>().toRgb();
    // Red goes in the low byte: red 255, green 128, blue 0 gives 255 | 32768 = 33023.
    return std::to_string(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
  }
  // Other types give no text, so WriteProperties skips them.
  return std::nullopt;
}

std::optional<QVariant> ValueFromStoredText(std::string_view text, QMetaType type) {
  const std::string trimmed = TrimStoredText(text);
  const int id = type.id();
  if (id == QMetaType::QString) return QVariant(ToQString(trimmed));
  if (id == QMetaType::Bool) {
    if (SameTextAscii(trimmed, "True")) return QVariant(true);
    if (SameTextAscii(trimmed, "False")) return QVariant(false);
    return std::nullopt;
  }
  int32_t number;
  if (IsIntegerType(id)) {
    if (!ParseIniInteger(trimmed, number)) return std::nullopt;
    // The number is read as 32-bit and then converted to the property's own integer type; if that
    // conversion fails, nothing is returned.
    QVariant value(static_cast<qlonglong>(number));
    if (!value.convert(type)) return std::nullopt;
    return value;
  }
  if (id == QMetaType::QColor) {
    // A negative number is a Windows system colour, which has no fixed value here.
    if (!ParseIniInteger(trimmed, number) || number < 0) return std::nullopt;
    // Unpacks the way StoredText packs, so 33023 gives red 255, green 128, blue 0.
    return QVariant(QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF));
  }
  return std::nullopt;
}

std::string FormatFourIntegers(int a, int b, int c, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", a, b, c, d);
  return buf;
}

bool ParseFourIntegers(std::string_view text, int (&values)[4]) {
  int parsed[4];
  for (int i = 0; i < 4; ++i) {
    // The first three numbers end at a comma and the last takes the rest; `values` changes only
    // when all four parse.
    size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return false;
    int32_t number;
    if (!ParseIniInteger(text.substr(0, comma), number)) return false;
    parsed[i] = number;
    text.remove_prefix(i < 3 ? comma + 1 : comma);
  }
  std::copy(parsed, parsed + 4, values);
  return true;
}

// As the window's child, the storage is deleted with it, and it sees the window's events from
// construction on.
TFormStorage::TFormStorage(QWidget* window) : QObject(window), window_(window) {
  window_->installEventFilter(this);
}

std::string TFormStorage::IniSection() const {
  if (!iniSection_.empty()) return iniSection_;
  std::string name = window_->metaObject()->className();
  size_t colons = name.rfind("::");
  // Without an explicit section, the class name minus its namespace is used, so
  // "jidelna::TSearchForm2" gives "TSearchForm2".
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string TFormStorage::FileName() const { return iniFileName_.empty() ? SettingsFilePath() : iniFileName_; }

bool TFormStorage::eventFilter(QObject* watched, QEvent* event) {
  // Spontaneous events come from the window system, so only the application's own show and hide
  // restore and save.
  if (watched == window_ && !event->spontaneous()) {
    if (event->type() == QEvent::Show && active_) {
      RestoreFormPlacement();
    } else if (event->type() == QEvent::Hide && restored_) {
      // A hide that comes from the widget's own destructor finds its class already gone.
      const bool destroying = window_->metaObject() != windowClass_;
      try {
        Save(destroying);
      } catch (const Exception& e) {
        ShowError(e);
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

void TFormStorage::RestoreFormPlacement() {
  windowClass_ = window_->metaObject();
  section_ = IniSection();
  IniFile ini(FileName());
  // A missing version reads as 0, and an older section is ignored; restored_ still becomes true,
  // so the next hide writes the section with the current version.
  if (ini.ReadInteger(section_, settings::kFormVersionKey, 0) >= version_) {
    RestorePlacement(ini, section_);
    RestoreProperties(ini, section_);
  }
  restored_ = true;
}

void TFormStorage::RestorePlacement(const IniFile& ini, const std::string& section) {
  if (options_ & fpPosition) {
    int normal[4];
    const bool hasNormal = ParseFourIntegers(ini.ReadString(section, "NormPos", ""), normal);
    const int ppi = ini.ReadInteger(section, "PixelsPerInch", 0);
    const QScreen* screen = window_->screen();
    // The stored density must equal the current screen's logical DPI rounded, e.g. 96 against 96.
    const bool sameScreen = screen && ppi == qRound(screen->logicalDotsPerInch());
    // Qt has no minimised or maximised position of its own, so of MinMaxPos and NormPos only NormPos moves
    // the window; a position taken on a screen of another density would put it in the wrong place.
    if (hasNormal && sameScreen) {
      // NormPos keeps right and bottom exclusive, so one is taken off for QRect: "10,20,110,220"
      // gives a 100 by 200 rectangle at (10,20).
      QRect rect(QPoint(normal[0], normal[1]), QPoint(normal[2] - 1, normal[3] - 1));
      // A window that cannot be resized keeps its size and only moves.
      if (window_->minimumSize() == window_->maximumSize()) rect.setSize(window_->size());
      // An empty or inverted rectangle leaves the geometry as it is.
      if (rect.width() > 0 && rect.height() > 0) window_->setGeometry(rect);
    }
  }
  if (options_ & fpState) {
    // Show commands: 2, 6, 7 are minimised variants, 3 maximised, 1, 5, 9 normal.
    switch (ini.ReadInteger(section, "ShowCmd", kShowNormal)) {
      case 2: case 6: case 7:
        window_->setWindowState(Qt::WindowMinimized);
        break;
      case 3:
        window_->setWindowState(Qt::WindowMaximized);
        break;
      case 1: case 5: case 9:
        window_->setWindowState(Qt::WindowNoState);
        break;
      default:
        break;
    }
  }
}

// An entry is applied only when its child exists, its key is in the section, its property is
// writable and the text converts to the property's type; any failed step skips just that entry.
void TFormStorage::RestoreProperties(const IniFile& ini, const std::string& section) {
  std::string component, property;
  for (const std::string& entry : storedProps_) {
    if (!SplitStoredProp(entry, component, property)) continue;
    QObject* control = window_->findChild<QObject*>(QString::fromStdString(component));
    if (!control) continue;
    const std::string key = component + "_" + property;
    if (!ini.ValueExists(section, key)) continue;
    QMetaProperty meta = FindProperty(*control, property);
    if (!meta.isValid() || !meta.isWritable()) continue;
    if (std::optional<QVariant> value = ValueFromStoredText(ini.ReadString(section, key, ""), meta.metaType())) {
      meta.write(control, *value);
    }
  }
}

void TFormStorage::WritePlacement(IniFile& ini, const std::string& section, bool destroying) const {
  const Qt::WindowStates state = window_->windowState();
  int showCmd = kShowNormal;
  if (state & Qt::WindowMinimized) showCmd = kShowMinimized;
  else if (state & Qt::WindowMaximized) showCmd = kShowMaximized;
  // A window both minimised and maximised is written with show command 2 and Flags 2, so restoring
  // it goes back to maximised.
  const bool backToMaximized = (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized);
  QRect normal = window_->normalGeometry();
  // When no valid normal geometry is reported, the current geometry is written instead.
  if (!normal.isValid()) normal = window_->geometry();
  const QScreen* screen = window_->screen();

  ini.WriteInteger(section, "Flags", backToMaximized ? kRestoreToMaximized : 0);
  ini.WriteInteger(section, "ShowCmd", showCmd);
  // Without a screen, 96 is written; a later restore then accepts the position only on a screen of
  // that density.
  ini.WriteInteger(section, "PixelsPerInch", screen ? qRound(screen->logicalDotsPerInch()) : 96);
  // Always written as four -1 values, since restore never reads it.
  ini.WriteString(section, "MinMaxPos", FormatFourIntegers(-1, -1, -1, -1));
  // Right and bottom are written exclusive, as left plus width, matching the one that restore
  // takes off.
  ini.WriteString(section, "NormPos", FormatFourIntegers(normal.left(), normal.top(), normal.left() + normal.width(),
                                                         normal.top() + normal.height()));
  ini.WriteString(section, "Visible", destroying ? "1" : "0");
}

void TFormStorage::WriteProperties(IniFile& ini, const std::string& section) const {
  std::string component, property;
  for (const std::string& entry : storedProps_) {
    if (!SplitStoredProp(entry, component, property)) continue;
    QObject* control = window_->findChild<QObject*>(QString::fromStdString(component));
    if (!control) continue;
    QMetaProperty meta = FindProperty(*control, property);
    if (!meta.isValid()) continue;
    if (std::optional<std::string> text = StoredText(meta.read(control))) {
      ini.WriteString(section, component + "_" + property, *text);
    }
  }
}

// Runs only after a restore and clears restored_, so a second hide writes nothing until the next
// show. The version is written first so that the next restore accepts the section; properties are
// written whatever the options, and the file is written once by UpdateFile.
void TFormStorage::Save(bool destroying) {
  if (!restored_) return;
  restored_ = false;
  IniFile ini(FileName());
  ini.WriteInteger(section_, settings::kFormVersionKey, version_);
  if (options_ & (fpState | fpPosition)) WritePlacement(ini, section_, destroying);
  WriteProperties(ini, section_);
  ini.UpdateFile();
}

}  // namespace jidelna
