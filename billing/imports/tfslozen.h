#pragma once
// The postal-payment window "Úhrada složenky": lists the postal payment files of the chosen folder, imports
// the selected one (billing/imports/postal_payments.h) and previews the protocol "zsloz.pts".
#include "billing/imports/payment_import_window.h"

namespace jidelna {

class TFslozen : public PaymentImportWindow {
  Q_OBJECT
 public:
  // On the main window's connection and school year.
  explicit TFslozen(QWidget* owner = nullptr);
  TFslozen(TDsDatabase& database, int skolniRokOd, int skolniRokDo, QWidget* owner = nullptr);
  ~TFslozen() override;

 protected:
  std::vector<std::string> Files(const std::filesystem::path& folder) override;
  Outcome Import(const std::filesystem::path& file) override;
};

}  // namespace jidelna
