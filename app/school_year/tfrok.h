#pragma once
// The year window: chooses the school year the program works in. A year without a data directory can be
// founded from here through the new-year window; the choice is stored only for a year that exists.
#include <QDialog>

class QComboBox;
class QPushButton;
class QShowEvent;

namespace jidelna {

class TFrok : public QDialog {
  Q_OBJECT
 public:
  explicit TFrok(QWidget* owner);

  QComboBox* suiComboBox1;  // "2007-2008" .. "2013-2014"
  QPushButton* suiButton1;  // "Vyber"
  QPushButton* suiButton2;  // "Zpět"

  // Selects the stored year.
  void FormShow();
  // Stores the year when its directory exists; otherwise offers to found it.
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OfferNewYear(const std::string& yearText);
};

}  // namespace jidelna
