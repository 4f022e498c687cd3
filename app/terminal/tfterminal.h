#pragma once
// The "Terminál" dialog: full send, full receive, same-day update, and stopping and starting the terminals.
// Thin over TerminalExchange; while an exchange waits, no second one can start, and the close box leaves the
// wait: the exchange ends as when the terminals do not answer, then the dialog closes.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QButtonGroup;
class QCloseEvent;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace jidelna {

class TDsDatabase;
class TerminalExchange;

class TFterminal : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection and school year.
  explicit TFterminal(QWidget* owner = nullptr);
  TFterminal(TDsDatabase& database, int skolniRokOd, QWidget* owner = nullptr);
  ~TFterminal() override;

  void FormShow();
  void suiButton1Click();  // "OK": runs the chosen item
  void suiButton2Click();  // "Zpet"
  void suiButton3Click();  // "Stop terminálu"
  void suiButton4Click();  // "Start terminálu"

  void aktuPC();
  void Prijem(int16_t mode);
  void Odeslani();

  // The chosen item of suiRadioGroup1: 0 update, 1 receive, 2 send.
  int ItemIndex() const;
  void SetItemIndex(int index);
  bool Busy() const { return busy_; }
  // Escape; ignored while an exchange waits.
  void reject() override;

  std::string cestaTerminalu;

  QGroupBox* suiRadioGroup1;
  QPushButton* suiButton1;
  QPushButton* suiButton2;
  QPushButton* suiButton3;
  QPushButton* suiButton4;
  QProgressBar* suiProgressBar1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  // Runs one exchange: the buttons cannot start another until it ends, and an error of the tables ends
  // it with its message.
  void RunExchange(const std::function<bool(TerminalExchange&)>& work);

  TDsDatabase* database_;
  int skolniRokOd_;
  QButtonGroup* items_;
  bool busy_ = false;
  bool closeWhenDone_ = false;
};

}  // namespace jidelna
