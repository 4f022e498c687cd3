#pragma once
// Which billing window each menu item of the main window opens; the billing library builds on the
// application's, so the program entry wires these after the canteen windows.

namespace jidelna {

class TForm1;

void WireBillingWindows(TForm1& form);

}  // namespace jidelna
