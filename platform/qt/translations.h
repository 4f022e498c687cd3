#pragma once
// Qt's own dialogs (file choosers, the print preview and its PDF export, the standard buttons) in Czech,
// from Qt's Czech translations as the system installs them (Debian: qt6-translations-l10n). Without them
// those dialogs stay in English; the program's own texts are Czech either way.
class QCoreApplication;
class QTranslator;

namespace jidelna {

// Qt formats numbers and dates in Czech whatever the system's locale is: its default locale (the program's
// own texts, spin boxes, the print dialogs) and its view of the system's locale (the dates and sizes of
// the file chooser). Call before the application object is made. The C library's locale and the
// environment that started programs inherit stay the system's.
void UseCzechLocale();

// Loads and installs the translations, owned by the application, with the few texts of Qt 6's dialogs
// that Qt's Czech catalogue lacks (owned by the returned translator and removed with it); nullptr when the
// system has none.
QTranslator* InstallQtTranslations(QCoreApplication& application);

}  // namespace jidelna
