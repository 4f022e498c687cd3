// Which window each menu item of the main window opens. One line per item, for example
//   form.Wire("Strvnka1", OpenModal<TFodhlzaka>);
// Every item without a handler of its own is wired here or in billing/billing_wiring.cpp. The class list
// is the one window that lives for the whole run; its line shows it with the tag it is given and resets it:
//   form.Wire("dy1", [](TForm1&, int tag) { Ftridy->Tag = tag; Messages().ShowModal(*Ftridy); Ftridy->Tag = 0; });
// The billing windows are wired by the program entry, since the billing library builds on this one.
#include "app/main_window/tform1.h"

#include "app/search/diner_picker.h"
#include "app/diners/tfctecka.h"
#include "app/diners/tfkarta.h"
#include "app/diners/tfkartatisk.h"
#include "app/masterdata/tfdenik.h"
#include "app/masterdata/tfjidelnicek.h"
#include "app/masterdata/tfnceny.h"
#include "app/masterdata/tfskola.h"
#include "app/masterdata/tfsvatky.h"
#include "app/web/tfinternet.h"
#include "app/terminal/tfterminal.h"
#include "app/masterdata/tftridy.h"
#include "app/orders/tfodhltridy.h"
#include "app/orders/tfodhltrsez.h"
#include "app/orders/tfodhlzaka.h"
#include "app/orders/tfprehledtr.h"
#include "app/orders/tftrvaleodhl.h"
#include "app/school_year/tfrok.h"
#include "app/maintenance/tfzaloha.h"
#include "app/diners/diner_card.h"
#include "platform/messages.h"

namespace jidelna {

void WireCanteenWindows(TForm1& form) {
  form.AddStartupRepair([](TDsDatabase& database) {
    // The office learns which diner a stopped run left, and whether he is still waiting.
    std::vector<PendingDiner> pending;
    try {
      pending = PendingDiners(database);
      std::string done;
      for (const PendingDiner& diner : FinishInterruptedDeletion(database))
        done += (done.empty() ? "" : "\n") + FinishedDinerText(diner);
      if (!done.empty()) ShowInfo(done);
    } catch (const std::exception& error) {
      std::string kept;
      for (const PendingDiner& diner : pending) kept += (kept.empty() ? "" : "\n") + PendingDinerText(diner);
      ShowError(ErrorText(error, kept));
    }
  });
  form.SetDinerSearch(DinerSearchDialog(&form));
  form.Wire("kolnrok1", OpenModal<TFrok>);
  form.Wire("Terminl1", OpenModal<TFterminal>);
  form.Wire("Zaloen1", OpenModal<TFkarta>);
  form.Wire("Oprava1", OpenModal<TFkarta>);
  form.Wire("Tisk2", OpenModal<TFkartaTisk>);
  form.Wire("Hledatip1", [](TForm1& owner, int) {
    TFctecka reader(&owner);
    reader.kodKarty = "karta";
    Messages().ShowModal(reader);
  });
  form.Wire("Internet1", [](TForm1& owner, int) {
    TFinternet window(&owner, owner.ZConnection1());
    Messages().ShowModal(window);
  });
  form.Wire("Skola1", OpenModal<TFskola>);
  form.Wire("Svtky1", OpenModal<TFsvatky>);
  form.Wire("Denk1", OpenModal<TFdenik>);
  form.Wire("Novceny1", OpenModal<TFnceny>);
  form.Wire("Jidelnicek1", OpenModal<TFjidelnicek>);
  form.Wire("Zlohovn1", OpenModal<TFzaloha>);
  form.Wire("Strvnka1", OpenModal<TFodhlzaka>);
  form.Wire("rvalodhlky1", OpenModal<TFtrvaleodhl>);
  form.Wire("dy2", OpenModal<TFodhltridy>);
  form.Wire("Odhlaskatridyzaka1", OpenModal<TFodhlTRsez>);
  form.Wire("Pehledtdy1", OpenModal<TFprehledTR>);
  form.Wire("dy1", [](TForm1&, int tag) {
    TFtridy& list = ClassList();
    list.Tag = tag;
    Messages().ShowModal(list);
    list.Tag = TFtridy::kPlain;
  });
}

}  // namespace jidelna
