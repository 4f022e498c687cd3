#pragma once
// Messages of the terminal exchange (cp1250).
#include <string>

namespace jidelna {

// Refusals and results of the terminal exchange.
inline constexpr const char* kMsgNotReceived =
    "Nebyl proveden p\xF8\xEDjem z terminalu";
inline constexpr const char* kMsgNotSent =
    "Nebylo provedeno odesl\xE1n\xED do terminalu";
inline constexpr const char* kMsgNotSentLast =
    "Nebylo provedeno odesl\xE1n\xED do terminalu- posledn\xED ";
inline constexpr const char* kMsgMonthMissing =
    "nena\x9A" "el m\xECs\xED" "c ";
inline constexpr const char* kMsgMonthMissingId =
    " , id ";
// "nenašel měsíc <month> , id <id>": a diner without a kind-1 row for a month of the window.
inline std::string MonthMissingText(int month, int id) {
  return kMsgMonthMissing + std::to_string(month) + kMsgMonthMissingId + std::to_string(id);
}
inline constexpr const char* kMsgSendOk =
    "P\xF8" "enos (odesl\xE1n\xED) bez chyby. Odesl\xE1no ";
inline constexpr const char* kMsgSendCountError =
    "P\xF8" "enos (odesl\xE1n\xED) se nezda\xF8il. Opakujte! Chyba kontroly po\xE8tu";
inline constexpr const char* kMsgSendNoStatus =
    "P\xF8" "enos (odesl\xE1n\xED) se nezda\xF8il. Opakujte! Nen\xED kontrola z termin\xE1lu.";
inline constexpr const char* kMsgReceiveNoStatus =
    "P\xF8" "enos (p\xF8\xEDjem) se nezda\xF8il. Opakujte! Nen\xED soubor z termin\xE1lu.";
inline constexpr const char* kMsgReceiveCountError =
    "P\xF8" "enos (p\xF8\xEDjem) se nezda\xF8il. Opakujte! Chyba po\xE8tu.";
// Failures of the single-diner read and write.
inline constexpr const char* kMsgSingleReadNotQ =
    "P\xF8" "enos (p\xF8\xEDjem) se nezda\xF8il. Opakujte! Chyba nen\xED Q";
inline constexpr const char* kMsgSingleWriteNoStatus =
    "P\xF8" "enos 1 (odesl\xE1n\xED) se nezda\xF8il. Opakujte! Nen\xED kontrola z termin\xE1lu.";
inline constexpr const char* kMsgSingleWriteCountError =
    "P\xF8" "enos 2 (odesl\xE1n\xED) se nezda\xF8il. Opakujte! Chyba kontroly po\xE8tu";
inline constexpr const char* kMsgUnknownCard =
    "nena\x9A" "el str\xE1vn\xEDka, karta ";
// Records and day codes of an answer that were not stored.
inline constexpr const char* kMsgDamagedRecords =
    "Z termin\xE1lu p\xF8i\x9Aly po\x9Akozen\xE9 z\xE1znamy (krat\x9A\xED ne\x9E 28 znak\xF9), nebyly zaps\xE1ny: ";
inline constexpr const char* kMsgSeeTerminalLog =
    ". Jsou v protokolu c:\\terminal.log.";
inline constexpr const char* kMsgUnknownCodes =
    "Nezn\xE1m\xE9 k\xF3" "dy dn\xF9 z termin\xE1lu nebyly zaps\xE1ny, dny z\xF9staly beze zm\xECny:";
inline constexpr const char* kMsgUnknownCodeCard = "karta ";
inline constexpr const char* kMsgUnknownCodeCode = ", k\xF3" "d ";
inline constexpr const char* kMsgMoreUnknownCodes = "\x85 a dal\x9A\xED (celkem ";
inline constexpr const char* kMsgReceiveOk =
    "P\xF8" "enos (p\xF8\xEDjem) bez chyby. Po\xE8" "et ";

// Files that cannot be handed over or kept.
inline constexpr const char* kMsgRequestPending =
    "Termin\xE1lov\xFD program je\x9At\xEC nep\xF8" "evzal p\xF8" "edchoz\xED po\x9E" "adavek (Request.cfg). P\xF8" "enos nebyl proveden, opakujte ho pozd\xECji.";
inline constexpr const char* kMsgRequestNotWritten =
    "Po\x9E" "adavek pro termin\xE1l nelze zapsat do adres\xE1\xF8" "e ";
// Follows the text naming a file of the terminal directory that cannot be used.
inline constexpr const char* kMsgNothingWritten = " P\xF8" "enos nebyl proveden, nic nebylo zaps\xE1no.";
inline constexpr const char* kMsgMarkerDamaged =
    "Soubor c:\\lusena\\_kdy.slo je po\x9Akozen\xFD (chyb\xED \xF8\xE1" "dek nebo datum). P\xF8" "enos nebyl proveden.";
inline constexpr const char* kMsgMarkerNotWritable =
    "Soubor c:\\lusena\\_kdy.slo nelze zapsat. Odesl\xE1n\xED do termin\xE1lu nebylo provedeno.";
// Follows the text naming the marker or its probe when either name cannot be used.
inline constexpr const char* kMsgSendNotDone = " Odesl\xE1n\xED do termin\xE1lu nebylo provedeno.";
inline constexpr const char* kMsgMarkerWriteFailed =
    "P\xF8" "enos (odesl\xE1n\xED) prob\xEChl, ale soubor c:\\lusena\\_kdy.slo se nepoda\xF8ilo zapsat!";
inline constexpr const char* kMsgMarkerNotDeleted =
    "P\xF8" "enos (p\xF8\xEDjem) prob\xEChl, ale soubor c:\\lusena\\_kdy.slo se nepoda\xF8ilo smazat!";
inline constexpr const char* kMsgNoTerminalDir =
    "Nen\xED nastaven adres\xE1\xF8 termin\xE1lu ([Lusena] cesta v jidelna.ini).";

}  // namespace jidelna
