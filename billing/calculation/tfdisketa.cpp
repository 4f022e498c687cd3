/*
 * Runs one calculation per showing of a modal progress dialog. Showing it starts a 700 ms timer;
 * when it fires, the timer stops, the calculation runs with the two bars as its progress, its feed
 * identity is kept, and the window closes itself. An error leaves the window open with its message
 * and no identity. Closing is refused while a run is under way. The first window made becomes the
 * global Fdisketa until it is destroyed.
 */
#include "billing/calculation/tfdisketa.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/main_window/tform1.h"
#include "dbf/engine_types.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/bar_progress.h"

namespace jidelna {

TFdisketa* Fdisketa = nullptr;

// The environment is read from Form1 at each run, not when the window is made.
TFdisketa::TFdisketa(QWidget* owner)
    : TFdisketa(
          Form1->DsDatabase1(),
          [] { return ReadCalculationEnvironment(Form1->pocetJidel, Form1->sporozirOn, Form1->jidlaVikend); },
          owner) {}

TFdisketa::TFdisketa(TDsDatabase& database, std::function<CalculationEnvironment()> environment, QWidget* owner)
    : QDialog(owner), database_(database), environment_(std::move(environment)) {
  Build();
  Timer1.SetInterval(700);
  Timer1.SetOnTimeout([this] { Timer1Timer(); });
  FormCreate();
  // Only the first window takes the global; a later one leaves it as it is.
  if (!Fdisketa) Fdisketa = this;
}

TFdisketa::~TFdisketa() {
  if (Fdisketa == this) Fdisketa = nullptr;
}

void TFdisketa::Build() {
  setObjectName("Fdisketa");
  setWindowTitle(ToQString(Utf8ToCp1250("Probíhá výpočet")));
  suiProgressBar1 = new QProgressBar(this);
  suiProgressBar1->setObjectName("suiProgressBar1");
  suiProgressBar1->setFixedSize(430, 21);
  suiProgressBar1->setTextVisible(true);
  suiProgressBar2 = new QProgressBar(this);
  suiProgressBar2->setObjectName("suiProgressBar2");
  suiProgressBar2->setFixedSize(430, 12);
  suiProgressBar2->setTextVisible(false);
  suiProgressBar2->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(suiProgressBar1);
  layout->addWidget(suiProgressBar2);
  layout->addStretch();
}

void TFdisketa::FormCreate() { setFixedSize(475, 95); }

void TFdisketa::FormShow() {
  lastRun_.reset();
  suiProgressBar1->setValue(0);
  Timer1.Start();
}

void TFdisketa::Timer1Timer() {
  // Stopped first, so that one showing runs the calculation once.
  Timer1.Stop();
  // Reset before the run, so a run that throws leaves no identity from an earlier run.
  lastRun_.reset();
  running_ = true;
  try {
    BarProgress rows(*suiProgressBar1, nullptr, false);
    BarProgress days(*suiProgressBar2);
    Calculation run(database_, *this, environment_(), rows, days);
    run.Run();
    lastRun_ = run.Identity();
  } catch (const std::exception& e) {
    // Cleared before the message is shown, so the window can be closed afterwards.
    running_ = false;
    ShowError(e);
    return;
  }
  running_ = false;
  // running_ is already false here, so closeEvent lets this close through.
  close();
}

void TFdisketa::FormClose() { SJrz = 0; }

void TFdisketa::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows, which come from the window system, do not start another run.
  if (!event->spontaneous()) FormShow();
}

void TFdisketa::closeEvent(QCloseEvent* event) {
  // The run owns the tables until it ends; closing in the middle would leave the feed half written.
  if (running_) {
    event->ignore();
    return;
  }
  FormClose();
  QDialog::closeEvent(event);
}

}  // namespace jidelna
