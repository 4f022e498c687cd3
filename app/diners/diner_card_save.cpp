#include "app/diners/diner_card_save.h"

#include "app/diners/diner_card_texts.h"
#include "app/diners/diner_card_web.h"
#include "app/terminal/terminal_single.h"
#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "platform/messages.h"

namespace jidelna {

CardExchange ReadCardExchange(const IniFile& ini) {
  CardExchange exchange;
  exchange.cestaTerminalu = settings::TerminalFolder(ini);
  exchange.schoolKey = SchoolKeyForWebExchange(ini);
  exchange.newDinerPassword = NewDinerWebPassword(ini);
  return exchange;
}

CardSaved SaveDinerCard(DinerCard& card, const MealKindPages& pages, const CardExchange& exchange) {
  const LocalSave saved = card.SaveLocal(pages);
  const TerminalDiner holder = TerminalDinerOf(card.DbfZa());
  if (saved.cardGivenUp) ReadReplacedCard(exchange.cestaTerminalu, holder, card.puvodniKarta, card.zaznamTerminalu);
  if (saved.cardToSend) WriteCardHolder(exchange.cestaTerminalu, holder, card.zaznamTerminalu);

  if (!exchange.schoolKey || !exchange.runner || !exchange.connection) return CardSaved::Saved;
  const WebDiner diner = WebDinerOf(card.DbfZa());
  const SchoolKey& key = *exchange.schoolKey;
  const bool sent = RunCardScript(
      *exchange.runner,
      [&](const SqlValues& values) {
        return saved.newDiner ? DinerInsertScript(values, key, diner, exchange.newDinerPassword)
                              : DinerUpdateScript(values, key, diner);
      },
      *exchange.connection);
  return sent ? CardSaved::Saved : CardSaved::WebFailed;
}

bool ResetWebPassword(DinerCard& card, const CardExchange& exchange) {
  if (!exchange.schoolKey) return false;
  TDsDbfTable& scratch = card.Dbf2;
  TField& heslo = scratch.FieldByName("HESLO");
  if (heslo.AsString().find_first_not_of(' ') == std::string::npos) {
    if (scratch.State() == dsBrowse) scratch.Edit();
    heslo.SetAsString(RandomWebPassword());
  }
  if (card.Tag == 0) return false;  // the password goes to the server with the new diner's row

  const std::string password = heslo.AsString();
  if (!Ask(card_text::PasswordResetQuestion(scratch.FieldByName("JMENO").AsString(), password))) return false;
  if (!exchange.runner || !exchange.connection) return false;
  const SchoolKey& key = *exchange.schoolKey;
  const int id = card.Tag;
  const bool sent = RunCardScript(
      *exchange.runner,
      [&](const SqlValues& values) { return PasswordResetScript(values, key, id, password); },
      *exchange.connection);
  if (sent) ShowInfo(card_text::PasswordChanged());
  return sent;
}

}  // namespace jidelna
