// One line per menu item, for example
//   form.Wire("Vytovn1", OpenModal<TFvyucto>);
#include "billing/billing_wiring.h"

#include "app/tform1.h"

namespace jidelna {

void WireBillingWindows(TForm1& form) {
  (void)form;
}

}  // namespace jidelna
