// The program formats in Czech on a machine whose system locale is another: its start-up run as a program
// of its own under LANG=C.UTF-8, and what Qt formats there, its own dialogs included.
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace jidelna {
namespace {

namespace fs = std::filesystem;

TEST(ApplicationTest, QtFormatsInCzechUnderAnotherSystemLocale) {
  const fs::path folder = fs::temp_directory_path() / ("jidelna-locale-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "jidelna.ini";
  std::ofstream(file) << "[TFrok]\n";
  QFile written(QString::fromStdString(file.string()));
  ASSERT_TRUE(written.open(QIODevice::ReadWrite));
  ASSERT_TRUE(written.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(9, 5), Qt::UTC),
                                  QFileDevice::FileModificationTime));
  written.close();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LC_MEASUREMENT", "LC_MONETARY"})
    environment.remove(name);
  environment.insert("LANG", "C.UTF-8");
  environment.insert("LANGUAGE", "en_US:en");
  environment.insert("TZ", "UTC");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess probe;
  probe.setProcessEnvironment(environment);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(QString(JIDELNA_BINARY_DIR) + "/tests/application_probe",
              {QString::fromStdString(folder.string())});
  ASSERT_TRUE(probe.waitForFinished(-1));
  EXPECT_EQ(probe.exitCode(), 0);
  std::map<std::string, std::string> printed;
  for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    printed[line.section(' ', 0, 0).toStdString()] = line.section(' ', 1).toStdString();
  fs::remove_all(folder);

  EXPECT_EQ(printed["date"], "13.12.26");
  EXPECT_EQ(printed["number"], "1\u00A0" "234,50");
  EXPECT_EQ(printed["modified"], "13.12.26 9:05");  // the file chooser's "Datum změny"
  EXPECT_EQ(printed["margin"], "15,00mm");          // the printer's properties
  EXPECT_EQ(printed["c-number"], "1234.50");
  EXPECT_EQ(printed["started-with"], "- en_US:en");
}

}  // namespace
}  // namespace jidelna
