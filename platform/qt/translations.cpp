#include "platform/qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>
#include <optional>

namespace jidelna {

namespace {

// Texts of Qt 6's dialogs that Qt's Czech catalogue lacks: it was made for older Qt, and Qt 6 moved the file
// kinds of the file chooser to the context QAbstractFileIconProvider and added the print dialog's page
// list, its two-sided printing and the printer properties' advanced tab. Asked first, this translator answers only these and leaves everything else to the catalogue.
class CzechSupplement : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    struct Entry {
      const char* context;
      const char* source;
      const char* czech;
    };
    static const Entry kEntries[] = {
        {"QAbstractFileIconProvider", "Folder", "Složka"},
        {"QAbstractFileIconProvider", "File Folder", "Složka souborů"},
        {"QAbstractFileIconProvider", "Drive", "Disk"},
        {"QAbstractFileIconProvider", "File", "Soubor"},
        {"QAbstractFileIconProvider", "Shortcut", "Zástupce"},
        {"QAbstractFileIconProvider", "Unknown", "Neznámý"},
        {"QPrintSettingsOutput", "Pages", "Strany"},
        {"QPrintSettingsOutput",
         "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
         "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
         "Zadejte strany nebo rozsahy stran oddělené čárkami; rozsah jsou dvě čísla spojená pomlčkou. "
         "Např. 3,5-7,9 vytiskne strany 3, 5, 6, 7 a 9."},
        {"QPrintSettingsOutput", "Double Sided Printing", "Oboustranný tisk"},
        {"QPrintSettingsOutput", "Off", "Vypnuto"},
        {"QPrintSettingsOutput", "Long side binding", "Vazba podél delší strany"},
        {"QPrintSettingsOutput", "Short side binding", "Vazba podél kratší strany"},
        {"QPrintPropertiesWidget", "Advanced", "Pokročilé"},
    };
    if (!context || !sourceText) return QString();
    for (const Entry& entry : kEntries)
      if (std::strcmp(entry.context, context) == 0 && std::strcmp(entry.source, sourceText) == 0)
        return QString::fromUtf8(entry.czech);
    return QString();
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

void UseCzechLocale() {
  // Qt reads the system's locale from the environment once, at its first use: it reads it now from a Czech
  // one, which is then put back.
  struct Saved {
    const char* name;
    std::optional<QByteArray> value;
  };
  Saved saved[] = {{"LC_ALL", {}}, {"LANGUAGE", {}}};
  for (Saved& variable : saved)
    if (qEnvironmentVariableIsSet(variable.name)) variable.value = qgetenv(variable.name);
  qputenv("LC_ALL", "cs_CZ.UTF-8");
  qunsetenv("LANGUAGE");  // it would name the language before LC_ALL
  QLocale::system();
  for (const Saved& variable : saved) {
    if (variable.value) qputenv(variable.name, *variable.value);
    else qunsetenv(variable.name);
  }
  QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
}

QTranslator* InstallQtTranslations(QCoreApplication& application) {
  // The program speaks Czech whatever the system's language is.
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  // Installed last, so asked first.
  QCoreApplication::installTranslator(new CzechSupplement(translator));
  return translator;
}

}  // namespace jidelna
