#pragma once
// The window "Počet porcí": portions of a range of days, summed by group, class, price, payment type or
// group per day.
#include <QDialog>
#include <cstdint>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace jidelna {

class DateEdit;

class TFpocporci : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection and school year.
  explicit TFpocporci(QWidget* owner = nullptr);
  TFpocporci(TDsDatabase& database, int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner = nullptr);

  TDsDbfTable Dbf2;              // DISKETA.DBF, exclusive; open only while printing
  TSestava Sestava1;
  DateEdit* DateEdit1;          // "Od data"
  DateEdit* DateEdit2;          // "Do data"
  QGroupBox* suiRadioGroup1;     // " Součtovat dle "
  QButtonGroup* suiRadioGroup1Items;
  QPushButton* suiButton1;       // "OK"
  QPushButton* suiButton2;       // "Zpět"

  int ItemIndex() const;
  void SetItemIndex(int index);

  void FormShow();
  void DateEdit1Exit();
  void DateEdit2Exit();
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CheckDate(DateEdit* edit);

  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
  bool warning_ = false;
};

}  // namespace jidelna
