#pragma once
// The window "Ostatní ceny": the month's other prices of the chosen classes, or of the whole school.
#include "billing/reports/month_report_window.h"

namespace jidelna {

class TFostace : public MonthReportWindow {
  Q_OBJECT
 public:
  // On the main window's connection, class list and school year.
  explicit TFostace(QWidget* owner = nullptr);
  TFostace(TDsDatabase& database, TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo,
           QWidget* owner = nullptr);

  TDsDbfTable Dbf2;         // DISKETA.DBF, exclusive; open after a print until the next one
  QPushButton* suiButton4;  // "S": several classes

  void FormShow();
  void suiButton1Click();
  void suiButton4Click();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace jidelna
