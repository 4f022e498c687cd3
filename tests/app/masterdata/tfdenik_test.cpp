// The serving-days window: its row is posted however the window closes, its 29 settings are stored in
// [TFdenik], and the weekend switch goes to the main window at once.
#include "app/masterdata/tfdenik.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/settings/ini_file.h"
#include "app/settings/tables.h"
#include "platform/qt/colour_box.h"
#include "platform/data_controls/db_edits.h"
#include "tests/app/masterdata/masterdata_fixture.h"
#include "tests/platform/data_controls/typing.h"

namespace jidelna {
namespace {

// Opens TFdenik for 2008/2009 over the fixture's database. The window sets jidlaVikend from its
// weekend switch, as the first test checks.
class TFdenikTest : public MasterDataTest {
 protected:
  std::unique_ptr<TFdenik> Open() {
    return std::make_unique<TFdenik>(database, int16_t{2008}, int16_t{2009}, jidlaVikend);
  }
  // Types into a data-aware edit as the user would.
  static void Type(DbEdit& edit, const char* text) {
    edit.setText(text);
    // QLineEdit::setText does not emit textEdited, which Qt sends only for user edits. The signal
    // is therefore emitted by hand, so the edit handles the text as if it were typed.
    emit edit.textEdited(edit.text());
  }
  TDsDbfTable& Dni() {
    // Closing and reopening makes each call read the file as it now stands, after the window has
    // posted.
    dni.Close();
    Configure(dni, CanteenTable::Dni);
    dni.Open();
    return dni;
  }

  bool jidlaVikend = false;
  TDsDbfTable dni;
};

TEST_F(TFdenikTest, TheRowIsPostedAndTheWeekendPassedHoweverTheWindowCloses) {
  struct Way {
    const char* name;
    std::function<void(TFdenik&)> close;
  };
  const Way ways[] = {{"Zapsat", [](TFdenik& w) { w.suiButton1->click(); }},
                      {"frame", [](TFdenik& w) { w.close(); }},
                      {"left open", [](TFdenik&) {}}};
  // Each way raises days by one, so M9 becomes 16, 17 and 18 in turn and the weekend switch is on,
  // off, on. A value left over from the previous way therefore cannot make a check pass.
  int days = 15;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ++days;
    auto window = Open();
    // Runs while the window is modal; by then the row is already in edit.
    messages.OnModal([&](QDialog& w) {
      auto& form = static_cast<TFdenik&>(w);
      EXPECT_EQ(form.DbfDni.State(), dsEdit);
      Type(*form.EditMonths[0], std::to_string(days).c_str());  // "M9"
      Type(*form.EditMonths[4], "21");                            // "M1"
      form.suiCheckBoxVikennd->setChecked(days % 2 == 0);
      way.close(form);
    });
    Messages().ShowModal(*window);
    // However the window was closed, its table ends closed, the weekend flag has reached the
    // caller, and the single row holds the typed values.
    EXPECT_FALSE(window->DbfDni.Active());
    EXPECT_EQ(jidlaVikend, days % 2 == 0);
    EXPECT_EQ(Dni().FieldByName("M9").AsInteger(), days);
    EXPECT_EQ(Dni().FieldByName("M1").AsInteger(), 21);
    EXPECT_EQ(Dni().RecordCount(), 1);
    dni.Close();
  }
}

// "Datum" typed key by key: a two-digit year lies in 1930-2029; a day the month lacks, or a year not meant,
// is refused naming the field, and the window stays open until a date is put.
TEST_F(TFdenikTest, DatumTakesTwoDigitYearsAndNamesItselfInARefusal) {
  struct Case {
    const char* typed;
    TDateTime stored;
    std::string refusal;
  };
  // The two-digit years 96 and 08 become 1996 and 2008. 31.2.2009 names a day February lacks, and
  // 0096 is refused as a year; in both refused cases 1.9.2008 is then typed and stored.
  const Case cases[] = {
      {"19.7.96", EncodeDate(1996, 7, 19), ""},
      {"2.9.08", EncodeDate(2008, 9, 2), ""},
      {"31.2.2009", EncodeDate(2008, 9, 1), NotADateText("Datum", "31.2.2009")},
      {"19.7.0096", EncodeDate(2008, 9, 1), DateYearRefusedText("Datum", "19.7.0096")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.Clear();
    auto window = Open();
    messages.OnModal([&c](QDialog& w) {
      auto& form = static_cast<TFdenik&>(w);
      form.DBDateEdit1->setFocus();
      form.DBDateEdit1->selectAll();
      test::TypeKeys(*form.DBDateEdit1, c.typed);
      form.suiButton1->click();
      // An accepted date closes the window on the first click; a refused one keeps it open for the
      // retyped date.
      if (c.refusal.empty()) return;
      EXPECT_TRUE(form.isVisible());
      form.DBDateEdit1->selectAll();
      test::TypeKeys(*form.DBDateEdit1, "1.9.2008");
      form.suiButton1->click();
    });
    Messages().ShowModal(*window);
    // Exactly one refusal is shown for a refused date, and none for an accepted one.
    EXPECT_EQ(messages.Texts(), c.refusal.empty() ? std::vector<std::string>{} : std::vector{c.refusal});
    EXPECT_EQ(Dni().FieldByName("DATUM").AsDateTime(), c.stored);
    dni.Close();
  }
}

TEST_F(TFdenikTest, StoresAll29SettingsAndShowsThemAgain) {
  auto window = Open();
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFdenik&>(w);
    EXPECT_EQ(form.rokOD->text(), "2008");
    EXPECT_EQ(form.rokDO->text(), "2009");
    EXPECT_TRUE(form.rokOD->isReadOnly());
    EXPECT_EQ(form.size(), QSize(700, 335));
    // Leading and trailing spaces are dropped on storing, so the key suiEdit5_Text gets Oběd žák
    // without them.
    form.suiEdit[4]->setText(QString::fromUtf8(" Oběd žák "));
    form.suiSpinEditPocetJidel->setValue(2);
    // 0x0000FF is stored as 255 under suiColorBox2_Selected, while the untouched suiColorBox1
    // keeps the window colour.
    form.suiColorBox[1]->SetSelected(0x0000FF);
    form.suiComboBoxDPH->setCurrentIndex(1);
    form.suiCheckBoxVikennd->setChecked(true);
    form.suiButton1->click();
  });
  Messages().ShowModal(*window);
  IniFile ini("jidelna.ini");
  // Each stored property Name.Prop is written to [TFdenik] as the key Name_Prop.
  for (const std::string& prop : TFdenik::StoredProperties()) {
    std::string key = prop;
    key[key.find('.')] = '_';
    EXPECT_TRUE(ini.ValueExists("TFdenik", key)) << key;
  }
  EXPECT_EQ(TFdenik::StoredProperties().size(), 29u);
  EXPECT_EQ(ini.ReadString("TFdenik", "suiCheckBoxVikennd_Checked", ""), "True");
  EXPECT_EQ(ini.ReadString("TFdenik", "suiEdit5_Text", ""), U("Oběd žák"));
  EXPECT_EQ(ini.ReadString("TFdenik", "suiEdit1_Text", ""), U("Platí sám"));
  EXPECT_EQ(ini.ReadString("TFdenik", "suiEditJ1_Text", ""), U("Oběd"));
  EXPECT_EQ(ini.ReadString("TFdenik", "suiSpinEditPocetJidel_Value", ""), "2");
  EXPECT_EQ(ini.ReadString("TFdenik", "suiColorBox1_Selected", ""), "-2147483643");  // the window colour
  EXPECT_EQ(ini.ReadString("TFdenik", "suiColorBox2_Selected", ""), "255");
  EXPECT_EQ(ini.ReadString("TFdenik", "suiComboBoxDPH_ItemIndex", ""), "1");
  EXPECT_EQ(ini.ReadString("TFdenik", "suiSpinEditVybJ3_Value", ""), "1");

  // A second window reads the stored values back, the window colour included.
  auto again = Open();
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFdenik&>(w);
    EXPECT_EQ(form.suiColorBox[1]->Selected(), 0x0000FF);
    EXPECT_EQ(form.suiColorBox[0]->Selected(), ColourBox::kWindowColour);
    EXPECT_EQ(form.suiSpinEditPocetJidel->value(), 2);
    EXPECT_TRUE(form.suiCheckBoxVikennd->isChecked());
  });
  Messages().ShowModal(*again);
}

TEST_F(TFdenikTest, ABadDateKeepsTheWindowOpenUntilItIsPut) {
  auto window = Open();
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFdenik&>(w);
    // 32.13.2008 is no date: the first click is refused with a single message, and the window
    // stays open until 1.9.2008 is put.
    form.DBDateEdit1->setText("32.13.2008");
    emit form.DBDateEdit1->textEdited(form.DBDateEdit1->text());
    form.suiButton1->click();
    EXPECT_TRUE(form.isVisible());
    form.DBDateEdit1->setText("1.9.2008");
    emit form.DBDateEdit1->textEdited(form.DBDateEdit1->text());
    form.suiButton1->click();
  });
  Messages().ShowModal(*window);
  EXPECT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(Dni().FieldByName("DATUM").AsDateTime(), EncodeDate(2008, 9, 1));
}

// Serving days beyond the days of their month (September 30, February 2009 28) are refused, naming the
// month's field; nothing is written until they fit.
TEST_F(TFdenikTest, ServingDaysBeyondTheirMonthAreRefused) {
  struct Case {
    int edit;  // 0 "M9", 4 "M1", 5 "M2"
    const char* typed;
    const char* refusal;
  };
  // Each limit is its month's day count: September 30, February 2009 28 because 2009 is no leap
  // year, and January 31. -1 falls below the lower limit 0.
  const Case cases[] = {
      {0, "99", "M9: počet dnů výdeje musí být číslo od 0 do 30."},
      {0, "31", "M9: počet dnů výdeje musí být číslo od 0 do 30."},
      {5, "29", "M2: počet dnů výdeje musí být číslo od 0 do 28."},
      {4, "-1", "M1: počet dnů výdeje musí být číslo od 0 do 31."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.Clear();
    auto window = Open();
    // The field is found through the school-year month order, so edit 0 maps to M9. Its stored
    // value is kept to check that a refusal writes nothing.
    const std::string field = ServingDaysField(SchoolYearMonths()[c.edit]);
    const int stored = Dni().FieldByName(field).AsInteger();
    messages.OnModal([&](QDialog& w) {
      auto& form = static_cast<TFdenik&>(w);
      Type(*form.EditMonths[c.edit], c.typed);
      form.suiButton1->click();
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{U(c.refusal)});
      EXPECT_EQ(Dni().FieldByName(field).AsInteger(), stored);
      // A fitting 20 is accepted, and that click closes the window.
      Type(*form.EditMonths[c.edit], "20");
      form.suiButton1->click();
      EXPECT_FALSE(form.isVisible());
    });
    Messages().ShowModal(*window);
    EXPECT_EQ(Dni().FieldByName(field).AsInteger(), 20);
  }
}

}  // namespace
}  // namespace jidelna
