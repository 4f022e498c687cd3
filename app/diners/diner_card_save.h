#pragma once
// Saving the diner card as a whole: the local save, then the terminals (a given-up card read back, the
// card holder written), then the diner's row on the web server. The local save is complete before anyone
// outside is asked; the terminals report their own failures and the save goes on; a failed web script
// ends the save after the local and terminal writes.
#include <optional>
#include <string>

#include "app/diners/diner_card.h"
#include "app/web/web_school_key.h"

namespace jidelna {

class IniFile;
class WebConnection;
class WebScript;

struct CardExchange {
  std::string cestaTerminalu;          // [Lusena] cesta; empty: no terminals
  std::optional<SchoolKey> schoolKey;  // nullopt: nothing goes to the web server
  std::string newDinerPassword;        // for a new diner without a password
  WebConnection* connection = nullptr; // with a school key
  WebScript* runner = nullptr;         // with a school key; its error handler reports a failed statement
};

// The terminal directory and the web settings of jidelna.ini, read at each save; a school key that is not
// one is reported and leaves the web off.
CardExchange ReadCardExchange(const IniFile& ini);

enum class CardSaved {
  Saved,      // everything written; the window closes
  WebFailed,  // written locally and at the terminals; the web script failed and was reported
};

// Algorithms of the save after the required fields were checked. Storage errors come through as they are.
CardSaved SaveDinerCard(DinerCard& card, const MealKindPages& pages, const CardExchange& exchange);

// The web password button: with a school key, an empty password field gets a random one; for an existing
// diner, after the user confirmed it, the field's password goes to the server and "Heslo změněno." is
// shown. Returns true when the server took it.
bool ResetWebPassword(DinerCard& card, const CardExchange& exchange);

}  // namespace jidelna
