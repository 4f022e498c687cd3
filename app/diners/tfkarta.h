#pragma once
// The window "Karta strávníka": a new diner (Tag 0) or the diner Tag, shown and edited on a scratch copy,
// the month prices and weekday cancellations of each meal kind on its page, and "Zapsat", "Zpět" and
// "Smazat". The work is done by app/diners/diner_card*.h.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/diners/diner_card.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;

namespace jidelna {

class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbFieldLink;
class DbSpinEdit;
class TFtridy;
class WebConnection;

class TFkarta : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, diner table, school year, class list and web connection.
  explicit TFkarta(QWidget* owner = nullptr);
  TFkarta(TDsDatabase& database, TDsDbfTable& dbfZa, int pocetJidel, bool jidlaVikend, int skolniRokOd,
          int skolniRokDo, TFtridy& classList, WebConnection& connection, QWidget* owner = nullptr);
  ~TFkarta() override;

  int Tag = 0;  // 0 new diner, else the diner's ID
  DinerCard& Card() { return card_; }

  // The card reader of the "Č" button: the code read, empty when none.
  std::function<std::string()> cardReader;

  DbEdit* EditJMENO;
  DbEdit* EditULICE;
  DbEdit* EditPSC;
  DbEdit* EditMESTO;
  DbDateEdit* DBDateEdit1;
  DbEdit* suiDBEdit2;  // TELEFON
  DbEdit* suiDBEdit3;  // EMAIL
  DbEdit* EditID;
  DbEdit* EditHESLO;
  DbEdit* EditTRIDA;
  DbEdit* EditSKUPINA;
  DbEdit* EditDPH;
  DbEdit* EditCISLO_ZAKA;
  DbEdit* EditKARTA;
  DbEdit* EditUCET;
  DbEdit* EditKOD_BANKY;
  DbEdit* suiDBEdit1;  // SPEC_SYMB
  DbEdit* EditJR_ZALOHA;
  DbSpinEdit* JvDBSpinEdit1;  // JRZ_MESIC
  DbEdit* EditTrPlatba;       // PZAL
  std::array<DbEdit*, 7> EditCENA{};       // EditCENA, EditCENA2..EditCENA7
  std::array<QLabel*, 7> CenaCaption{};    // their captions from the settings
  QCheckBox* suiDBCheckBox1;  // BLOKACE "B" / " "

  QTabWidget* suiPageControl1;
  std::array<QWidget*, kMealKindPages> suiTabSheet{};
  // [kind - 1][month - 1]: suiNumberEdit<m>a<k>, suiCheckBox<m>a<k>; [kind - 1][weekday - 1]: suiCheckBox<d>t<k>.
  std::array<std::array<QLineEdit*, 12>, kMealKindPages> Sazba{};
  std::array<std::array<QCheckBox*, 12>, kMealKindPages> Zrusen{};
  std::array<std::array<QCheckBox*, kWeekdayBoxes>, kMealKindPages> Trvale{};
  // "X" and its uncaptioned twin of each page: suiButton7/8, 11/12, 14/15, 17/18, 20/21.
  std::array<QPushButton*, kMealKindPages> CheckAll{};
  std::array<QPushButton*, kMealKindPages> UncheckAll{};

  QPushButton* suiButton1;  // "Zapsat"
  QPushButton* suiButton2;  // "Zpět"
  QPushButton* suiButton3;  // "?" class
  QPushButton* suiButton4;  // "?" pupil number
  QPushButton* suiButton5;  // "Č" card reader
  QPushButton* suiButton6;  // "Smazat"
  QPushButton* suiButton9;  // "n" web password

  void FormCreate();
  void FormShow();
  void FormClose();
  void suiButton1Click();
  void suiButton2Click();
  void suiButton3Click();
  void suiButton4Click();
  void suiButton5Click();
  void suiButton6Click();
  void suiButton9Click();
  // Leaving the pupil-number field towards `next` (nullptr: anywhere).
  void EditCISLO_ZAKAExit(QWidget* next);
  void EditKOD_BANKYExit();
  // Leaving the specific-symbol field; false (after the message) when it holds anything but digits.
  bool suiDBEdit1Exit();
  // "X" (true) and its twin (false) on the page of `kind`.
  void SetAllZrusen(int kind, bool checked);

  // The pages as the controls show them; nullopt (after the message) when a price is not an amount.
  std::optional<MealKindPages> ReadPages();
  void ShowPages(const MealKindPages& pages);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  QWidget* BuildPage(int kind);
  // Pending text of the data-aware controls into the scratch record.
  void CommitEdits();
  // A save or deletion: an error ends it with the message, and what stayed of the diner.
  bool RunCardAction(const std::function<void()>& action);

  DinerCard card_;
  bool jidlaVikend_;
  TFtridy& classList_;
  WebConnection& connection_;
  std::vector<DbFieldLink*> links_;
  std::unique_ptr<DbFieldLink> blokaceLink_;
};

}  // namespace jidelna
