// Program entry: the application, the single-instance guard, the three windows that live for the whole
// run, and the message loop.
#include <QApplication>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/masterdata/tftridy.h"
#include "app/tform1.h"
#include "app/version_check_ftp.h"
#include "billing/billing_wiring.h"
#include "billing/tfdisketa.h"
#include "platform/command_line.h"
#include "platform/messages.h"
#include "platform/qt/single_instance.h"
#include "platform/qt/translations.h"

namespace {

// The application's default error handler: an error that ends an event handler is shown to the user,
// and the program goes on.
class JidelnaApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      jidelna::ShowError(error.what(), "Jidelna");
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  JidelnaApplication app(argc, argv);
  QApplication::setApplicationName("Jidelna");
  jidelna::InstallQtTranslations(app);
  jidelna::CommandLine::Set(argc, argv);

  jidelna::SingleInstance guard;
  if (!guard.Claim()) return 0;

  jidelna::TForm1 form;
  jidelna::Form1 = &form;
  guard.SetWindow(&form);
  // The class and price list and then the calculation form live for the whole run, owned by the main window.
  jidelna::ClassList();
  new jidelna::TFdisketa(&form);
  // The billing windows are wired here, since billing builds on the application's library.
  jidelna::WireBillingWindows(form);
  // The new-version check over FTP; the program's own file dates the version it compares.
  form.SetVersionChecker(std::make_unique<jidelna::FtpVersionChecker>(
      std::filesystem::path(QCoreApplication::applicationFilePath().toStdString())));

  form.show();
  int result = app.exec();
  jidelna::Form1 = nullptr;
  return result;
}
