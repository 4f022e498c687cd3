// Program entry: the application, the single-instance guard, the three windows that live for the whole
// run, and the message loop.
#include <filesystem>
#include <memory>

#include "app/masterdata/tftridy.h"
#include "app/main_window/tform1.h"
#include "app/maintenance/version_check_ftp.h"
#include "app/settings/settings.h"
#include "billing/calculation/tfdisketa.h"
#include "platform/command_line.h"
#include "platform/freed_memory.h"
#include "platform/messages.h"
#include "platform/qt/single_instance.h"
#include "platform/report/report.h"
#include "program/application.h"
#include "program/billing_wiring.h"

int main(int argc, char** argv) {
  jidelna::KeepFreedMemoryForNextRun();
  jidelna::JidelnaApplication app(argc, argv);
  jidelna::CommandLine::Set(argc, argv);

  // One copy per installation folder, the working directory.
  jidelna::SingleInstance guard;
  switch (guard.Claim()) {
    case jidelna::SingleInstance::ClaimResult::First:
      break;
    case jidelna::SingleInstance::ClaimResult::Raised:
      return 0;
    case jidelna::SingleInstance::ClaimResult::Running:
      jidelna::ShowError(guard.RunningMessage(), "Jidelna");
      return 1;
    case jidelna::SingleInstance::ClaimResult::Unavailable:
      jidelna::ShowError(guard.UnavailableMessage(), "Jidelna");
      return 1;
  }

  jidelna::TForm1 form;
  jidelna::Form1 = &form;
  guard.SetWindow(&form);
  // The class and price list and then the calculation form live for the whole run, owned by the main window.
  jidelna::ClassList();
  new jidelna::TFdisketa(&form);
  jidelna::WireBillingWindows(form);
  // The school's name and address in the report templates, read from the settings at every print.
  jidelna::SetReportValueSource([] { return jidelna::settings::ReportValues(jidelna::OpenSettings()); });
  // The new-version check over FTP; the program's own file dates the version it compares.
  form.SetVersionChecker(std::make_unique<jidelna::FtpVersionChecker>(
      std::filesystem::path(QCoreApplication::applicationFilePath().toStdString())));

  form.show();
  int result = app.exec();
  jidelna::Form1 = nullptr;
  return result;
}
