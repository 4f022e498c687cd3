#pragma once
// Which billing window each menu item of the main window opens.

namespace jidelna {

class TForm1;

void WireBillingWindows(TForm1& form);

}  // namespace jidelna
