// The main window: its menu, the start-up work on a program folder, the menu handlers and the version
// check, on Qt's offscreen platform with the scripted message service.
#include "app/main_window/tform1.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "app/web/web_connection.h"
#include "app/maintenance/version_check.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/qt/pracuji.h"
#include "platform/qt/scripted_messages.h"
#include "platform/shell.h"
#include "platform/sql_memtable.h"

#include <sys/stat.h>

namespace jidelna {

// A window as the menu opens them: owned by the main window, with a Tag.
class TFzkouska : public QDialog {
  Q_OBJECT
 public:
  // Q_OBJECT gives this dialog its own meta-object class name, which the scripted service lists as
  // "TFzkouska"; because it is declared in this source file, the moc include at its end is
  // required.
  explicit TFzkouska(QWidget* owner) : QDialog(owner) {}
  int Tag = 0;
};

namespace {

namespace fs = std::filesystem;

// Converts a UTF-8 literal to CP1250, the encoding of the window's status text and messages.
std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// A program folder as the working directory, with jidelna.ini and a data directory.
class MainWindowTest : public testing::Test {
 protected:
  // The program folder becomes the working directory because the window finds jidelna.ini, the
  // data directories and the template tables relative to it; leftovers of an earlier run are
  // removed first.
  void SetUp() override {
    previous = fs::current_path();
    folder = fs::temp_directory_path() / ("tform1_" + std::to_string(::getpid()) + "_" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  void TearDown() override {
    // The window is destroyed before the working directory is restored and its folder removed.
    form.reset();
    fs::current_path(previous);
    fs::remove_all(folder);
  }

  // Binary mode keeps the CRLF line ends as written.
  void WriteSettings(const std::string& text) { std::ofstream("jidelna.ini", std::ios::binary) << text; }
  // A data directory with an empty diner table in the present layout.
  void MakeDataDirectory(const std::string& name) {
    // The data directory is named without a trailing backslash here, unlike the cestaDat the
    // window derives.
    fs::create_directories(name);
    TDsDatabase db;
    db.SetDatabaseName(name);
    CreateCanteenTable(db, CanteenTable::Zaci);
  }
  TForm1& Start() {
    // The new window is constructed before make_unique's result replaces and destroys any earlier
    // window; Form1 is pointed at the new one.
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    return *form;
  }
  bool Visible(const char* item) { return form->MenuItem(item)->isVisible(); }
  bool Enabled(const char* item) { return form->MenuItem(item)->isEnabled(); }

  fs::path previous;
  fs::path folder;
  // Collects the messages and modal windows shown during the test so the test can inspect them.
  ScriptedMessages messages;
  // Declared after messages, so in any case the window is destroyed before the message service.
  std::unique_ptr<TForm1> form;
};

// Every menu item is reachable by its component name with its Czech caption, the seven separators
// N1 to N7 are separators, and the top-level menus come in this order.
TEST_F(MainWindowTest, MenuHoldsEveryItemUnderItsComponentName) {
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  EXPECT_EQ(f.windowTitle(), "Jidelna");
  struct {
    const char* name;
    const char* caption;
  } items[] = {
      {"Zaloen1", "Založení"}, {"Oprava1", "Oprava"}, {"Tisk2", "Tisk karty"}, {"iskseznamu1", "Tisk seznamu"},
      {"Hledatip1", "Hledat čip"}, {"Strvnka1", "Strávníka"}, {"dy2", "Třídy - celé"},
      {"Odhlaskatridyzaka1", "Třídy - strávníka"}, {"rvalodhlky1", "Trvalé odhlášky"}, {"Terminl1", "Terminál"},
      {"Internet1", "Internet"}, {"Poetporc1", "Počet porcí"}, {"Pehledtdy1", "Přehled třídy"},
      {"Vytovn1", "Vyúčtování"}, {"VkazDPH1", "Výkaz DPH"}, {"Ostatnceny1", "Ostatní ceny"},
      {"Vpisneplati1", "Výpis neplatičů"}, {"Zpishrady1", "Zápis úhrady"}, {"Uhradazbanky1", "Úhrada z banky"},
      {"Uhradafaktur1", "Úhrada faktur"}, {"Uhradasporoiro1", "Úhrada sporožiro"},
      {"Uhradaslozenky1", "Úhrada složenky"}, {"Jidelnicek1", "Jídelníček"}, {"Zlohovn1", "Zálohování"},
      {"Skola1", "Škola"}, {"Svtky1", "Svátky"}, {"Denk1", "Deník"}, {"dy1", "Třídy"}, {"Novceny1", "Nové ceny"},
      {"kolnrok1", "Školní rok"}, {"Popisprogramu1", "Popis programu"},
      {"Kontrolanovverze1", "Kontrola nové verze"}, {"Opravdu1", "Opravdu"}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.name);
    QAction* action = f.MenuItem(item.name);
    ASSERT_NE(action, nullptr);
    // Captions are compared as Unicode strings, so the literal is read as UTF-8.
    EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
  }
  for (const char* separator : {"N1", "N2", "N3", "N4", "N5", "N6", "N7"})
    EXPECT_TRUE(f.MenuItem(separator) && f.MenuItem(separator)->isSeparator()) << separator;
  QStringList menus;
  for (QAction* menu : f.menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus.join(","), QString::fromUtf8("Karta,Odhláška,Tisk,Úhrada,Servis,Pomoc,Konec"));
}

// Index 0, index 6 and no [TFrok] section (the reader's default index 1); each case adds a
// terminal folder and an organisation number so the exchange items are visible and only their
// enabled state varies.
TEST_F(MainWindowTest, StartUpTakesTheYearFromTheSettings) {
  struct {
    const char* settings;
    const char* status;
    const char* dataDir;
    bool exchanges;
  } cases[] = {{"[TFrok]\r\nsuiComboBox1_ItemIndex=0\r\n", "Školní rok 2007-2008", "data20072008\\", false},
               {"[TFrok]\r\nsuiComboBox1_ItemIndex=6\r\n", "Školní rok 2013-2014", "data20132014\\", true},
               {"", "Školní rok 2008-2009", "data20082009\\", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    WriteSettings(std::string(c.settings) + "[Lusena]\r\ncesta=c:\\term\\\r\n[TFskola]\r\nsuiEdit9_Text=123\r\n");
    // The first 12 characters drop the trailing backslash: "data20072008\\" becomes
    // "data20072008".
    MakeDataDirectory(std::string(c.dataDir).substr(0, 12));
    TForm1& f = Start();
    EXPECT_EQ(f.StatusText(), U(c.status));
    EXPECT_EQ(f.cestaDat, c.dataDir);
    // The window's database points at the same directory text as cestaDat, backslash included.
    EXPECT_EQ(f.DsDatabase1().DatabaseName(), c.dataDir);
    EXPECT_EQ(Enabled("Terminl1"), c.exchanges);
    EXPECT_EQ(Enabled("Internet1"), c.exchanges);
    // A usable index and an existing data directory give a silent start.
    EXPECT_TRUE(messages.Shown().empty());
  }
}

// Organisation number without terminal folder: terminal, chip search and separator N1 hidden,
// internet shown but disabled at the default year, and the stored weekend flag with the default
// single meal type.
TEST_F(MainWindowTest, NoTerminalFolderWithOrganisationNumber) {
  WriteSettings("[TFskola]\r\nsuiEdit9_Text=70994234\r\n[TFdenik]\r\nsuiCheckBoxVikennd_Checked=True\r\n");
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  EXPECT_FALSE(Visible("Terminl1"));
  EXPECT_FALSE(Visible("Hledatip1"));
  EXPECT_FALSE(Visible("N1"));
  EXPECT_TRUE(Visible("Internet1"));
  EXPECT_FALSE(Enabled("Internet1"));
  EXPECT_TRUE(Visible("Jidelnicek1"));
  EXPECT_TRUE(f.jidlaVikend);
  EXPECT_EQ(f.pocetJidel, 1);
}

// Both year directories exist so that switching to index 5 finds its data.
TEST_F(MainWindowTest, ChoosingTheYearAgainShowsTheSavingsBankItemOnceTheAccountIsSet) {
  MakeDataDirectory("data20082009");
  MakeDataDirectory("data20122013");
  TForm1& f = Start();
  EXPECT_FALSE(Visible("Uhradasporoiro1"));
  EXPECT_FALSE(f.sporozirOn);

  // The year window stores another year; meanwhile the account was set.
  f.Wire("kolnrok1", [&](TForm1&, int) {
    WriteSettings("[TFrok]\r\nsuiComboBox1_ItemIndex=5\r\n[TFskola]\r\nsuiEdit7_Text=1234567/0800\r\n"
                  "[Lusena]\r\ncesta=c:\\term\\\r\n");
  });
  f.MenuItem("kolnrok1")->trigger();
  EXPECT_TRUE(Visible("Uhradasporoiro1"));
  EXPECT_TRUE(f.sporozirOn);
  EXPECT_EQ(f.StatusText(), U("Školní rok 2012-2013"));
  EXPECT_EQ(f.cestaDat, "data20122013\\");
  // Hidden at the first start, hidden for the whole run.
  EXPECT_FALSE(Visible("Terminl1"));

  // An index outside the list at a later choice keeps the year the program runs in.
  f.Wire("kolnrok1", [&](TForm1&, int) { WriteSettings("[TFrok]\r\nsuiComboBox1_ItemIndex=9\r\n"); });
  f.MenuItem("kolnrok1")->trigger();
  EXPECT_EQ(f.skolniRokOd, 2012);
  EXPECT_EQ(f.skolniRokDo, 2013);
  EXPECT_EQ(f.cestaDat, "data20122013\\");
}

// Index 9 and the meal count "x" each give one Stop message, two in all, while the start goes on
// with the default year and one meal type.
TEST_F(MainWindowTest, UnusableYearIndexStartsOnTheDefaultYearAndSaysSo) {
  WriteSettings("[TFrok]\r\nsuiComboBox1_ItemIndex=9\r\n[TFdenik]\r\nsuiSpinEditPocetJidel_Value=x\r\n");
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  EXPECT_EQ(f.skolniRokOd, 2008);
  EXPECT_EQ(f.skolniRokDo, 2009);
  EXPECT_EQ(f.pocetJidel, 1);
  EXPECT_EQ(f.StatusText(), U("Školní rok 2008-2009"));
  ASSERT_EQ(messages.Shown().size(), 2u);
  for (const Message& m : messages.Shown()) EXPECT_EQ(m.icon, MessageIcon::Stop);
}

// A pipe as jidelna.ini would hang the start before any window: it is not waited on, the start goes on
// with the defaults, as for any settings file that cannot be read, and says which file it could not read.
TEST_F(MainWindowTest, ASettingsFileThatIsAPipeIsNamedAndTheDefaultsHold) {
  // Opening a named pipe for reading blocks until a writer appears, so a start that waited on it
  // would never finish.
  ASSERT_EQ(::mkfifo("jidelna.ini", 0666), 0);
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  EXPECT_EQ(f.skolniRokOd, 2008);
  ASSERT_EQ(messages.Texts().size(), 1u);
  const std::string text = Cp1250ToUtf8(messages.Texts().front());
  // rfind with position 0 only matches at the start, so this checks a prefix.
  EXPECT_EQ(text.rfind("Soubor nastavení ", 0), 0u) << text;
  EXPECT_NE(text.find("jidelna.ini nelze přečíst"), std::string::npos) << text;
  EXPECT_EQ(messages.Shown().front().icon, MessageIcon::Stop);
}

// The old diner table has only ID and JMENO; the template zaci0.dbf in the program folder has the
// present layout. Start-up must bring the table to that layout, keep the record, keep the old
// table as zaci_zal.dbf and hide the progress bar when done.
TEST_F(MainWindowTest, StartUpUpgradesAnOldDinerTableAndHidesTheProgressBar) {
  fs::create_directories("data20082009");
  TDsDatabase db;
  db.SetDatabaseName("data20082009\\");
  {
    TDsDbfTable old;
    old.SetDatabase(&db);
    old.SetTableName("ZACI.DBF");
    old.FieldDefs().AddNumeric("ID", 6, 0);
    old.FieldDefs().Add("JMENO", ftString, 30);
    old.CreateTable();
    old.Open();
    // The name is given as CP1250 bytes, the table's encoding.
    old.AppendRecord({Variant(int64_t{7}), Variant(std::string("Nov\xE1k"))});
    old.Close();
  }
  TDsDatabase program;
  // "." is the working directory, where the template lives.
  program.SetDatabaseName(".");
  TDsDbfTable templ;
  templ.SetDatabase(&program);
  templ.SetTableName("zaci0.dbf");
  templ.FieldDefs() = TableDefinition(CanteenTable::Zaci);
  templ.CreateTable();

  TForm1& f = Start();
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_FALSE(f.suiProgressBar1->isVisible());
  f.DbfZa().Open();
  // TELEFON is absent from the old table, so finding it shows the upgrade took place.
  EXPECT_NE(f.DbfZa().FindField("TELEFON"), nullptr);
  EXPECT_EQ(f.DbfZa().FieldByName("ID").AsInteger(), 7);
  f.DbfZa().Close();
  EXPECT_TRUE(fs::exists("data20082009/zaci_zal.dbf"));
}

// Three start-ups that each report one problem: no template, no data directory, and a directory
// whose diner table cannot be opened.
TEST_F(MainWindowTest, MissingTemplateOrDataDirectoryIsReported) {
  fs::create_directories("data20082009");
  TDsDatabase db;
  db.SetDatabaseName("data20082009\\");
  TDsDbfTable old;
  old.SetDatabase(&db);
  old.SetTableName("ZACI.DBF");
  old.FieldDefs().AddNumeric("ID", 6, 0);
  old.CreateTable();
  Start();
  ASSERT_EQ(messages.Shown().size(), 1u);
  // The old table needs upgrading but the program folder holds no zaci0.dbf, so the message names
  // the template.
  EXPECT_NE(messages.Shown()[0].text.find("zaci0.dbf"), std::string::npos);
  // Destroyed before the next start so only one window reads the folder.
  form.reset();

  // Without the data directory the message names the folder in Czech; the start-up work has taken effect.
  messages.Clear();
  fs::remove_all("data20082009");
  TForm1& f = Start();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_EQ(messages.Shown()[0].text,
            U("Složka dat školního roku ") + (folder / "data20082009").string() +
                U(" neexistuje.\nZvolte jiný školní rok (Servis - Školní rok) nebo obnovte data ze zálohy."));
  // The status text is still set, so the year was applied even though its data is absent.
  EXPECT_EQ(f.StatusText(), U("Školní rok 2008-2009"));
  form.reset();

  // A folder whose diner table cannot be opened: the folder first, then the engine's message.
  messages.Clear();
  fs::create_directories("data20082009");
  Start();
  ASSERT_EQ(messages.Shown().size(), 1u);
  const std::string text = messages.Shown()[0].text;
  EXPECT_EQ(text.rfind(U("Data školního roku ve složce ") + (folder / "data20082009").string() + U(" nelze otevřít.\n"), 0),
            0u)
      << text;
  // Text follows the first line break: the engine's own message is not empty.
  EXPECT_GT(text.size(), text.find('\n') + 1);
}

TEST_F(MainWindowTest, EveryItemOfTheCanteenIsWiredAndAnUnwiredOneDoesNothing) {
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  for (const char* item : {"Strvnka1", "Zaloen1", "Oprava1", "Tisk2", "dy1", "dy2", "kolnrok1", "Terminl1",
                           "Internet1", "Hledatip1", "Zlohovn1"})
    EXPECT_TRUE(f.IsWired(item)) << item;
  // An empty opener leaves the item connected but doing nothing: no message and no modal window.
  f.Wire("Strvnka1", {});
  f.MenuItem("Strvnka1")->trigger();
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_TRUE(messages.ModalWindows().empty());
}

// OpenModal opens the window type as a modal dialog owned by the main window; the OnModal hook
// reads the owner while the dialog is up.
TEST_F(MainWindowTest, WiredItemOpensItsWindowWithTheMainWindowAsOwner) {
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  f.Wire("Strvnka1", OpenModal<TFzkouska>);
  QWidget* owner = nullptr;
  messages.OnModal([&](QDialog& window) { owner = window.parentWidget(); });
  f.MenuItem("Strvnka1")->trigger();
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TFzkouska"});
  EXPECT_EQ(owner, &f);
}

// Card items first let the user pick a diner; only a confirmed pick calls the item's opener.
TEST_F(MainWindowTest, CardItemsOpenTheDinerTheyPickedOrNothing) {
  MakeDataDirectory("data20082009");
  {
    TDsDatabase db;
    db.SetDatabaseName("data20082009\\");
    TDsDbfTable zaci;
    zaci.SetDatabase(&db);
    zaci.SetTableName("ZACI.DBF");
    zaci.Open();
    // Three diners with IDs 1 to 3 in two classes, appended out of order.
    for (auto [id, name, trida] : {std::tuple{1, "Zeman", "2A"}, {2, "Adam", "2A"}, {3, "Bra", "1A"}}) {
      zaci.Append();
      zaci.FieldByName("ID").SetAsInteger(id);
      zaci.FieldByName("JMENO").SetAsString(name);
      zaci.FieldByName("TRIDA").SetAsString(trida);
      zaci.Post();
    }
  }
  TForm1& f = Start();
  std::vector<int> opened;
  bool tableOpen = false;
  // Records the tag each call receives and whether the diner table is open while the opener runs.
  TForm1::WindowOpener card = [&](TForm1& owner, int tag) {
    opened.push_back(tag);
    tableOpen = owner.DbfZa().Active();
  };
  f.Wire("Oprava1", card);
  f.Wire("Tisk2", card);

  // The pick list, and a cancelled pick: nothing opens.
  std::vector<std::string> list;
  // The search receives the query of diners and the field to show; returning false means the pick
  // was cancelled.
  f.SetDinerSearch([&](SqlMemQuery& query, const std::string& field) {
    for (query.First(); !query.Eof(); query.Next()) list.push_back(query.AsString(field));
    return false;
  });
  f.MenuItem("Oprava1")->trigger();
  // Name and class padded to their fields' widths (JMENO 30, TRIDA 3).
  auto tjm = [](std::string name, std::string trida) {
    name.resize(30, ' ');
    trida.resize(3, ' ');
    return name + " # " + trida;
  };
  // Sorted by class, then by name: Bra in 1A comes before Adam and Zeman in 2A.
  EXPECT_EQ(list, (std::vector<std::string>{tjm("Bra", "1A"), tjm("Adam", "2A"), tjm("Zeman", "2A")}));
  f.MenuItem("Tisk2")->trigger();
  EXPECT_TRUE(opened.empty());
  // A cancelled pick leaves RaDBSearch1Tag at 0.
  EXPECT_EQ(f.RaDBSearch1Tag, 0);

  // A confirmed pick opens the card of that diner, with the diner table open around it.
  f.SetDinerSearch([](SqlMemQuery& query, const std::string&) {
    query.SetRecNo(1);
    return true;
  });
  f.MenuItem("Tisk2")->trigger();
  EXPECT_EQ(opened, std::vector<int>{2});
  EXPECT_TRUE(tableOpen);
  // The diner table is open only around the opener and closed again once it returns.
  EXPECT_FALSE(f.DbfZa().Active());
  EXPECT_TRUE(messages.Shown().empty());
}

// Replaces the version check: it copies the request it receives, notes whether a visible working
// window (Tpracuji) is on screen at that moment, and returns the preset result character.
class FakeChecker : public VersionChecker {
 public:
  explicit FakeChecker(char result, VersionCheckRequest* seen, bool* workingShown)
      : result_(result), seen_(seen), working_shown_(workingShown) {}
  char KontrolaVerze(const VersionCheckRequest& request) override {
    *seen_ = request;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<Tpracuji*>(w) && w->isVisible()) *working_shown_ = true;
    return result_;
  }

 private:
  char result_;
  VersionCheckRequest* seen_;
  bool* working_shown_;
};

// The request is built from [LogON]: a port of 21 when none is stored, passive mode on, and a
// fixed remote folder. 'N', 'E' and 'A' each give one message with their icon, while an unknown
// result gives none; the working window is up during the check and gone afterwards.
TEST_F(MainWindowTest, VersionCheckTellsTheResultAndNeverStartsTheDownload) {
  WriteSettings("[LogON]\r\nFTP=ftp.example.org\r\nFTPuser=skola\r\nFTPpassword=tajne\r\nFTPpassive=false\r\n");
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  struct {
    char result;
    const char* text;  // start of the message; nullptr = none
    MessageIcon icon;
  } cases[] = {{'N', "Není nová verze.", MessageIcon::Information},
               {'E', "Chyba připojení.", MessageIcon::Stop},
               {'A', "Byla stažena nová verze programu Jidelna.", MessageIcon::Information},
               {'?', nullptr, MessageIcon::Information}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    messages.Clear();
    VersionCheckRequest seen;
    bool workingShown = false;
    // Each case hands a new checker to the window, which then owns it.
    f.SetVersionChecker(std::make_unique<FakeChecker>(c.result, &seen, &workingShown));
    f.MenuItem("Kontrolanovverze1")->trigger();
    EXPECT_TRUE(workingShown);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<Tpracuji*>(w) && w->isVisible());
    EXPECT_EQ(seen.host, "ftp.example.org");
    EXPECT_EQ(seen.user, "skola");
    EXPECT_EQ(seen.password, "tajne");
    EXPECT_EQ(seen.port, "21");
    EXPECT_TRUE(seen.passive);  // only exactly "False" switches passive mode off
    EXPECT_EQ(seen.remoteFolder, "kalvio/duzuruv");
    if (!c.text) {
      EXPECT_TRUE(messages.Shown().empty());
      continue;
    }
    ASSERT_EQ(messages.Shown().size(), 1u);
    // Only the start of the message is compared.
    EXPECT_EQ(messages.Shown()[0].text.rfind(U(c.text), 0), 0u);
    EXPECT_EQ(messages.Shown()[0].icon, c.icon);
    EXPECT_TRUE(f.isVisible());  // the program goes on running
  }
}

// The message after a download names setupjid.exe with the absolute path of the program folder,
// converted to CP1250.
TEST_F(MainWindowTest, DownloadedUpdateIsNamedWithItsFullPath) {
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  VersionCheckRequest seen;
  bool workingShown = false;
  f.SetVersionChecker(std::make_unique<FakeChecker>('A', &seen, &workingShown));
  f.MenuItem("Kontrolanovverze1")->trigger();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_NE(messages.Shown()[0].text.find(Utf8ToCp1250((fs::current_path() / "setupjid.exe").string())),
            std::string::npos);
}

// Help opens jidelna.pdf by its relative name through the shell without any message; Opravdu1 then
// closes the main window.
TEST_F(MainWindowTest, HelpOpensTheManualAndOpravduClosesTheWindow) {
  MakeDataDirectory("data20082009");
  std::ofstream("jidelna.pdf") << "%PDF-1.4\n";
  TForm1& f = Start();
  // Created after the window, it collects what the window asks the shell to open from then on.
  RecordedShell shell;
  f.MenuItem("Popisprogramu1")->trigger();
  EXPECT_EQ(shell.Opened(), std::vector<std::string>{"jidelna.pdf"});
  EXPECT_TRUE(messages.Shown().empty());
  f.MenuItem("Opravdu1")->trigger();
  EXPECT_FALSE(f.isVisible());
}

// The shared web connection goes where [WebDB] of jidelna.ini says, not to this computer's default server.
TEST_F(MainWindowTest, TheWebConnectionTakesTheInstallationsServer) {
  MakeDataDirectory("data20082009");
  WriteSettings("[WebDB]\r\nHost=127.0.0.1\r\nPort=1\r\nDatabase=skola\r\nUser=kuchyne\r\nPassword=x\r\n");
  TForm1& f = Start();
  EXPECT_THROW(f.ZConnection1().Connect(), WebConnectError);  // nothing listens on port 1
  EXPECT_EQ(f.ZConnection1().Settings().host, "127.0.0.1");
  EXPECT_EQ(f.ZConnection1().Settings().port, 1u);
  EXPECT_EQ(f.ZConnection1().Settings().database, "skola");
  EXPECT_EQ(f.ZConnection1().Settings().user, "kuchyne");
}

// Without the manual, or without a program that shows PDF files, the user is told which is missing.
TEST_F(MainWindowTest, HelpSaysWhatIsMissing) {
  MakeDataDirectory("data20082009");
  TForm1& f = Start();
  RecordedShell shell;
  f.MenuItem("Popisprogramu1")->trigger();
  EXPECT_TRUE(shell.Opened().empty());
  std::ofstream("jidelna.pdf") << "%PDF-1.4\n";
  // The recorded shell now reports that the file could not be opened.
  shell.SetResult(false);
  f.MenuItem("Popisprogramu1")->trigger();
  EXPECT_EQ(shell.Opened(), std::vector<std::string>{"jidelna.pdf"});
  ASSERT_EQ(messages.Shown().size(), 2u);
  EXPECT_EQ(messages.Shown()[0].text, ManualMissingText());
  EXPECT_EQ(messages.Shown()[1].text, NoManualViewerText());
  EXPECT_NE(messages.Shown()[0].text.find("jidelna.pdf"), std::string::npos);
  for (const Message& shown : messages.Shown()) EXPECT_EQ(shown.icon, MessageIcon::Stop);
}

}  // namespace
}  // namespace jidelna

#include "tform1_test.moc"
