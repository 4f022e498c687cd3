#pragma once
// The new-year window: founds the school year of LabelNR from the model year of LabelVZ in one of three
// ways (app/school_year/school_year_creation.h does the work; this window reads the choice and shows the progress).
#include <QDialog>

class QButtonGroup;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace jidelna {

class TFnovyrok : public QDialog {
  Q_OBJECT
 public:
  explicit TFnovyrok(QWidget* owner);

  QLabel* LabelNR;  // the new year, "2013-2014"; filled by the caller
  QLabel* LabelVZ;  // the model year, the year in use; filled by the caller
  QGroupBox* suiRadioGroup1;
  QPushButton* suiButton1;  // "Založit"
  QPushButton* suiButton2;  // "Zpět"
  QProgressBar* suiProgressBar1;  // steps, 10..100
  QProgressBar* suiProgressBar2;  // files copied, then records processed
  // Meal kinds per day (the main window's pocetJidel); filled by the caller.
  int pocetJidel = 1;

  // The chosen option 0..2 of suiRadioGroup1; -1 while none is chosen.
  int ItemIndex() const;
  void SetItemIndex(int index);

  void suiButton1Click();
  void suiButton2Click();

  // The window cannot be closed while the year is being founded.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QButtonGroup* options_;
  bool running_ = false;
};

}  // namespace jidelna
