#pragma once
// The window "Výkaz DPH": the month's VAT bases of one class or of the whole school.
#include "billing/reports/month_report_window.h"

namespace jidelna {

class TFdph : public MonthReportWindow {
  Q_OBJECT
 public:
  // On the main window's connection, class list and school year.
  explicit TFdph(QWidget* owner = nullptr);
  TFdph(TDsDatabase& database, TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo,
        QWidget* owner = nullptr);

  TDsDbfTable Dbf2;  // DISKETA.DBF, exclusive; open after a print until the next one

  void FormShow();
  void suiButton1Click();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace jidelna
