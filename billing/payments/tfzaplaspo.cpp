/*
 * The savings-bank payment window: the shared bulk window with no rows of its own and a fixed
 * selection.
 */
#include "billing/payments/tfzaplaspo.h"

#include "app/main_window/tform1.h"

namespace jidelna {

TFzaplaSpo::TFzaplaSpo(QWidget* owner)
    : TFzaplaSpo(Form1->DsDatabase1(), Form1->DbfZa(), Form1->pocetJidel, Form1->skolniRokOd, Form1->skolniRokDo,
                 owner) {}

TFzaplaSpo::TFzaplaSpo(TDsDatabase& database, TDsDbfTable& dbfZa, int16_t pocetJidel, int16_t skolniRokOd,
                       int16_t skolniRokDo, QWidget* owner)
    : TFzaplaBulk(database, dbfZa, pocetJidel, skolniRokOd, skolniRokDo, owner) {
  // nullptr: there are no extra rows above the shared ones.
  Build(QString::fromUtf8("Zápis zaplacení sporožiro"), "FzaplaSpo", nullptr);
}

TFzaplaSpo::~TFzaplaSpo() = default;

}  // namespace jidelna
