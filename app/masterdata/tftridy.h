#pragma once
// The class and price list "Seznam tříd" over CENY.DBF. It lives for the whole run and serves as the
// editor of the list (Tag 9: the table is stored in class order when it closes) and as the class picker
// of many windows (Tag 1 one class, Tag 11 several). Callers pick through PickClass / PickClasses, which
// run the whole picker protocol.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "dbf/dataset/dataset_dbf.h"

class QPushButton;
class QShowEvent;

namespace jidelna {

class DbGrid;
class DbNavigator;
class SqlMemQuery;
class SqlMemTable;

class TFtridy : public QDialog {
  Q_OBJECT
 public:
  // Modal results: "OK" or a double click; the frame's close button (or Escape).
  static constexpr int kResultOk = 1;
  static constexpr int kResultClosed = 2;
  // Tag values.
  static constexpr int kPlain = 0;
  static constexpr int kSinglePick = 1;
  static constexpr int kEditor = 9;
  static constexpr int kMultiPick = 11;

  // On the main window's connection, meal count and in-memory table.
  explicit TFtridy(QWidget* owner = nullptr);
  // pocetJidel is read at every show.
  TFtridy(TDsDatabase& database, SqlMemTable& scratch, SqlMemQuery& query, const int16_t& pocetJidel,
          QWidget* owner = nullptr);
  ~TFtridy() override;

  int Tag = kPlain;
  TDsDbfTable DbfTr;  // CENY.DBF, exclusive
  DbGrid* DBGrid1;
  DbNavigator* suiDBNavigator1;
  QPushButton* suiButton1;  // "OK"

  void FormShow();
  void FormClose();
  void suiButton1Click();
  void suitempDBGrid1DblClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void reject() override;

 private:
  void Build();

  SqlMemTable& scratch_;
  SqlMemQuery& query_;
  const int16_t& pocetJidel_;
};

// The list created at start-up.
extern TFtridy* Ftridy;
// The list of the run: Ftridy, created on first use with the main window as owner when the program entry
// has not created it.
TFtridy& ClassList();

// Picks one class: `take` reads the row the picker was left on in list.DbfTr (TRIDA, SKUPINA, the prices,
// ...), whether it was closed with "OK", a double click or the frame's close button; the result is false
// only on an empty list, where nothing is taken.
bool PickClass(TFtridy& list, const std::function<void(TDsDbfTable& picked)>& take);
// The same for a caller that takes a class only when it was confirmed with "OK" or a double click.
bool PickConfirmedClass(TFtridy& list, const std::function<void(TDsDbfTable& picked)>& take);
// The picked class, empty on an empty list.
std::string PickOneClass(TFtridy& list);
// Picks several classes: the codes of the rows selected when the picker closed, however it closed, in
// table order joined by "," ("1A,3B"); empty when none was selected.
std::string PickClasses(TFtridy& list);

}  // namespace jidelna
