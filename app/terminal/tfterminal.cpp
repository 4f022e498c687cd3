/*
 * Builds and runs the terminal dialog. Three radio items choose which exchange "OK" starts, and
 * two more buttons stop and start the terminals. Every action goes through RunExchange, which
 * builds a TerminalExchange from the dialog's database, the terminal folder read in FormShow and
 * the school year. It then runs one method of the exchange and shows any thrown exception as a
 * message. The busy_ flag is shared by RunExchange, closeEvent, reject and the "Zpet" handler: it
 * stops a second exchange from starting and keeps the window open during a wait, and
 * closeWhenDone_ holds a close request until the exchange ends.
 */
#include "app/terminal/tfterminal.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <utility>

#include "app/terminal/terminal_exchange.h"
#include "app/settings/settings.h"
#include "app/main_window/tform1.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/pause.h"
#include "platform/qt/bar_progress.h"
#include "platform/qt/push_button.h"

namespace jidelna {

// Delegates with the main window's database and school year, so Form1 must already exist.
TFterminal::TFterminal(QWidget* owner)
    : TFterminal(Form1->DsDatabase1(), Form1->skolniRokOd, owner) {}

// Only a pointer to the database is kept, so the database must outlive the dialog.
TFterminal::TFterminal(TDsDatabase& database, int skolniRokOd, QWidget* owner)
    : QDialog(owner), database_(&database), skolniRokOd_(skolniRokOd) {
  Build();
}

TFterminal::~TFterminal() = default;

void TFterminal::Build() {
  setObjectName("Fterminal");
  setWindowTitle(ToQString("Termin\xE1l"));

  suiRadioGroup1 = new QGroupBox(this);
  suiRadioGroup1->setObjectName("suiRadioGroup1");
  items_ = new QButtonGroup(this);
  auto* itemLayout = new QVBoxLayout(suiRadioGroup1);
  const char* captions[] = {"Aktualizace z termin\xE1lu", "P\xF8\xEDjem z termin\xE1lu", "Odesl\xE1n\xED do termin\xE1lu"};
  // The ids 0 to 2 given here are what ItemIndex returns and what suiButton1Click switches on.
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(ToQString(captions[i]), suiRadioGroup1);
    items_->addButton(item, i);
    itemLayout->addWidget(item);
  }
  // With the first item checked, ItemIndex gives 0 rather than -1 until the user picks another.
  SetItemIndex(0);

  auto makeButton = [this](const char* name, const char* caption, void (TFterminal::*handler)()) {
    auto* button = CreateButton(this, name, ToQString(caption));
    connect(button, &QPushButton::clicked, this, handler);
    return button;
  };
  suiButton1 = makeButton("suiButton1", "OK", &TFterminal::suiButton1Click);
  suiButton2 = makeButton("suiButton2", "Zpet", &TFterminal::suiButton2Click);
  suiButton3 = makeButton("suiButton3", "Stop termin\xE1lu", &TFterminal::suiButton3Click);
  suiButton4 = makeButton("suiButton4", "Start termin\xE1lu", &TFterminal::suiButton4Click);

  suiProgressBar1 = CreateHiddenProgressBar(this, "suiProgressBar1");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* terminals = new QHBoxLayout;
  terminals->addWidget(suiButton3);
  terminals->addWidget(suiButton4);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(suiRadioGroup1);
  layout->addLayout(buttons);
  layout->addLayout(terminals);
  layout->addWidget(suiProgressBar1);
}

// checkedId is -1 when no item is checked, and suiButton1Click's default case then does nothing.
int TFterminal::ItemIndex() const { return items_->checkedId(); }

void TFterminal::SetItemIndex(int index) {
  // An index with no button, such as 3 or -1, leaves the current choice unchanged.
  if (QAbstractButton* item = items_->button(index)) item->setChecked(true);
}

void TFterminal::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show that the program requests rereads the terminal folder, so the folder is current
  // when the dialog is opened; a spontaneous show from the window system does not reread it.
  if (!event->spontaneous()) FormShow();
}

void TFterminal::FormShow() { cestaTerminalu = settings::TerminalFolder(OpenSettings()); }

void TFterminal::closeEvent(QCloseEvent* event) {
  // The close box during a wait leaves it: the exchange ends as when the terminals do not answer, and the
  // window closes after it (the exchange holds the tables and the log until then).
  if (busy_) {
    closeWhenDone_ = true;
    LeaveWaits();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFterminal::reject() {
  // Escape does nothing during an exchange, whereas the close box asks for a deferred close.
  if (!busy_) QDialog::reject();
}

void TFterminal::RunExchange(const std::function<bool(TerminalExchange&)>& work) {
  // The wait inside an exchange lets events through (closeEvent runs while busy_ is set), so a
  // second click can reach this point; this check drops it.
  if (busy_) return;
  busy_ = true;
  QPushButton* all[] = {suiButton1, suiButton2, suiButton3, suiButton4};
  bool enabled[4];
  for (int i = 0; i < 4; ++i) {
    // Each button's prior state is saved so the Stop/Start pair comes back as its handler left it.
    enabled[i] = all[i]->isEnabled();
    all[i]->setEnabled(false);
  }
  suiRadioGroup1->setEnabled(false);
  BarProgress progress(*suiProgressBar1, nullptr, false);
  bool done = false;
  try {
    // The exchange is built inside the try, so a throw from its constructor is reported as well.
    // It is destroyed before the buttons are re-enabled.
    TerminalExchange exchange(*database_, cestaTerminalu, skolniRokOd_, progress);
    done = work(exchange);
  } catch (const std::exception& error) {
    ShowError(error, kTerminalCaption);
  }
  // A failed exchange must not look finished: the bar stays full only after one that went through.
  if (!done) suiProgressBar1->setValue(suiProgressBar1->minimum());
  ResumeWaits();
  for (int i = 0; i < 4; ++i) all[i]->setEnabled(enabled[i]);
  suiRadioGroup1->setEnabled(true);
  busy_ = false;
  // std::exchange reads and clears the flag in one step, so the deferred close runs once. busy_ is
  // already false here, so closeEvent lets this close through.
  if (std::exchange(closeWhenDone_, false)) close();
}

void TFterminal::suiButton1Click() {
  switch (ItemIndex()) {
    case 0: aktuPC(); break;
    // Receive always runs with mode 0 from this dialog.
    case 1: Prijem(0); break;
    case 2: Odeslani(); break;
    default: break;
  }
}

void TFterminal::suiButton2Click() {
  if (!busy_) close();
}

void TFterminal::suiButton3Click() {
  if (busy_) return;
  // Example: Stop saves itself as disabled, so RunExchange restores it disabled, and afterwards
  // Start is enabled whatever the outcome.
  suiButton3->setEnabled(false);
  RunExchange([](TerminalExchange& e) { return e.StopTerminalu(); });
  suiButton4->setEnabled(true);
}

void TFterminal::suiButton4Click() {
  if (busy_) return;
  suiButton4->setEnabled(false);
  RunExchange([](TerminalExchange& e) { return e.StartTerminalu(); });
  suiButton3->setEnabled(true);
}

void TFterminal::aktuPC() {
  RunExchange([](TerminalExchange& e) { return e.aktuPC(); });
}

void TFterminal::Prijem(int16_t mode) {
  RunExchange([mode](TerminalExchange& e) { return e.Prijem(mode); });
}

void TFterminal::Odeslani() {
  RunExchange([](TerminalExchange& e) { return e.Odeslani(); });
}

}  // namespace jidelna
