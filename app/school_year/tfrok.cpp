/*
 * Builds the year window and handles its choice. The combo lists every SchoolYearText entry, and
 * each time the program shows the window, FormShow selects the stored index. "Vyber" parses the
 * chosen text; for a year that has a data directory, it stores the index through
 * StoreSchoolYearChoice and accepts. Otherwise it asks whether to found the year, and on consent
 * it opens TFnovyrok with the new year, the main window's current year as model and its meal-kind
 * count. The year window stays open after the new-year window closes.
 */
#include "app/school_year/tfrok.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/school_year/school_year.h"
#include "app/settings/settings.h"
#include "app/main_window/startup.h"
#include "app/school_year/tfnovyrok.h"
#include "app/main_window/tform1.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"

namespace jidelna {

TFrok::TFrok(QWidget* owner) : QDialog(owner) {
  setObjectName("TFrok");
  setWindowTitle(QString::fromUtf8("Školní rok"));

  suiComboBox1 = new QComboBox(this);
  suiComboBox1->setObjectName("suiComboBox1");
  for (int index = 0; index < kSchoolYearItems; ++index) suiComboBox1->addItem(ToQString(SchoolYearText(index)));
  suiButton1 = new QPushButton("Vyber", this);
  suiButton1->setObjectName("suiButton1");
  suiButton2 = new QPushButton(QString::fromUtf8("Zpět"), this);
  suiButton2->setObjectName("suiButton2");
  connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(suiComboBox1);
  layout->addLayout(buttons);
}

void TFrok::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; only a show done by the program reads the stored year again, so a selection the user
  // has not stored yet is not reset then.
  if (!event->spontaneous()) FormShow();
}

void TFrok::FormShow() {
  int index = settings::SchoolYearIndex(OpenSettings());
  // A stored index beyond the list would leave no year selected.
  if (index < 0 || index >= kSchoolYearItems) index = kDefaultYearIndex;
  suiComboBox1->setCurrentIndex(index);
  suiComboBox1->setEnabled(true);
}

void TFrok::suiButton1Click() {
  const std::string yearText = FromQString(suiComboBox1->currentText());
  // Text that does not parse as a school year does nothing, and the window stays open.
  if (!ParseSchoolYear(yearText)) return;
  if (!SchoolYearDirectoryExists(yearText)) {
    OfferNewYear(yearText);
    return;
  }
  try {
    // Storing can throw; the error is then shown and the window is not accepted.
    StoreSchoolYearChoice(suiComboBox1->currentIndex());
  } catch (const std::exception& error) {
    ShowError(error);
    return;
  }
  accept();
}

void TFrok::OfferNewYear(const std::string& yearText) {
  const int answer = Messages().Show(kDefaultCaption, Utf8ToCp1250("POZOR! Tento školní rok nebyl nalezen.\rZaložit nový?"),
                                     MessageIcon::Stop, {Utf8ToCp1250("Založit"), Utf8ToCp1250("Zpět")});
  if (answer != 1) return;
  TFnovyrok window(this);
  window.LabelNR->setText(ToQString(yearText));
  // Without the main window, the model-year label stays empty and pocetJidel keeps its default of
  // 1.
  if (Form1) {
    window.LabelVZ->setText(
        ToQString(std::to_string(Form1->skolniRokOd) + "-" + std::to_string(Form1->skolniRokDo)));
    window.pocetJidel = Form1->pocetJidel;
  }
  // The call returns only after the new-year window closes. A year founded there is not stored
  // here, so the user has to press "Vyber" again to choose it.
  Messages().ShowModal(window);
}

void TFrok::suiButton2Click() { reject(); }

}  // namespace jidelna
