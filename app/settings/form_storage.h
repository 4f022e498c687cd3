#pragma once
// TFormStorage keeps chosen control values and the placement of a window in the settings file, one section
// per window class, keys "<component>_<property>" (suiEdit9_Text). It restores when the window is shown,
// before the window's own show handling, and saves when the window is hidden by closing (accept, reject,
// close) or by being destroyed while shown; a save only follows a restore.
//
// A window creates it in its constructor:
//   auto* storage = new TFormStorage(this);
//   storage->SetOptions(0);
//   storage->SetStoredProps({"suiEdit1.Text", "suiCheckBox1.Checked"});
// The window class must carry Q_OBJECT: its class name is the section.
//
// A stored property "X.Prop" is the Qt property of the child whose objectName is X: "ItemIndex" is
// "currentIndex", any other name is the same name with a lower-case first letter ("Text" -> "text",
// "Checked" -> "checked", "Value" -> "value", "InitialDir" -> "initialDir"). The property's type decides
// the format: text trimmed, Booleans "True"/"False", integers and colours in decimal (a colour as the
// number Windows gives it, 0x00BBGGRR). Values that cannot be converted leave the control as it is.
#include <QObject>
#include <QVariant>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace jidelna {

class IniFile;

// --- Conversions, free of widgets ---------------------------------------------------------------
// The Qt property behind a stored property name.
QByteArray QtPropertyName(std::string_view storedProperty);
// cp1250 text without the control characters and blanks at both ends.
std::string TrimStoredText(std::string_view text);
// What a property value is stored as; nullopt for a type that is not stored.
std::optional<std::string> StoredText(const QVariant& value);
// The property value for stored text; nullopt when the text cannot be converted to `type`.
std::optional<QVariant> ValueFromStoredText(std::string_view text, QMetaType type);
// "%d,%d,%d,%d" of the placement keys.
std::string FormatFourIntegers(int a, int b, int c, int d);
bool ParseFourIntegers(std::string_view text, int (&values)[4]);

class TFormStorage : public QObject {
  Q_OBJECT

 public:
  enum Option { fpState = 1, fpPosition = 2, fpActiveControl = 4 };

  // Owned by and watching `window`; starts with fpState and fpPosition, active, version 0.
  explicit TFormStorage(QWidget* window);

  int Options() const { return options_; }
  void SetOptions(int options) { options_ = options; }
  // Entries "<component>.<property>".
  void SetStoredProps(std::vector<std::string> props) { storedProps_ = std::move(props); }
  const std::vector<std::string>& StoredProps() const { return storedProps_; }
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  int Version() const { return version_; }
  void SetVersion(int version) { version_ = version; }
  // Empty (the default): the program's settings file.
  void SetIniFileName(std::string fileName) { iniFileName_ = std::move(fileName); }
  // Empty (the default): the window's class name without namespace.
  void SetIniSection(std::string section) { iniSection_ = std::move(section); }
  std::string IniSection() const;

  // What the show and close handling call; public for windows that need it at another moment.
  void RestoreFormPlacement();
  // Throws EIniFileError when the file cannot be written.
  void SaveFormPlacement() { Save(false); }
  bool Restored() const { return restored_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string FileName() const;
  void RestorePlacement(const IniFile& ini, const std::string& section);
  void WritePlacement(IniFile& ini, const std::string& section, bool destroying) const;
  void RestoreProperties(const IniFile& ini, const std::string& section);
  void WriteProperties(IniFile& ini, const std::string& section) const;
  void Save(bool destroying);

  QWidget* window_;
  const QMetaObject* windowClass_ = nullptr;  // seen at restore; differs once destruction has begun
  std::string section_;                       // the section of the last restore
  std::vector<std::string> storedProps_;
  std::string iniFileName_;
  std::string iniSection_;
  int options_ = fpState | fpPosition;
  int version_ = 0;
  bool active_ = true;
  bool restored_ = false;
};

}  // namespace jidelna
