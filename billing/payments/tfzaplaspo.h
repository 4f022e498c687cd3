#pragma once
// The window "Zápis zaplacení sporožiro": the payments of every savings-bank payer (bank code "0800")
// for a month.
#include "billing/payments/tfzapla_bulk.h"

namespace jidelna {

class TFzaplaSpo : public TFzaplaBulk {
  Q_OBJECT
 public:
  // On the main window's connection, diner table, meal kinds and school year.
  explicit TFzaplaSpo(QWidget* owner = nullptr);
  TFzaplaSpo(TDsDatabase& database, TDsDbfTable& dbfZa, int16_t pocetJidel, int16_t skolniRokOd,
             int16_t skolniRokDo, QWidget* owner = nullptr);
  ~TFzaplaSpo() override;

 protected:
  PayerSelection Selection() const override { return PayerSelection::SavingsBank(); }
};

}  // namespace jidelna
