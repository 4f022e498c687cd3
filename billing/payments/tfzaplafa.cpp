/*
 * The invoice-payment window: the shared bulk window with a class row above it. The class is
 * picked through the class list and sent on as the selection of that class's invoice payers.
 */
#include "billing/payments/tfzaplafa.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/masterdata/tftridy.h"
#include "app/main_window/tform1.h"
#include "billing/payments/tfzapla_controls.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_action.h"

namespace jidelna {

// Takes the database, diner table, meal kinds and school year from the main window, and the class
// list from ClassList().
TFzaplaFa::TFzaplaFa(QWidget* owner)
    : TFzaplaFa(Form1->DsDatabase1(), Form1->DbfZa(), ClassList(), Form1->pocetJidel, Form1->skolniRokOd,
                Form1->skolniRokDo, owner) {}

TFzaplaFa::TFzaplaFa(TDsDatabase& database, TDsDbfTable& dbfZa, TFtridy& classList, int16_t pocetJidel,
                     int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner)
    : TFzaplaBulk(database, dbfZa, pocetJidel, skolniRokOd, skolniRokDo, owner), classList_(classList) {
  // The class row is built before Build, because Build puts the caller's rows first.
  auto* rows = new QGridLayout;
  EditTRIDA = ReadOnlyField(this, "EditTRIDA");
  suiButton4 = new QPushButton("?", this);
  suiButton4->setObjectName("suiButton4");
  suiButton4->setAutoDefault(false);
  suiButton4->setFixedWidth(24);
  connect(suiButton4, &QPushButton::clicked, this, &TFzaplaFa::suiButton4Click);
  rows->addWidget(new QLabel(QString::fromUtf8("Třída"), this), 0, 0);
  rows->addWidget(EditTRIDA, 0, 1);
  rows->addWidget(suiButton4, 0, 2);
  Build(QString::fromUtf8("Zápis zaplacení faktury"), "FzaplaFa", rows);
}

TFzaplaFa::~TFzaplaFa() = default;

void TFzaplaFa::suiButton4Click() {
  std::string trida;
  bool picked = false;
  // picked stays false when the picker's action does not run through or no class is picked. The
  // class field then keeps its text.
  RunDataAction([&] {
    picked = PickClass(classList_, [&](TDsDbfTable& row) { trida = row.FieldByName("TRIDA").AsString(); });
  });
  if (picked) EditTRIDA->setText(ToQString(trida));
}

PayerSelection TFzaplaFa::Selection() const {
  // The class text is passed as it stands, an empty field included.
  return PayerSelection::ClassInvoices(FromQString(EditTRIDA->text()));
}

void TFzaplaFa::Clear() {
  // Clears the shared fields, then the class.
  TFzaplaBulk::Clear();
  EditTRIDA->clear();
}

}  // namespace jidelna
