/*
 * Runs the card-reader dialog. Build lays the visible input field over a hidden second field and
 * filters both for key and focus events. Enter moves on like Tab, and leaving the input field runs
 * suiEdit1Exit. That method asks CardReader who holds the typed code. A held card is reported and
 * the dialog stays open. In the "karta" search mode the card's history is listed, or its absence
 * is reported. The dialog then accepts with the code in kodKarty. ReadFreeCardCode shows the
 * dialog modally and returns kodKarty.
 */
#include "app/diners/tfctecka.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/main_window/tform1.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_grid.h"

namespace jidelna {

namespace {

constexpr const char* kCaption = "Jidelna";

}  // namespace

// Uses the main window's database connection.
TFctecka::TFctecka(QWidget* owner) : TFctecka(Form1->DsDatabase1(), owner) {}

TFctecka::TFctecka(TDsDatabase& database, QWidget* owner) : QDialog(owner), reader_(database) { Build(); }

TFctecka::~TFctecka() = default;

void TFctecka::Build() {
  setObjectName("Fctecka");
  setWindowTitle(ToQString(Utf8ToCp1250("Čtečka")));
  resize(260, 70);
  // Edit1 lies under the input field and follows it in the tab order, so the reader's closing Enter
  // (taken as Tab) leaves the input field for it.
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  suiEdit1 = new QLineEdit(this);
  suiEdit1->setObjectName("suiEdit1");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(suiEdit1);
  // Edit1 is kept out of the layout: it is placed by hand at the input field's height and lowered,
  // so it stays behind suiEdit1.
  Edit1->setGeometry(24, 24, 200, suiEdit1->sizeHint().height());
  Edit1->lower();
  setTabOrder(suiEdit1, Edit1);
  suiEdit1->installEventFilter(this);
  Edit1->installEventFilter(this);
  suiEdit1->setFocus();
}

bool TFctecka::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Both Return and keypad Enter move on. Returning true keeps the key from the line edit and
    // from the dialog's own Enter handling.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == suiEdit1) {
    // Another window taking the focus (a message box, another program) is no leaving of the field.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) suiEdit1Exit();
  }
  return QDialog::eventFilter(watched, event);
}

void TFctecka::suiEdit1Exit() {
  // checking_ stops a second run while this run's message boxes or history list move the focus. A
  // hidden dialog, for instance one already accepted, has nothing to check.
  if (checking_ || !isVisible()) return;
  checking_ = true;
  // Reset clears the flag on every way out, the early returns included.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{checking_};

  const std::string code = CardCodeFromInput(FromQString(suiEdit1->text()));
  std::optional<CardOwner> owner;
  // If the lookup fails, the dialog stays open and kodKarty keeps its input value.
  if (!RunDataAction([&] { owner = reader_.FindOwner(code); })) return;
  // A card that someone holds is never handed back: its owner is shown, and the reader waits for
  // another card.
  if (owner) {
    ShowError(CardOwnerText(*owner), kCaption);
    return;
  }
  // Only the search mode looks into the history. From the diner card, a free code goes straight to
  // acceptance.
  if (kodKarty == "karta") {
    bool held = false;
    if (!RunDataAction([&] { held = reader_.OpenHistory(code); })) return;
    if (held) {
      TFsezncipu list(reader_.DbfK, this);
      Messages().ShowModal(list);
      // The history is closed after the list is dismissed; the outcome is not checked, since
      // nothing follows from it.
      RunDataAction([&] { reader_.CloseHistory(); });
    } else {
      ShowError(NobodyHasCardText(), kCaption);
    }
  }
  reader_.CloseDiners();
  // kodKarty is written only here, so a dialog closed any other way returns its input value, which
  // is empty from the diner card.
  kodKarty = code;
  done(QDialog::Accepted);
}

TFsezncipu::TFsezncipu(TDataSet& history, QWidget* owner) : QDialog(owner) {
  setObjectName("Fsezncipu");
  setWindowTitle(ToQString(Utf8ToCp1250("Seznam uživatelů čipu")));
  resize(640, 240);
  suiDBGrid1 = new DbGrid(this);
  suiDBGrid1->setObjectName("suiDBGrid1");
  // The card history only grows: the list shows it and leaves it as it is.
  suiDBGrid1->SetEditing(false);
  suiDBGrid1->SetDataSet(&history);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(suiDBGrid1);
}

std::string ReadFreeCardCode(TDsDatabase& database, QWidget* owner) {
  TFctecka reader(database, owner);
  Messages().ShowModal(reader);
  return reader.kodKarty;
}

}  // namespace jidelna
