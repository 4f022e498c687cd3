#pragma once
// The Internet window: the owner of the web exchange's components (script runner, query, timer of the
// unattended exchange) on the main window's connection, with its buttons for the upload, the download and
// the unattended exchange. The diner card makes a hidden instance only to run its script.
#include <QDialog>
#include <string>

#include "app/web/web_connection.h"
#include "app/web/web_query.h"
#include "app/web/web_script.h"
#include "platform/timer.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace jidelna {

class TFinternet : public QDialog {
  Q_OBJECT
 public:
  TFinternet(QWidget* owner, WebConnection& connection);

  WebConnection& ZConnection1;
  WebScript ZSQLProcessor1;
  WebQuery ZQuery2;
  Timer Timer1;  // the unattended exchange, every 600000 ms; off until "Automat"

  QLabel* Label1;  // "Odesílám data na internet...", hidden
  QProgressBar* suiProgressBar1;
  QProgressBar* suiProgressBar2;
  QPushButton* suiButton4;  // "Automat"
  QPushButton* suiButton2;  // "příjem"
  QPushButton* suiButton1;  // "odeslání"
  QPushButton* suiButton3;  // "Zpět"

  // The terminal program's folder, [Lusena] cesta, read when the window is shown.
  std::string cestaTerminalu;
  // The settings file and the SQL error log, in the working directory.
  std::string settingsFile = "jidelna.ini";
  std::string errorLogFile = "inter.err";

  void FormShow();
  void FormClose();
  // The script runner's error handler: logs the failed statement, closes the connection, tells the user and
  // closes the window (a hidden instance stays hidden).
  void ZSQLProcessor1Error(const WebScriptFailure& failure);
  // "odeslání": the web upload over the main window's data directory.
  void suiButton1Click();
  // "příjem": the download of the web's changes into the main window's data directory.
  void suiButton2Click();
  // "Automat": minimises the program and runs the unattended exchange at once and then on Timer1.
  void suiButton4Click();
  // A tick of the unattended exchange; it ends the exchange when the program is no longer minimised.
  void Timer1Timer();
  void suiButton3Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape, like the close box and "Zpět", cannot end the window while an upload or a download runs.
  void reject() override;
};

}  // namespace jidelna
