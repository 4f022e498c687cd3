#pragma once
// The main window: the frame of the whole program. Its menu reaches every function, its start-up work
// (FormShow) reads the settings and points the shared connection at the school year's data directory,
// and it owns the state and the components that the other windows share through the global Form1.
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window/startup.h"
#include "platform/messages.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;

namespace jidelna {

class SqlMemQuery;
class SqlMemTable;
class TDsDatabase;
class TDsDbfTable;
class TFormStorage;
class VersionChecker;
class WebConnection;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Creates an item's window with the main window as owner, hands it `tag` (the diner's ID for the card
  // windows, 0 otherwise), shows it modally and frees it.
  using WindowOpener = std::function<void(TForm1& owner, int tag)>;

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Shared state, set by FormShow (jidlaVikend also by the serving-days window).
  int16_t skolniRokOd = 0;
  int16_t skolniRokDo = 0;
  int16_t pocetJidel = 1;
  bool jidlaVikend = false;
  bool sporozirOn = false;
  std::string cestaDat;  // "data20082009\"

  // Shared components.
  TDsDatabase& DsDatabase1() { return *dsDatabase1_; }
  TDsDbfTable& DbfZa() { return *dbfZa_; }                 // ZACI.DBF, shared, writable
  SqlMemTable& SQLMemTable1() { return *sqlMemTable1_; }   // scratch table "pom"
  SqlMemQuery& SQLMemQuery1() { return *sqlMemQuery1_; }   // the query over "pom"
  // The web database connection; not connected at start, it connects on first use.
  WebConnection& ZConnection1() { return *zConnection1_; }

  // The diner picker: copies the diners into SQLMemTable1, lists them as name " # " class in
  // SQLMemQuery1 and lets the user pick one in the search dialog. Returns the picked diner's ID (also left
  // in RaDBSearch1Tag), 0 when nothing was picked or no search dialog is installed.
  int najdi();
  // The search dialog over a query: true when the user confirmed a row; the query then stands on it.
  using DinerSearch = std::function<bool(SqlMemQuery& query, const std::string& field)>;
  void SetDinerSearch(DinerSearch search) { dinerSearch_ = std::move(search); }
  int RaDBSearch1Tag = 0;

  // Menu wiring: the window that item `itemName` (its component name) opens; an empty opener unwires it.
  void Wire(const std::string& itemName, WindowOpener opener);
  bool IsWired(const std::string& itemName) const { return openers_.count(itemName) > 0; }
  // The menu item by component name (nullptr when there is none).
  QAction* MenuItem(const std::string& itemName) const;
  // The version check over the network; without one the item says it is not available yet.
  void SetVersionChecker(std::unique_ptr<VersionChecker> checker);

  // Start-up work; run when the window is first shown and again after a school year was chosen.
  void FormShow();
  // Work that start-up does on the year's data folder once it is set and upgraded: finishing or taking back
  // what a run stopped part way left (a deletion, an import). A failure is shown and start-up goes on.
  using StartupRepair = std::function<void(TDsDatabase& database)>;
  void AddStartupRepair(StartupRepair repair) { startupRepairs_.push_back(std::move(repair)); }
  // Upgrade of the diner table to the layout with TELEFON, EMAIL and HESLO.
  void TestDbf();

  // Status bar panel 0 (cp1250).
  std::string StatusText() const;
  QProgressBar* suiProgressBar1 = nullptr;
  TFormStorage* FormStorage1 = nullptr;

  // Menu handlers.
  void Zaloen1Click();
  void Oprava1Click();
  void Tisk2Click();
  void dy1Click();
  void kolnrok1Click();
  void Popisprogramu1Click();
  void Kontrolanovverze1Click();
  void Opravdu1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenu();
  QMenu* AddMenu(const char* caption);
  QAction* AddItem(QMenu* menu, const char* caption, const char* name, void (TForm1::*handler)() = nullptr);
  void AddSeparator(QMenu* menu, const char* name);
  // Runs a handler as the application's default error handler would: an error ends it with a message.
  void RunHandler(const std::function<void()>& handler);
  // Opens the wired window of the item, or says that it is not available yet. False when not wired.
  bool OpenWired(const std::string& itemName, int tag = 0);
  // The card windows: opens DbfZa around the window, as they expect it open.
  void OpenWithDinerTable(const std::string& itemName, int tag);
  // Picks a diner and, unless the pick was cancelled, opens the item's window on the diner.
  void OpenForPickedDiner(const std::string& itemName);
  void ApplyMenuState();

  std::unique_ptr<TDsDatabase> dsDatabase1_;
  std::unique_ptr<TDsDbfTable> dbfZa_;
  std::unique_ptr<SqlMemTable> sqlMemTable1_;
  std::unique_ptr<SqlMemQuery> sqlMemQuery1_;
  std::unique_ptr<WebConnection> zConnection1_;
  std::unique_ptr<VersionChecker> versionChecker_;
  DinerSearch dinerSearch_;
  std::map<std::string, WindowOpener> openers_;
  std::vector<StartupRepair> startupRepairs_;
  MainMenuState menuState_;
  QLabel* statusPanel_ = nullptr;
  bool shownOnce_ = false;
};

// The main window; created first by the program entry and living for the whole run.
extern TForm1* Form1;

// The note of a billing follow-on window that is not wired (billing/reports/tfvyucto.cpp).
std::string NotAvailableText();
// "Popis programu" without the manual in the program's folder, or without a program that shows it.
std::string ManualMissingText();
std::string NoManualViewerText();

// The start-up messages (cp1250) for the school year's data folder: missing, or its tables cannot be
// opened (the engine's message follows).
std::string DataFolderMissingText(const std::string& folder);
std::string DataFolderUnreadableText(const std::string& folder);

// Connects the windows of the canteen operations to their menu items (canteen_wiring.cpp); the billing
// windows are wired by the program entry, since billing builds on this layer.
void WireCanteenWindows(TForm1& form);

// Shows a window class modally with the main window as owner, handing it the tag when it has one:
//   form.Wire("Strvnka1", OpenModal<TFodhlzaka>);
template <class Window>
void OpenModal(TForm1& owner, int tag) {
  Window window(&owner);
  if constexpr (requires { window.Tag = tag; }) window.Tag = tag;
  Messages().ShowModal(window);
}

}  // namespace jidelna
