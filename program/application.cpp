#include "program/application.h"

#include <exception>

#include "platform/messages.h"
#include "platform/qt/translations.h"

namespace jidelna {

namespace {

// Qt's locale is set before the application object is made.
int& CzechFirst(int& argc) {
  UseCzechLocale();
  return argc;
}

}  // namespace

JidelnaApplication::JidelnaApplication(int& argc, char** argv) : QApplication(CzechFirst(argc), argv) {
  QApplication::setApplicationName("Jidelna");
  InstallQtTranslations(*this);
}

bool JidelnaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowError(error, "Jidelna");
  }
  return false;
}

}  // namespace jidelna
