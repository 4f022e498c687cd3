#pragma once
// The window "Zápis zaplacení faktury": the payments of the invoice payers of one class for a month.
#include "billing/payments/tfzapla_bulk.h"

namespace jidelna {

class TFtridy;

class TFzaplaFa : public TFzaplaBulk {
  Q_OBJECT
 public:
  // On the main window's connection, diner table, class list, meal kinds and school year.
  explicit TFzaplaFa(QWidget* owner = nullptr);
  TFzaplaFa(TDsDatabase& database, TDsDbfTable& dbfZa, TFtridy& classList, int16_t pocetJidel,
            int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner = nullptr);
  ~TFzaplaFa() override;

  QLineEdit* EditTRIDA;     // the class, read-only
  QPushButton* suiButton4;  // "?": the class picker

  void suiButton4Click();

 protected:
  PayerSelection Selection() const override;
  void Clear() override;

 private:
  TFtridy& classList_;
};

}  // namespace jidelna
