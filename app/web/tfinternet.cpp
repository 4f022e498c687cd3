#include "app/web/tfinternet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "app/terminal/terminal_marker.h"
#include "app/web/web_download.h"
#include "app/web/web_error_log.h"
#include "app/web/web_school_key.h"
#include "app/web/web_upload.h"
#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "app/main_window/tform1.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/pause.h"
#include "platform/qt/bar_progress.h"
#include "platform/qt/fit.h"

namespace jidelna {

namespace {

constexpr int kUnattendedIntervalMs = 600000;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* captionUtf8) {
  auto* button = new QPushButton(QString::fromUtf8(captionUtf8), parent);
  button->setObjectName(name);
  return button;
}

// The program's title again: an empty display name, since Qt appends any other one (even "Jidelna") to
// every window title.
void EndUnattendedTitle() { QApplication::setApplicationDisplayName(QString()); }

// The program counts as minimised while every window it shows is.
bool ApplicationMinimized() {
  bool any = false;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    if (!window->isMinimized()) return false;
    any = true;
  }
  return any;
}

// While a download or a tick processes messages, no upload, download or tick may start on the same query
// and script runner; the buttons get back the state they had.
class ExchangeButtonsBlocked {
 public:
  explicit ExchangeButtonsBlocked(std::initializer_list<QPushButton*> buttons) {
    for (QPushButton* b : buttons) {
      saved_.emplace_back(b, b->isEnabled());
      b->setEnabled(false);
    }
  }
  ~ExchangeButtonsBlocked() {
    for (auto& [b, enabled] : saved_) b->setEnabled(enabled);
  }

 private:
  std::vector<std::pair<QPushButton*, bool>> saved_;
};

}  // namespace

TFinternet::TFinternet(QWidget* owner, WebConnection& connection)
    : QDialog(owner), ZConnection1(connection), ZSQLProcessor1(connection), ZQuery2(connection) {
  setObjectName("TFinternet");
  setWindowTitle("Internet");

  ZSQLProcessor1.SetOnError([this](const WebScriptFailure& failure) { ZSQLProcessor1Error(failure); });
  Timer1.SetInterval(kUnattendedIntervalMs);

  Label1 = new QLabel(QString::fromUtf8("Odesílám data na internet..."), this);
  Label1->setObjectName("Label1");
  Label1->setVisible(false);
  suiProgressBar1 = CreateHiddenProgressBar(this, "suiProgressBar1");
  suiProgressBar2 = CreateHiddenProgressBar(this, "suiProgressBar2");
  suiButton4 = MakeButton(this, "suiButton4", "Automat");
  suiButton2 = MakeButton(this, "suiButton2", "příjem");
  suiButton1 = MakeButton(this, "suiButton1", "odeslání");
  suiButton3 = MakeButton(this, "suiButton3", "Zpět");
  connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
  connect(suiButton3, &QPushButton::clicked, this, [this] { suiButton3Click(); });
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
  connect(suiButton4, &QPushButton::clicked, this, [this] { suiButton4Click(); });
  Timer1.SetOnTimeout([this] { Timer1Timer(); });

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {suiButton4, suiButton2, suiButton1, suiButton3}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(Label1);
  layout->addWidget(suiProgressBar1);
  layout->addWidget(suiProgressBar2);
}

void TFinternet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFinternet::closeEvent(QCloseEvent* event) {
  // The run cannot be stopped: the window stays while "Zpět" is disabled.
  if (!suiButton3->isEnabled()) {
    event->ignore();
    return;
  }
  FormClose();
  QDialog::closeEvent(event);
}

void TFinternet::FormShow() {
  FitWindow(*this, QSize(460, 110));
  IniFile ini(settingsFile);
  cestaTerminalu = ini.ReadString("Lusena", "cesta", "");
}

void TFinternet::FormClose() {
  // Closing the window ends the unattended exchange, which shows its state in the application's title.
  Timer1.Stop();
  EndUnattendedTitle();
}

void TFinternet::ZSQLProcessor1Error(const WebScriptFailure& failure) {
  HandleWebScriptError(ZConnection1, errorLogFile, Now(), failure);
  // The failed run ends here, so the window closes even while its buttons are blocked.
  if (isVisible()) {
    FormClose();
    done(QDialog::Rejected);
  }
}

void TFinternet::reject() {
  if (suiButton3->isEnabled()) QDialog::reject();
}

void TFinternet::suiButton1Click() {
  if (!suiButton1->isEnabled()) return;
  // While the run processes messages, no second upload and no download may start on the same query and
  // script runner.
  // "Zpět" cannot stop the upload either, so it is shown disabled until the upload ends.
  QPushButton* exchanges[] = {suiButton1, suiButton2, suiButton4, suiButton3};
  bool enabled[std::size(exchanges)];
  for (size_t i = 0; i < std::size(exchanges); ++i) {
    enabled[i] = exchanges[i]->isEnabled();
    exchanges[i]->setEnabled(false);
  }
  IniFile ini(settingsFile);
  const WebUploadSettings upload{ReadSchoolKeyText(ini), settings::MealCount(ini), Form1->jidlaVikend,
                                 Form1->skolniRokOd};
  // The traces go beside the error log: both belong in the working directory.
  const WebUploadPlaces places{LocalPath(kTerminalMarkerFile), std::filesystem::path(errorLogFile).parent_path()};
  BarProgress diners(*suiProgressBar1);
  BarProgress days(*suiProgressBar2);
  WebUpload run(Form1->DsDatabase1(), ZConnection1, ZSQLProcessor1, ZQuery2,
                {diners, days, [this](bool shown) {
                   Label1->setVisible(shown);
                   ProcessMessages();
                 }});
  try {
    run.Run(upload, places);
  } catch (const WebScriptError&) {
    // ZSQLProcessor1Error has logged it, told the user and closed the window.
  } catch (const WebSqlError& error) {
    ShowError(error.UserText(), kWebMessageCaption);
  } catch (const std::exception& error) {
    ShowError(error, kWebMessageCaption);
  }
  suiProgressBar1->setVisible(false);
  suiProgressBar2->setVisible(false);
  Label1->setVisible(false);
  for (size_t i = 0; i < std::size(exchanges); ++i) exchanges[i]->setEnabled(enabled[i]);
}

void TFinternet::suiButton2Click() {
  if (!suiButton2->isEnabled()) return;
  const ExchangeButtonsBlocked blocked{suiButton1, suiButton2, suiButton4, suiButton3};
  const WebDownloadSettings download{ReadSchoolKeyText(IniFile(settingsFile)), Form1->skolniRokOd, cestaTerminalu};
  const WebDownloadPlaces places{LocalPath(kTerminalMarkerFile), std::filesystem::path(errorLogFile).parent_path()};
  BarProgress rows(*suiProgressBar1);
  WebDownload run(Form1->DsDatabase1(), ZConnection1, ZSQLProcessor1, ZQuery2, rows);
  try {
    run.Manual(download, places);
  } catch (const WebScriptError&) {
    // ZSQLProcessor1Error has logged it, told the user and closed the window.
  } catch (const WebSqlError& error) {
    ShowError(error.UserText(), kWebMessageCaption);
  } catch (const std::exception& error) {
    ShowError(error, kWebMessageCaption);
  }
  suiProgressBar1->setVisible(false);
}

void TFinternet::suiButton4Click() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->showMinimized();
  // Qt appends the display name to every window title: minimised, the windows say the program runs
  // unattended.
  QApplication::setApplicationDisplayName("Automat");
  Pause(2000);
  Timer1Timer();
}

void TFinternet::Timer1Timer() {
  // Ticks never overlap: the timer is on again only after a tick has finished.
  Timer1.Stop();
  if (!ApplicationMinimized()) {
    EndUnattendedTitle();
    return;
  }
  const ExchangeButtonsBlocked blocked{suiButton1, suiButton2, suiButton4};
  const WebDownloadSettings download{ReadSchoolKeyText(IniFile(settingsFile)), Form1->skolniRokOd, cestaTerminalu};
  const WebDownloadPlaces places{LocalPath(kTerminalMarkerFile), std::filesystem::path(errorLogFile).parent_path()};
  BarProgress rows(*suiProgressBar1);
  WebDownload run(Form1->DsDatabase1(), ZConnection1, ZSQLProcessor1, ZQuery2, rows);
  WebDownloadOutcome outcome = WebDownloadOutcome::Refused;
  try {
    outcome = run.Unattended(download, places);
  } catch (const WebScriptError&) {
    // The error handler has closed the window, which ends the exchange.
    return;
  } catch (const WebSqlError& error) {
    ShowError(error.UserText(), kWebMessageCaption);
  } catch (const std::exception& error) {
    ShowError(error, kWebMessageCaption);
  }
  suiProgressBar1->setVisible(false);
  if (outcome == WebDownloadOutcome::Refused) {
    // The exchange stops here; the title no longer says it runs.
    EndUnattendedTitle();
    return;
  }
  // A window closed while the tick processed messages has ended the exchange.
  if (isVisible()) Timer1.Start();
}

void TFinternet::suiButton3Click() {
  if (suiButton3->isEnabled()) close();
}

}  // namespace jidelna
