#include "billing/calculation/feed_row.h"

#include <array>
#include <cstring>

#include "dbf/czech_collation.h"
#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {
namespace {

constexpr std::array<const char*, kFeedFieldCount> kNames = {
    "ID",        "JMENO",     "ULICE",    "MESTO",      "PSC",       "CISLO_ZAKA", "TRIDA",   "SKUPINA",
    "SAZBA",     "PZAL",      "JR_ZALOHA", "UCET",      "KOD_BANKY", "SPEC_SYMB", "TYPPLATBY", "MESIC",
    "ROK",       "VS",        "CELKEM",   "KCCELKEM",   "ODHLASEK",  "KCODHLASEK", "POCET",   "KCPOCET",
    "KC",        "CENA1",     "CENA2",    "CENA3",      "CENA4",     "CENA5",     "CENA6",   "CENA7",
    "ZRUSEN",    "SLOVY",     "OBJ1",     "OBJ2",       "OBJ3",      "VYD1",      "VYD2",    "VYD3",
    "KARTA",     "CASTKA",    "DAT_UHRADY", "UHRAZENO", "DNI",       "DPH",       "DNI0",    "DNI9",
    "DNI19",     "ZAKL0",     "ZAKL9",    "ZAKL19",     "DAN9",      "DAN19",     "DATUM",   "JIDLO",
    "DATUMNAROZ", "TELEFON",  "EMAIL",    "HESLO"};

// 0 empty, 1 number, 2 date, 3 text.
int Rank(const FeedValue& v) {
  switch (v.index()) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 4: return 2;
    default: return 3;
  }
}

int64_t Hellers(const FeedValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i * 100;
  return std::get<Money>(v).Hellers();
}

int Sign(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

const char* FeedFieldName(Feed field) { return kNames[static_cast<size_t>(field)]; }

bool IsTextFeedField(Feed f) {
  switch (f) {
    case Feed::JMENO: case Feed::ULICE: case Feed::MESTO: case Feed::PSC: case Feed::TRIDA:
    case Feed::SKUPINA: case Feed::UCET: case Feed::KOD_BANKY: case Feed::SPEC_SYMB: case Feed::TYPPLATBY:
    case Feed::ROK: case Feed::VS: case Feed::ZRUSEN: case Feed::SLOVY: case Feed::KARTA: case Feed::DNI:
    case Feed::TELEFON: case Feed::EMAIL: case Feed::HESLO:
      return true;
    default:
      return false;
  }
}

int64_t FeedRow::Int(Feed f) const {
  const FeedValue& v = at(f);
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* m = std::get_if<Money>(&v)) return m->Crowns();
  return 0;
}

Money FeedRow::Amount(Feed f) const {
  const FeedValue& v = at(f);
  if (auto* m = std::get_if<Money>(&v)) return *m;
  if (auto* i = std::get_if<int64_t>(&v)) return Money::FromCrowns(*i);
  return Money();
}

std::string FeedRow::Text(Feed f) const {
  const FeedValue& v = at(f);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  return "";
}

TDateTime FeedRow::Date(Feed f) const {
  const FeedValue& v = at(f);
  if (auto* d = std::get_if<TDateTime>(&v)) return *d;
  return TDateTime();
}

int CompareFeedValues(const FeedValue& a, const FeedValue& b, bool textColumn) {
  if (textColumn) {
    const std::string* sa = std::get_if<std::string>(&a);
    const std::string* sb = std::get_if<std::string>(&b);
    const std::string empty;
    const int c = (sa ? *sa : empty).compare(sb ? *sb : empty);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const int ra = Rank(a), rb = Rank(b);
  if (ra != rb) return Sign(ra, rb);
  switch (ra) {
    case 1: return Sign(Hellers(a), Hellers(b));
    case 2: return Sign(std::get<TDateTime>(a).value, std::get<TDateTime>(b).value);
    case 3: {
      const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: return 0;
  }
}

int CompareFeedColumn(const FeedRow& a, const FeedRow& b, Feed field) {
  if (field == Feed::JMENO) {
    // The sorts compare names often: texts are compared where they are held, without copies.
    const auto* sa = std::get_if<std::string>(&a.Value(field));
    const auto* sb = std::get_if<std::string>(&b.Value(field));
    if (sa && sb) return *sa == *sb ? 0 : CompareCzech(*sa, *sb);
    return CompareCzech(a.Text(field), b.Text(field));
  }
  return CompareFeedValues(a.Value(field), b.Value(field), IsTextFeedField(field));
}

std::vector<TField*> FeedFieldsOf(const TDsDbfTable& table) {
  std::vector<TField*> fields(kFeedFieldCount);
  for (int i = 0; i < kFeedFieldCount; ++i) fields[i] = table.FindField(kNames[i]);
  return fields;
}

namespace {

// Appends the row to the writer's table; empty values stay blank.
void AppendFeedRow(TDbfRecordWriter& writer, const std::vector<TField*>& fields, const FeedRow& row) {
  writer.Append();
  for (int i = 0; i < kFeedFieldCount; ++i) {
    const Feed f = static_cast<Feed>(i);
    const FeedValue& v = row.Value(f);
    if (v.index() == 0 || fields[i] == nullptr) continue;
    const TField& field = *fields[i];
    if (auto* n = std::get_if<int64_t>(&v)) {
      writer.Set(field, Variant(*n));
    } else if (auto* m = std::get_if<Money>(&v)) {
      writer.SetMoney(field, *m);
    } else if (auto* s = std::get_if<std::string>(&v)) {
      // A text longer than its column keeps its first characters.
      writer.Set(field, s->size() > static_cast<size_t>(field.Size()) && field.Size() > 0
                            ? Variant(s->substr(0, field.Size()))
                            : Variant(*s));
    } else if (auto* d = std::get_if<TDateTime>(&v)) {
      writer.Set(field, Variant(*d));
    }
  }
}

}  // namespace

void AppendFeedRows(TDsDbfTable& table, const std::vector<FeedRow>& rows, const std::function<void(int)>& step) {
  const std::vector<TField*> fields = FeedFieldsOf(table);
  TDbfRecordWriter writer(table);
  int n = 0;
  for (const FeedRow& row : rows) {
    AppendFeedRow(writer, fields, row);
    if (step) step(++n);
  }
  writer.Finish();
}

}  // namespace jidelna
