#pragma once
// The diner card's messages (cp1250).
#include <string>

namespace jidelna::card_text {

std::string MissingClass();         // "Není vyplněna třída!"
std::string MissingGroup();         // "Není vyplněna skupina!"
std::string PupilNumberExists();    // "Toto číslo žáka již existuje!"
std::string ClassFull();            // "Tato třída má 99 žáků!"
std::string WrongBankCode();        // "Chybný kod banky!"
std::string WrongSpecificSymbol();  // "Specifický symbol smí obsahovat jen číslice!"
std::string PasswordChanged();      // "Heslo změněno."
// "Opravdu smazat strávníka <name> ?" and the two warning lines.
std::string DeleteQuestion(const std::string& jmeno);
// "Opravdu nulovat heslo strávníka", the name + " ?", "Heslo bude nastaveno na <password>".
std::string PasswordResetQuestion(const std::string& jmeno, const std::string& heslo);
// What did not reach the web server when it could not be reached: the saved card's name, class and group,
// the new diner, or the reset password.
std::string CardSavedNotSent();
std::string NewDinerSavedNotSent();
std::string PasswordNotSent();

}  // namespace jidelna::card_text
