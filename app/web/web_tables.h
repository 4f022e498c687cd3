#pragma once
// The web server's tables as the program sees them: the only tables and columns it reads or writes. The
// web application owns their definitions; every row carries the school key in ICO. The program creates
// no table but the download's scratch table (SchoolKey::ScratchTable).
#include <initializer_list>
#include <string_view>

namespace jidelna::webdb {

struct ServerTable {
  const char* name;
  std::initializer_list<const char*> columns;
};

// One row per school: the last change on the web, the last download and upload, the time window in
// which the class grid may save ("hh:nn" text).
inline constexpr ServerTable kSkola{"skola", {"ICO", "poslzmena", "precteno", "ZAPSANO", "stop_od", "stop_do"}};
// The menu: one row per school, meal kind ("1".."5") and day; the upload updates the texts only.
inline constexpr ServerTable kJidelnicek{"jidelnicek",
                                         {"ICO", "JIDLO", "DATUM", "TEXT_A", "TEXT_B", "TEXT_C", "TEXT_D"}};
// The diners, written by the diner card.
inline constexpr ServerTable kZaci{"zaci", {"ICO", "ID", "JMENO", "TRIDA", "SKUPINA", "HESLO"}};
// Orders of the next 14 days, replaced by every upload.
inline constexpr ServerTable kObjed{"objed",
                                    {"ICO", "ID", "JIDLO", "DATUM", "DENTX", "JINE", "OBJ", "DATUM_UZ", "DATUM_UZ2",
                                     "TEXT_A", "TEXT_B", "TEXT_C", "TEXT_D"}};
// Day states of today and the 27 days before, replaced by every upload.
inline constexpr ServerTable kPrehled{"prehled",
                                      {"ICO", "ID", "JIDLO", "DATUM", "DENTX", "JINE", "STAV", "TEXT_A", "TEXT_B",
                                       "TEXT_C", "TEXT_D"}};
// Amounts billed and paid of the past months, replaced by every upload.
inline constexpr ServerTable kUhrady{"uhrady", {"ICO", "ID", "MESIC", "ROK", "CASTKA", "UHRAZENO", "DAT_UHRADY"}};
// Order changes made on the web; precteno is null until a download has applied the row.
inline constexpr ServerTable kZmeny{"zmeny",
                                    {"ident", "ICO", "id", "datum", "JIDLO", "skupina", "dentx", "OBJ_P", "OBJ_N",
                                     "DATCAS", "TYP", "precteno"}};

inline constexpr const ServerTable* kServerTables[] = {&kSkola, &kJidelnicek, &kZaci, &kObjed,
                                                       &kPrehled, &kUhrady, &kZmeny};

// Columns whose values are passwords: never logged.
inline constexpr const char* kPasswordColumns[] = {"HESLO"};

}  // namespace jidelna::webdb
