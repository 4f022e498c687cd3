// Starts as the program does and prints what Qt then formats, one line each, for the tests that start it
// under a system locale of their choosing:
//   application_probe FOLDER   FOLDER holds the one file whose date the file chooser's model shows
#include <QDate>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTextStream>
#include <cstdio>

#include "program/application.h"

int main(int argc, char** argv) {
  jidelna::JidelnaApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QTextStream out(stdout);
  out << "date " << QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat) << '\n';
  out << "number " << QLocale().toString(1234.5, 'f', 2) << '\n';
  // The C library and the programs the program starts keep the system's locale.
  char c[16];
  std::snprintf(c, sizeof c, "%.2f", 1234.5);
  out << "c-number " << c << '\n';
  out << "started-with " << qEnvironmentVariable("LC_ALL", "-") << ' ' << qEnvironmentVariable("LANGUAGE", "-")
      << '\n';

  // The file chooser lists a folder through this model.
  QFileSystemModel files;
  QEventLoop loaded;
  QObject::connect(&files, &QFileSystemModel::directoryLoaded, &loaded, &QEventLoop::quit);
  const QModelIndex root = files.setRootPath(folder);
  loaded.exec();
  out << "modified " << files.index(0, 3, root).data().toString() << '\n';

  // The printer's properties show the page's margins.
  QPrinter printer;
  printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  QPageSetupDialog properties(&printer);
  const auto* top = properties.findChild<QDoubleSpinBox*>("topMargin");
  out << "margin " << (top ? top->text() : QString()) << '\n';
  return 0;
}
