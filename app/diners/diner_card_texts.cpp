/*
 * Builds the diner card's fixed messages. Each function passes a Czech UTF-8 text through
 * Utf8ToCp1250 and returns the cp1250 result. The two questions join the caller's name and
 * password as raw bytes, so those arguments must already be cp1250.
 */
#include "app/diners/diner_card_texts.h"

#include "platform/codec.h"

namespace jidelna::card_text {

std::string MissingClass() { return Utf8ToCp1250("Není vyplněna třída!"); }
std::string MissingGroup() { return Utf8ToCp1250("Není vyplněna skupina!"); }
std::string PupilNumberExists() { return Utf8ToCp1250("Toto číslo žáka již existuje!"); }
std::string ClassFull() { return Utf8ToCp1250("Tato třída má 99 žáků!"); }
std::string WrongBankCode() { return Utf8ToCp1250("Chybný kod banky!"); }
std::string WrongSpecificSymbol() { return Utf8ToCp1250("Specifický symbol smí obsahovat jen číslice!"); }
std::string PasswordChanged() { return Utf8ToCp1250("Heslo změněno."); }

std::string DeleteQuestion(const std::string& jmeno) {
  // Only the fixed phrases are converted; the name and the ASCII " ?\n" and "\n" are appended
  // unchanged, giving three lines.
  return Utf8ToCp1250("Opravdu smazat strávníka ") + jmeno + " ?\n" + Utf8ToCp1250("Budou smazány veškeré informace.") +
         "\n" + Utf8ToCp1250("Tato akce je nevratná!");
}

std::string CardSavedNotSent() {
  return Utf8ToCp1250("Karta strávníka je uložena.\nNa internet ale nebyly odeslány jméno, třída a skupina strávníka.");
}

std::string NewDinerSavedNotSent() {
  return Utf8ToCp1250("Karta strávníka je uložena.\nNa internet ale nový strávník ani jeho heslo odeslány nebyly.");
}

std::string PasswordNotSent() { return Utf8ToCp1250("Nové heslo nebylo na internet odesláno."); }

std::string PasswordResetQuestion(const std::string& jmeno, const std::string& heslo) {
  // With name "Novák Jan" and password "1234" this gives the question line, then "Novák Jan ?",
  // then the line ending "nastaveno na 1234".
  return Utf8ToCp1250("Opravdu nulovat heslo strávníka ") + "\n" + jmeno + " ?\n" +
         Utf8ToCp1250("Heslo bude nastaveno na ") + heslo;
}

}  // namespace jidelna::card_text
