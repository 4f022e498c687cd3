#pragma once
// The window "Výpis neplatičů": the diners whose payments fall short, up to a month or within it, of the
// payment types ticked; the ticks are kept between uses.
#include "billing/reports/month_report_window.h"

class QCheckBox;

namespace jidelna {

class TFormStorage;

class TFvypnepla : public MonthReportWindow {
  Q_OBJECT
 public:
  // On the main window's connection, class list, school year and savings-bank switch.
  explicit TFvypnepla(QWidget* owner = nullptr);
  TFvypnepla(TDsDatabase& database, TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo, bool sporozirOn,
             QWidget* owner = nullptr);

  TDsDbfTable Dbf1;             // DISKETA.DBF, exclusive; open only while printing
  QCheckBox* suiCheckBox1;      // "Sporožiro"
  QCheckBox* suiCheckBox2;      // "Složenky"
  QCheckBox* suiCheckBox3;      // "Hotově"
  QCheckBox* suiCheckBox4;      // "Banky"
  QCheckBox* suiCheckBox5;      // "Faktury"
  QCheckBox* suiCheckBoxDU;     // "datum úhrady"
  TFormStorage* FormStorage1;   // the five payment-type ticks

  void FormShow();
  void suiButton1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool sporozirOn_;
};

}  // namespace jidelna
