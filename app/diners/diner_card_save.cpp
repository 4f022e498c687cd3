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

namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Draws a password into an empty field, as the "n" button does; true when it did.
bool DrawPasswordWhenEmpty(TDsDbfTable& scratch) {
  TField& heslo = scratch.FieldByName("HESLO");
  if (!IsBlank(heslo.AsString())) return false;
  if (scratch.State() == dsBrowse) scratch.Edit();
  heslo.SetAsString(RandomWebPassword());
  return true;
}

}  // namespace

CardSaved SaveDinerCard(DinerCard& card, const MealKindPages& pages, const CardExchange& exchange) {
  // Without an installed password for new diners the row would reach the web with an empty one, and anyone
  // could log in as the diner: the diner gets a password of its own, kept in the card so the office can
  // hand it out.
  if (exchange.schoolKey && card.Tag == 0 && IsBlank(exchange.newDinerPassword)) DrawPasswordWhenEmpty(card.Dbf2);
  const LocalSave saved = card.SaveLocal(pages);
  const TerminalDiner holder = TerminalDinerOf(card.DbfZa());
  if (saved.cardGivenUp) ctiZTerminalu(exchange.cestaTerminalu, holder, card.puvodniKarta, card.zaznamTerminalu);
  if (saved.cardToSend) zapisDoTerminalu(exchange.cestaTerminalu, holder, card.zaznamTerminalu);

  if (!exchange.schoolKey || !exchange.runner || !exchange.connection) return CardSaved::Saved;
  const WebDiner diner = WebDinerOf(card.DbfZa());
  const SchoolKey& key = *exchange.schoolKey;
  const bool sent = RunCardScript(
      *exchange.runner,
      [&](const SqlValues& values) {
        return saved.newDiner ? DinerInsertScript(values, key, diner, exchange.newDinerPassword)
                              : DinerUpdateScript(values, key, diner);
      },
      *exchange.connection, saved.newDiner ? card_text::NewDinerSavedNotSent() : card_text::CardSavedNotSent());
  return sent ? CardSaved::Saved : CardSaved::WebFailed;
}

bool ResetWebPassword(DinerCard& card, const CardExchange& exchange) {
  if (!exchange.schoolKey) return false;
  TDsDbfTable& scratch = card.Dbf2;
  DrawPasswordWhenEmpty(scratch);
  if (card.Tag == 0) return false;  // the password goes to the server with the new diner's row

  const std::string password = scratch.FieldByName("HESLO").AsString();
  if (!Ask(card_text::PasswordResetQuestion(scratch.FieldByName("JMENO").AsString(), password))) return false;
  if (!exchange.runner || !exchange.connection) return false;
  const SchoolKey& key = *exchange.schoolKey;
  const int id = card.Tag;
  const bool sent = RunCardScript(
      *exchange.runner,
      [&](const SqlValues& values) { return PasswordResetScript(values, key, id, password); },
      *exchange.connection, card_text::PasswordNotSent());
  if (sent) ShowInfo(card_text::PasswordChanged());
  return sent;
}

}  // namespace jidelna
