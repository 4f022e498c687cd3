#pragma once
// "Čtečka": takes the code that a keyboard-wedge card reader types (its closing Enter moves on like Tab) and
// either hands a free card's code to the diner card, or, from "Hledat čip" (kodKarty "karta"), tells who holds
// the card or lists who held it before ("Seznam uživatelů čipu"). The work is in app/diners/card_reader.h.
#include <QDialog>
#include <string>

#include "app/diners/card_reader.h"

class QLineEdit;

namespace jidelna {

class DbGrid;

class TFctecka : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection.
  explicit TFctecka(QWidget* owner = nullptr);
  TFctecka(TDsDatabase& database, QWidget* owner = nullptr);
  ~TFctecka() override;

  // In: "karta" from "Hledat čip", empty from the diner card. Out: the code of a card no diner holds.
  std::string kodKarty;

  QLineEdit* suiEdit1;  // what the reader types
  QLineEdit* Edit1;     // lies under suiEdit1; only takes the focus that leaves it
  TDsDbfTable& DbfZa() { return reader_.DbfZa; }
  TDsDbfTable& DbfK() { return reader_.DbfK; }

  // Leaving the input field (Enter, Tab or the mouse).
  void suiEdit1Exit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();

  CardReader reader_;
  bool checking_ = false;
};

// "Seznam uživatelů čipu": the card's history rows, every field of KARTY.DBF in table order.
class TFsezncipu : public QDialog {
  Q_OBJECT
 public:
  TFsezncipu(TDataSet& history, QWidget* owner = nullptr);

  DbGrid* suiDBGrid1;
};

// The diner card's "Č": the reader with an empty kodKarty shown modally; the code of a free card, else empty.
std::string ReadFreeCardCode(TDsDatabase& database, QWidget* owner);

}  // namespace jidelna
