/*
 * Builds the main window, with its menu, progress bar and status panel, and owns the data objects
 * the other windows share: the database, the diner table ZACI.DBF, an in-memory SQL table with its
 * query, and the web connection. A menu item runs its own handler or, without one, the opener
 * wired under its name. Any std::exception a handler throws is shown instead of ending the run. On
 * the first show that the program itself causes, the window applies the start-up settings, checks
 * the school year's data folder, upgrades the diner table and runs the registered start-up
 * repairs. Items that work on one diner first pick the diner and keep the diner table open only
 * while their window runs.
 */
#include "app/main_window/tform1.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <filesystem>

#include "app/search/diner_picker.h"
#include "app/maintenance/diner_table_upgrade.h"
#include "app/web/web_connection.h"
#include "app/web/web_settings.h"
#include "app/settings/form_storage.h"
#include "app/settings/settings.h"
#include "app/maintenance/version_check.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/qt/bar_progress.h"
#include "platform/qt/pracuji.h"
#include "platform/shell.h"
#include "platform/sql_memtable.h"

namespace jidelna {

// Points to the single main window; main sets it and the destructor clears it. Other windows reach
// the shared data through it.
TForm1* Form1 = nullptr;

namespace {

constexpr const char* kManual = "jidelna.pdf";
constexpr int kClientWidth = 547;
constexpr int kClientHeight = 114;

QString Caption(const char* utf8) { return QString::fromUtf8(utf8); }

// Closes the table when the handler ends, also by an error.
struct CloseWhenDone {
  TDsDbfTable& table;
  ~CloseWhenDone() { table.Close(); }
};

}  // namespace

// Every message text here is built in cp1250, like the program's other texts.
std::string NotAvailableText() { return Utf8ToCp1250("Tato funkce zatím není k dispozici."); }

// folder is already cp1250, because TestDbf converts the absolute path before passing it, so only
// the fixed parts are converted here.
std::string DataFolderMissingText(const std::string& folder) {
  return Utf8ToCp1250("Složka dat školního roku ") + folder +
         Utf8ToCp1250(" neexistuje.\nZvolte jiný školní rok (Servis - Školní rok) nebo obnovte data ze zálohy.");
}

std::string DataFolderUnreadableText(const std::string& folder) {
  return Utf8ToCp1250("Data školního roku ve složce ") + folder + Utf8ToCp1250(" nelze otevřít.");
}

std::string ManualMissingText() {
  return Utf8ToCp1250("Popis programu nelze zobrazit: ve složce programu chybí soubor ") + kManual + ".";
}

std::string NoManualViewerText() {
  return Utf8ToCp1250("Popis programu nelze zobrazit: v počítači není program, který otevírá soubory PDF (") +
         kManual + ").";
}

// The shared data objects are created in the initializer list. sqlMemQuery1_ is made in the body
// because it is built on *sqlMemTable1_.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      dsDatabase1_(std::make_unique<TDsDatabase>()),
      dbfZa_(std::make_unique<TDsDbfTable>()),
      sqlMemTable1_(std::make_unique<SqlMemTable>("pom")),
      zConnection1_(std::make_unique<WebConnection>()) {
  setObjectName("Form1");
  setWindowTitle("Jidelna");

  dsDatabase1_->SetName("DsDatabase1");
  dsDatabase1_->SetDatabaseName("data\\");
  dbfZa_->SetName("DbfZa");
  dbfZa_->SetDatabase(dsDatabase1_.get());
  dbfZa_->SetTableName("ZACI.DBF");
  sqlMemQuery1_ = std::make_unique<SqlMemQuery>(*sqlMemTable1_);
  // The web database as the installation's settings name it, read again at every connect.
  zConnection1_->SetSettingsFile(SettingsFilePath());

  BuildMenu();

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->addStretch();
  suiProgressBar1 = new QProgressBar(client);
  suiProgressBar1->setObjectName("suiProgressBar1");
  suiProgressBar1->setRange(0, 100);
  suiProgressBar1->hide();
  layout->addWidget(suiProgressBar1);
  setCentralWidget(client);

  statusBar()->setObjectName("suiStatusBar1");
  statusBar()->setSizeGripEnabled(false);
  statusPanel_ = new QLabel(Caption("Školní rok"), statusBar());
  statusPanel_->setObjectName("suiStatusBar1Panel0");
  statusPanel_->setMinimumWidth(150);
  statusBar()->addWidget(statusPanel_);

  // A dialog border: the frame keeps its size, as designed or as the menu and status texts need it.
  setMinimumSize(180, 50);
  // The fixed size is the designed client area plus the menu bar's height, widened to the menu
  // bar's width and to the minimum size hint. For example, a 600-pixel-wide menu bar gives a
  // window 600 wide instead of 547.
  const QSize designed(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  setFixedSize(designed.expandedTo(QSize(menuBar()->sizeHint().width(), 0)).expandedTo(minimumSizeHint()));

  // Keeps the window's position in [TForm1]; restores it before the start-up work runs.
  FormStorage1 = new TFormStorage(this);
  FormStorage1->setObjectName("FormStorage1");
  FormStorage1->SetOptions(TFormStorage::fpPosition);

  // Wiring runs after BuildMenu, so every item exists before its opener is registered under its
  // name.
  WireCanteenWindows(*this);
}

TForm1::~TForm1() {
  // The diner table is closed explicitly before the members are destroyed. Form1 is cleared only
  // if it still points to this window.
  dbfZa_->Close();
  if (Form1 == this) Form1 = nullptr;
}

QMenu* TForm1::AddMenu(const char* caption) { return menuBar()->addMenu(Caption(caption)); }

// A null handler makes the item open whatever is wired under its name. If nothing is wired,
// OpenWired returns false and the click does nothing.
QAction* TForm1::AddItem(QMenu* menu, const char* caption, const char* name, void (TForm1::*handler)()) {
  QAction* item = menu->addAction(Caption(caption));
  item->setObjectName(name);
  // The name is copied into a std::string so the lambda keeps its own copy to look up on every
  // click.
  std::string itemName = name;
  connect(item, &QAction::triggered, this, [this, handler, itemName] {
    RunHandler([&] {
      if (handler) {
        (this->*handler)();
      } else {
        OpenWired(itemName);
      }
    });
  });
  return item;
}

void TForm1::AddSeparator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(name); }

// The object names given here are how ApplyMenuState, MenuItem and Wire find the items, so
// renaming an item here breaks those lookups.
void TForm1::BuildMenu() {
  QMenu* karta = AddMenu("Karta");
  AddItem(karta, "Založení", "Zaloen1", &TForm1::Zaloen1Click);
  AddItem(karta, "Oprava", "Oprava1", &TForm1::Oprava1Click);
  AddItem(karta, "Tisk karty", "Tisk2", &TForm1::Tisk2Click);
  AddSeparator(karta, "N4");
  AddItem(karta, "Tisk seznamu", "iskseznamu1");
  AddItem(karta, "Hledat čip", "Hledatip1");

  QMenu* odhlaska = AddMenu("Odhláška");
  AddItem(odhlaska, "Strávníka", "Strvnka1");
  AddItem(odhlaska, "Třídy - celé", "dy2");
  AddItem(odhlaska, "Třídy - strávníka", "Odhlaskatridyzaka1");
  AddItem(odhlaska, "Trvalé odhlášky", "rvalodhlky1");
  AddSeparator(odhlaska, "N1");
  AddItem(odhlaska, "Terminál", "Terminl1");
  AddItem(odhlaska, "Internet", "Internet1");

  QMenu* tisk = AddMenu("Tisk");
  AddItem(tisk, "Počet porcí", "Poetporc1");
  AddItem(tisk, "Přehled třídy", "Pehledtdy1");
  AddSeparator(tisk, "N3");
  AddItem(tisk, "Vyúčtování", "Vytovn1");
  AddSeparator(tisk, "N2");
  AddItem(tisk, "Výkaz DPH", "VkazDPH1");
  AddItem(tisk, "Ostatní ceny", "Ostatnceny1");

  QMenu* uhrada = AddMenu("Úhrada");
  AddItem(uhrada, "Výpis neplatičů", "Vpisneplati1");
  AddItem(uhrada, "Zápis úhrady", "Zpishrady1");
  AddItem(uhrada, "Úhrada z banky", "Uhradazbanky1");
  AddItem(uhrada, "Úhrada faktur", "Uhradafaktur1");
  AddItem(uhrada, "Úhrada sporožiro", "Uhradasporoiro1");
  AddItem(uhrada, "Úhrada složenky", "Uhradaslozenky1");

  QMenu* servis = AddMenu("Servis");
  AddItem(servis, "Jídelníček", "Jidelnicek1");
  AddSeparator(servis, "N7");
  AddItem(servis, "Zálohování", "Zlohovn1");
  AddSeparator(servis, "N5");
  AddItem(servis, "Škola", "Skola1");
  AddItem(servis, "Svátky", "Svtky1");
  AddItem(servis, "Deník", "Denk1");
  AddItem(servis, "Třídy", "dy1", &TForm1::dy1Click);
  AddItem(servis, "Nové ceny", "Novceny1");
  AddSeparator(servis, "N6");
  AddItem(servis, "Školní rok", "kolnrok1", &TForm1::kolnrok1Click);

  QMenu* pomoc = AddMenu("Pomoc");
  AddItem(pomoc, "Popis programu", "Popisprogramu1", &TForm1::Popisprogramu1Click);
  AddItem(pomoc, "Kontrola nové verze", "Kontrolanovverze1", &TForm1::Kontrolanovverze1Click);

  QMenu* konec = AddMenu("Konec");
  AddItem(konec, "Opravdu", "Opravdu1", &TForm1::Opravdu1Click);
}

// findChild searches recursively, so it finds actions inside the submenus. An unknown name gives
// nullptr.
QAction* TForm1::MenuItem(const std::string& itemName) const {
  return findChild<QAction*>(QString::fromStdString(itemName));
}

// An empty opener removes the item's wiring; wiring the same name again replaces the earlier
// opener.
void TForm1::Wire(const std::string& itemName, WindowOpener opener) {
  if (opener) {
    openers_[itemName] = std::move(opener);
  } else {
    openers_.erase(itemName);
  }
}

void TForm1::SetVersionChecker(std::unique_ptr<VersionChecker> checker) { versionChecker_ = std::move(checker); }

// Only std::exception is caught and shown under the program's name; the window stays usable.
void TForm1::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(error, "Jidelna");
  }
}

// tag is passed through to the opener. The result says whether anything was wired, which
// kolnrok1Click uses to decide whether to run start-up again.
bool TForm1::OpenWired(const std::string& itemName, int tag) {
  auto opener = openers_.find(itemName);
  if (opener == openers_.end()) return false;
  opener->second(*this, tag);
  return true;
}

// The guard is declared after Open succeeds, so the table is closed when the opened window returns
// or throws.
void TForm1::OpenWithDinerTable(const std::string& itemName, int tag) {
  DbfZa().Open();
  CloseWhenDone close{DbfZa()};
  OpenWired(itemName, tag);
}

std::string TForm1::StatusText() const { return FromQString(statusPanel_->text()); }

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Start-up runs only on the first show the program causes; later or spontaneous shows skip it.
  if (event->spontaneous() || shownOnce_) return;
  shownOnce_ = true;
  RunHandler([this] { FormShow(); });
}

void TForm1::FormShow() {
  StartupState state;
  {
    // The settings file is opened only inside this block, so it is released before the data work
    // below.
    IniFile settings = OpenSettings();
    // skolniRokOd is 0 only before the first start-up. A later run passes the current year, so an
    // invalid stored index keeps that year.
    const std::optional<SchoolYear> current =
        skolniRokOd != 0 ? std::optional<SchoolYear>({skolniRokOd, skolniRokDo}) : std::nullopt;
    state = ApplyStartup(ReadStartupSettings(settings), menuState_, current);
    // A settings file that cannot be read (a pipe under its name is not waited on) leaves the defaults.
    if (!settings.Readable()) state.warnings.insert(state.warnings.begin(), settings.UnreadableText());
    // Used from the connection's next connect on; it is not connected here.
    ZConnection1().SetSettings(ReadWebDbSettings(settings));
  }
  skolniRokOd = state.skolniRokOd;
  skolniRokDo = state.skolniRokDo;
  pocetJidel = state.pocetJidel;
  jidlaVikend = state.jidlaVikend;
  sporozirOn = state.sporozirOn;
  statusPanel_->setText(ToQString(state.statusText));
  cestaDat = state.cestaDat;
  // The database is switched to the year's folder before TestDbf and the repairs use it.
  DsDatabase1().SetDatabaseName(cestaDat);
  ApplyMenuState();
  // Warnings are shown one at a time after the menu is updated; the unreadable-file note was
  // inserted first, so it appears first.
  for (const std::string& warning : state.warnings) ShowError(warning);
  TestDbf();
  std::error_code error;
  // A missing folder, or an error while checking it, skips the repairs.
  if (!std::filesystem::is_directory(LocalPath(cestaDat), error)) return;  // TestDbf said so
  // Each repair runs under its own RunHandler, so a repair that throws is reported and the next
  // one still runs.
  for (const StartupRepair& repair : startupRepairs_) RunHandler([&] { repair(DsDatabase1()); });
}

void TForm1::ApplyMenuState() {
  // Names that are not found are skipped. Terminl1 and Internet1, used below, are always created
  // by BuildMenu.
  auto set = [this](const char* name, bool visible) {
    if (QAction* item = MenuItem(name)) item->setVisible(visible);
  };
  set("Hledatip1", menuState_.hledatCipVisible);
  set("N1", menuState_.separatorN1Visible);
  set("Terminl1", menuState_.terminalVisible);
  set("Internet1", menuState_.internetVisible);
  set("Jidelnicek1", menuState_.jidelnicekVisible);
  set("N7", menuState_.separatorN7Visible);
  set("Uhradasporoiro1", menuState_.sporoziroVisible);
  MenuItem("Terminl1")->setEnabled(menuState_.terminalEnabled);
  MenuItem("Internet1")->setEnabled(menuState_.internetEnabled);
}

void TForm1::TestDbf() {
  // The diner table is closed before anything else, so it is also closed when the folder turns out
  // to be missing.
  DbfZa().Close();
  // Without its folder every table of the year fails with the engine's bare message; the office needs to
  // know which folder is missing.
  const std::filesystem::path folder = LocalPath(cestaDat);
  std::error_code error;
  // The messages show this absolute cp1250 path. If absolute fails it returns an empty path and
  // sets error.
  const std::string shown = Utf8ToCp1250(std::filesystem::absolute(folder, error).string());
  if (!std::filesystem::is_directory(folder, error)) {
    ShowError(DataFolderMissingText(shown));
    return;
  }
  // The upgrade reports its progress on the main window's bar.
  BarProgress progress(*suiProgressBar1);
  DinerUpgradeOutcome outcome;
  try {
    outcome = UpgradeDinerTable(DsDatabase1(), progress);
  } catch (const std::exception& failure) {
    // An upgrade that throws is reported with the folder and the error's text, and start-up then
    // goes on.
    ShowError(DataFolderUnreadableText(shown) + "\n" + ErrorText(failure));
    return;
  }
  // A finished upgrade can still return a message, which is shown as an error.
  if (!outcome.message.empty()) ShowError(outcome.message);
}

int TForm1::najdi() {
  // Without a search dialog no diner is picked and the result is 0. The picked ID is also kept in
  // RaDBSearch1Tag.
  RaDBSearch1Tag = dinerSearch_ ? PickDiner(DbfZa(), SQLMemTable1(), SQLMemQuery1(), dinerSearch_) : 0;
  return RaDBSearch1Tag;
}

// A new diner's card opens with tag 0.
void TForm1::Zaloen1Click() { OpenWithDinerTable("Zaloen1", 0); }

void TForm1::Oprava1Click() { OpenForPickedDiner("Oprava1"); }

void TForm1::Tisk2Click() { OpenForPickedDiner("Tisk2"); }

// 0 means no diner was picked, and no window opens.
void TForm1::OpenForPickedDiner(const std::string& itemName) {
  const int id = najdi();
  if (id == 0) return;
  OpenWithDinerTable(itemName, id);
}

void TForm1::dy1Click() {
  // The class list lives for the whole run; its opener shows it in edit mode (Tag 9).
  OpenWired("dy1", 9);
}

void TForm1::kolnrok1Click() {
  // Start-up runs again only if the school-year window was wired, so the chosen year, its folder
  // and the menu state take effect. If the new index is invalid, the current year is kept.
  if (OpenWired("kolnrok1")) FormShow();
}

void TForm1::Popisprogramu1Click() {
  std::error_code error;
  // A missing manual file and a missing PDF viewer get separate messages.
  if (!std::filesystem::is_regular_file(LocalPath(kManual), error)) {
    ShowError(ManualMissingText());
    return;
  }
  if (!OpenDocument(kManual)) ShowError(NoManualViewerText());
}

void TForm1::Kontrolanovverze1Click() {
  // Without a version checker, the item does nothing.
  if (!versionChecker_) return;
  char result = 0;
  {
    // The working window closes when the check ends, also by an error.
    Tpracuji working(this);
    working.ShowWorking(Utf8ToCp1250("Jidelna - kontrola nové verze"));
    // The update server is read from the settings again at each check.
    result = versionChecker_->KontrolaVerze(MakeVersionCheckRequest(settings::ReadUpdateServer(OpenSettings())));
  }
  std::error_code error;
  // A default request supplies the update file's name, made absolute for the report.
  std::filesystem::path update = std::filesystem::absolute(LocalPath(VersionCheckRequest{}.updateFile), error);
  VersionCheckReport report = ReportVersionCheck(result, Utf8ToCp1250(update.string()));
  // An empty report text means there is nothing to tell. Stop reports are shown as errors, the
  // rest as information.
  if (report.text.empty()) return;
  if (report.icon == VersionCheckReport::Stop) {
    ShowError(report.text);
  } else {
    ShowInfo(report.text);
  }
}

void TForm1::Opravdu1Click() { close(); }

}  // namespace jidelna
