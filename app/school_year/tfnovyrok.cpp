/*
 * Builds the new-year window and runs the founding. The constructor lays out the two year labels,
 * three exclusive options and two buttons; the options' button ids 0..2 match NewYearKind, and the
 * two progress bars start hidden. suiButton1Click turns the labels, the checked option and
 * pocetJidel into a NewYearRequest and hands it to CreateSchoolYear with one BarProgress per bar.
 * It then reports the outcome. While that call runs, running_ is set, so a second click returns at
 * once and reject and closeEvent refuse to close the window.
 */
#include "app/school_year/tfnovyrok.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/school_year/school_year_creation.h"
#include "platform/qt/fit.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/bar_progress.h"

namespace jidelna {

TFnovyrok::TFnovyrok(QWidget* owner) : QDialog(owner) {
  setObjectName("TFnovyrok");
  setWindowTitle(QString::fromUtf8("Založení školního roku"));

  LabelNR = new QLabel(this);
  LabelNR->setObjectName("LabelNR");
  LabelVZ = new QLabel(this);
  LabelVZ->setObjectName("LabelVZ");

  suiRadioGroup1 = new QGroupBox(this);
  suiRadioGroup1->setObjectName("suiRadioGroup1");
  options_ = new QButtonGroup(this);
  options_->setExclusive(true);
  auto* optionsLayout = new QVBoxLayout(suiRadioGroup1);
  const char* captions[] = {"pouze založit čistý rok", "založit karty žáků podle vzoru", "úplná kopie dat podle vzoru"};
  for (int i = 0; i < 3; ++i) {
    auto* option = new QRadioButton(QString::fromUtf8(captions[i]), suiRadioGroup1);
    option->setObjectName(QString("suiRadioGroup1Item%1").arg(i));
    // The button id is the option's position in captions, and suiButton1Click casts it straight to
    // NewYearKind, so reordering the captions changes which kind is founded.
    options_->addButton(option, i);
    optionsLayout->addWidget(option);
  }

  suiButton1 = new QPushButton(QString::fromUtf8("Založit"), this);
  suiButton1->setObjectName("suiButton1");
  suiButton2 = new QPushButton(QString::fromUtf8("Zpět"), this);
  suiButton2->setObjectName("suiButton2");
  connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
  suiProgressBar1 = CreateHiddenProgressBar(this, "suiProgressBar1");
  suiProgressBar2 = CreateHiddenProgressBar(this, "suiProgressBar2");

  auto* years = new QFormLayout;
  years->addRow(QString::fromUtf8("nový rok"), LabelNR);
  years->addRow(QString::fromUtf8("vzorový rok"), LabelVZ);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(years);
  layout->addWidget(suiRadioGroup1);
  layout->addLayout(buttons);
  layout->addWidget(suiProgressBar1);
  layout->addWidget(suiProgressBar2);
  FitWindow(*this);
}

// No option is checked at construction, so this stays -1 until the user or SetItemIndex picks one.
int TFnovyrok::ItemIndex() const { return options_->checkedId(); }

void TFnovyrok::SetItemIndex(int index) {
  // An index with no button, anything outside 0..2, leaves the choice as it was.
  if (QAbstractButton* option = options_->button(index)) option->setChecked(true);
}

void TFnovyrok::suiButton1Click() {
  if (running_) return;
  // With no option chosen, the window closes as accepted and nothing is founded.
  if (ItemIndex() < 0) {
    accept();
    return;
  }
  NewYearRequest request;
  request.newYear = FromQString(LabelNR->text());
  request.modelYear = FromQString(LabelVZ->text());
  // ItemIndex is 0..2 here; for example, 1 becomes DinersFromModel.
  request.kind = static_cast<NewYearKind>(ItemIndex());
  request.mealKinds = pocetJidel;

  // The bars process window messages at every step; nothing may start the run a second time meanwhile.
  running_ = true;
  suiButton1->setEnabled(false);
  suiButton2->setEnabled(false);
  suiRadioGroup1->setEnabled(false);
  NewYearOutcome outcome;
  {
    // Both BarProgress objects live only in this block, so they are gone before the controls are
    // enabled again and the outcome is shown.
    BarProgress steps(*suiProgressBar1);
    BarProgress items(*suiProgressBar2);
    outcome = CreateSchoolYear(request, steps, items);
  }
  running_ = false;
  suiButton1->setEnabled(true);
  suiButton2->setEnabled(true);
  suiRadioGroup1->setEnabled(true);

  switch (outcome.result) {
    case NewYearResult::DirectoryNotCreated:
      // An existing or unmakeable directory gets a stop message with only a "Zpět" button, and the
      // window stays open.
      Messages().Show(kDefaultCaption, outcome.message, MessageIcon::Stop, {Utf8ToCp1250("Zpět")});
      return;
    case NewYearResult::Failed:
      ShowError(outcome.message);
      return;
    case NewYearResult::Created:
      break;
  }
  // A created year may still hold diners whose rows got price 0; they are listed in one note
  // before the window closes as accepted.
  if (const std::string note = DinersWithoutPricesText(outcome.dinersWithoutPrices); !note.empty()) ShowInfo(note);
  accept();
}

void TFnovyrok::suiButton2Click() { reject(); }

void TFnovyrok::reject() {
  // Esc and the "Zpět" button both end up here, and during a run both are ignored.
  if (!running_) QDialog::reject();
}

void TFnovyrok::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The title-bar close is ignored during a run as well, so the window is not taken down while
    // CreateSchoolYear is still reporting to its bars.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace jidelna
