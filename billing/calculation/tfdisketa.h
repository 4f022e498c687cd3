#pragma once
// The calculation window: the caller sets the request fields and shows it modally; 700 ms after it is
// shown the calculation runs (billing/calculation/calculation.h) and the window closes itself.
#include <QDialog>
#include <functional>
#include <optional>

#include "billing/calculation/calculation.h"
#include "platform/timer.h"

class QProgressBar;

namespace jidelna {

class TDsDatabase;

class TFdisketa : public QDialog, public CalculationRequest {
  Q_OBJECT
 public:
  // On the main window's connection, with its meal kinds and savings-bank switch.
  explicit TFdisketa(QWidget* owner = nullptr);
  // On another connection; `environment` is asked at the start of each run.
  TFdisketa(TDsDatabase& database, std::function<CalculationEnvironment()> environment, QWidget* owner = nullptr);
  ~TFdisketa() override;

  Timer Timer1;                     // 700 ms, off until the window is shown
  QProgressBar* suiProgressBar1;    // position in the table being walked
  QProgressBar* suiProgressBar2;    // day within the range of the day modes; hidden

  void FormCreate();
  void FormShow();
  // The run; an error ends it with its message and leaves the window open.
  void Timer1Timer();
  void FormClose();

  bool Running() const { return running_; }
  // The identity of the feed the last showing made; nullopt when its run failed or never ran, so that
  // nothing is made from a feed that is not the run's.
  const std::optional<FeedIdentity>& LastRun() const { return lastRun_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();

  TDsDatabase& database_;
  std::function<CalculationEnvironment()> environment_;
  bool running_ = false;
  std::optional<FeedIdentity> lastRun_;
};

// The one calculation window of the program, made at start-up after the main window and the class list.
extern TFdisketa* Fdisketa;

}  // namespace jidelna
