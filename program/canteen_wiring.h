#pragma once
// Which window of the canteen operations each menu item of the main window opens.

namespace jidelna {

class TForm1;

void WireCanteenWindows(TForm1& form);

}  // namespace jidelna
