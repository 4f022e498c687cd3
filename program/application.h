#pragma once
// The program's application object: Czech numbers and dates and Qt's own dialogs in Czech whatever the
// system's locale, and the application's default error handler (an error that ends an event handler is
// shown to the user, and the program goes on).
//
//   JidelnaApplication app(argc, argv);   // first thing in main
#include <QApplication>

namespace jidelna {

class JidelnaApplication : public QApplication {
 public:
  JidelnaApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace jidelna
