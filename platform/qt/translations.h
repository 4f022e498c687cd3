#pragma once
// Qt's own dialogs (file choosers, the print preview and its PDF export, the standard buttons) in Czech,
// from Qt's Czech translations as the system installs them (Debian: qt6-translations-l10n). Without them
// those dialogs stay in English; the program's own texts are Czech either way.
class QCoreApplication;
class QTranslator;

namespace jidelna {

// Loads and installs the translations, owned by the application, with the few texts of Qt 6's dialogs
// that Qt's Czech catalogue lacks (owned by the returned translator and removed with it); nullptr when the
// system has none.
QTranslator* InstallQtTranslations(QCoreApplication& application);

}  // namespace jidelna
