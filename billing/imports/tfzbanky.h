#pragma once
// The statement import window "Úhrada z banky": lists the statement files of the chosen folder, imports the
// selected one (billing/imports/bank_statement.h) and previews the protocol "zbanky.pts".
#include "billing/imports/payment_import_window.h"

namespace jidelna {

class TFzbanky : public PaymentImportWindow {
  Q_OBJECT
 public:
  // On the main window's connection and school year.
  explicit TFzbanky(QWidget* owner = nullptr);
  TFzbanky(TDsDatabase& database, int skolniRokOd, int skolniRokDo, QWidget* owner = nullptr);
  ~TFzbanky() override;

 protected:
  std::vector<std::string> Files(const std::filesystem::path& folder) override;
  Outcome Import(const std::filesystem::path& file) override;
};

}  // namespace jidelna
