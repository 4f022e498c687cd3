#include "program/application.h"

#include <exception>

#include "platform/messages.h"
#include "platform/qt/translations.h"

namespace jidelna {

JidelnaApplication::JidelnaApplication(int& argc, char** argv) : QApplication(argc, argv) {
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
