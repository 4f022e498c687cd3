/*
 * Stores, reads and orders the values of a FeedRow, and writes rows into the feed's table. Each
 * field has a Kind and a 64-bit slot, and a text lives in the row's inline buffer or its extra_
 * string, found by an offset and length packed into the slot. Comparison comes in two forms that
 * keep one order: CompareFeedValues works on FeedValue variants, and CompareHeld works on held
 * kinds and slots and is shared by CompareFeedColumn and SortedFeedOrder. SortFeedRowsInPlace
 * applies SortedFeedOrder's permutation, and AppendFeedRows writes through the field list
 * FeedFieldsOf finds by the names here.
 */
#include "billing/calculation/feed_row.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dbf/czech_collation.h"
#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {
namespace {

// Names indexed by Feed's value, so their order must match the enum's; FeedFieldName and
// FeedFieldsOf both index this array.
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
  // Variant index 1 (int64_t) and 2 (Money) share a rank, so whole numbers and amounts compare by
  // value; index 3, the string, falls to the default.
  switch (v.index()) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 4: return 2;
    default: return 3;
  }
}

// Brings both number kinds to hellers: a whole 3 becomes 300 and compares equal to an amount of
// 3.00. It is only reached at rank 1, where the value is an int64_t or a Money.
int64_t Hellers(const FeedValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i * 100;
  return std::get<Money>(v).Hellers();
}

int Sign(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

// The same ranks as Rank, but for the Kind a row holds, so CompareHeld orders held values as
// CompareFeedValues orders variants.
int FeedRow::KindRank(Kind k) {
  switch (k) {
    case kEmpty: return 0;
    case kInt: case kMoney: return 1;
    case kDate: return 2;
    default: return 3;
  }
}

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

// Rebuilds the variant from the slot: a date's slot holds the bit pattern of its double, and a
// text's slot holds the packed place that TextView resolves.
FeedValue FeedRow::Value(Feed f) const {
  const int64_t slot = slot_[Index(f)];
  switch (kind_[Index(f)]) {
    case kInt: return slot;
    case kMoney: return Money::FromHellers(slot);
    case kText: return std::string(TextView(f));
    case kDate: return TDateTime(std::bit_cast<double>(slot));
    default: return {};
  }
}

int64_t FeedRow::Int(Feed f) const {
  switch (kind_[Index(f)]) {
    case kInt: return slot_[Index(f)];
    // An amount reads as whatever Money::Crowns gives for it; texts and dates read as 0.
    case kMoney: return Money::FromHellers(slot_[Index(f)]).Crowns();
    default: return 0;
  }
}

Money FeedRow::Amount(Feed f) const {
  switch (kind_[Index(f)]) {
    case kMoney: return Money::FromHellers(slot_[Index(f)]);
    // A whole number is taken as crowns, so 12 reads as an amount of 12.00.
    case kInt: return Money::FromCrowns(slot_[Index(f)]);
    default: return Money();
  }
}

std::string FeedRow::Text(Feed f) const {
  switch (kind_[Index(f)]) {
    case kText: return std::string(TextView(f));
    // A whole number reads as its decimal digits, so 42 gives "42"; money and dates read as "".
    case kInt: return std::to_string(slot_[Index(f)]);
    default: return "";
  }
}

std::string_view FeedRow::TextView(Feed f) const {
  if (kind_[Index(f)] != kText) return {};
  const uint64_t slot = static_cast<uint64_t>(slot_[Index(f)]);
  // High 32 bits are the offset and low 32 the length. Offsets from kInlineText (232) on index
  // extra_, so offset 240 with length 5 is extra_[8..13).
  const size_t offset = slot >> 32, length = slot & 0xffffffffu;
  if (offset < kInlineText) return {text_.data() + offset, length};
  return {extra_.data() + (offset - kInlineText), length};
}

TDateTime FeedRow::Date(Feed f) const {
  if (kind_[Index(f)] != kDate) return TDateTime();
  return TDateTime(std::bit_cast<double>(slot_[Index(f)]));
}

void FeedRow::Set(Feed f, std::string_view v) {
  // A text no longer than the one it replaces takes its place; any other goes after the texts held.
  const size_t i = Index(f);
  size_t offset;
  // Example: an 8-byte name at offset 20 replaced by a 5-byte one keeps offset 20 with length 5.
  // The 3 bytes left over stay unused, since textUsed_ never shrinks.
  if (kind_[i] == kText && v.size() <= (static_cast<uint64_t>(slot_[i]) & 0xffffffffu)) {
    offset = static_cast<uint64_t>(slot_[i]) >> 32;
  } else if (v.size() <= kInlineText - textUsed_) {
    offset = textUsed_;
    textUsed_ += static_cast<uint32_t>(v.size());
  } else {
    // Offsets past the inline buffer continue from kInlineText, so an empty extra_ gives offset
    // 232.
    offset = kInlineText + extra_.size();
    // Growing the string may move it, and v with it when v is one of its texts.
    const bool own = !v.empty() && v.data() >= extra_.data() && v.data() < extra_.data() + extra_.size();
    const size_t from = own ? static_cast<size_t>(v.data() - extra_.data()) : 0;
    extra_.resize(extra_.size() + v.size());
    if (own) v = std::string_view(extra_.data() + from, v.size());
  }
  // The place may be part of v itself (a row's text set again from its own view): memmove.
  char* to = offset < kInlineText ? text_.data() + offset : extra_.data() + (offset - kInlineText);
  if (!v.empty()) std::memmove(to, v.data(), v.size());
  // A text of length 0 still becomes kText, so Has reports it and an empty text stays distinct
  // from an empty field.
  Put(f, kText, static_cast<int64_t>((static_cast<uint64_t>(offset) << 32) | v.size()));
}

void FeedRow::SetValue(Feed f, const FeedValue& v) {
  // Dispatches on FeedValue's index order. The monostate sets the field to kEmpty and leaves its
  // old text bytes where they lay.
  switch (v.index()) {
    case 1: Set(f, std::get<int64_t>(v)); break;
    case 2: Set(f, std::get<Money>(v)); break;
    case 3: Set(f, std::string_view(std::get<std::string>(v))); break;
    case 4: Set(f, std::get<TDateTime>(v)); break;
    default: Put(f, kEmpty, 0); break;
  }
}

int CompareFeedValues(const FeedValue& a, const FeedValue& b, bool textColumn) {
  // In a text column a non-text value counts as "", so an empty value and an empty text compare
  // equal.
  if (textColumn) {
    const std::string* sa = std::get_if<std::string>(&a);
    const std::string* sb = std::get_if<std::string>(&b);
    const std::string empty;
    const int c = (sa ? *sa : empty).compare(sb ? *sb : empty);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Kinds order first by rank: an empty value comes before any number, a number before any date,
  // and a date before any text.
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

int FeedRow::CompareHeld(Feed field, Kind ka, int64_t sa, std::string_view ta, Kind kb, int64_t sb,
                         std::string_view tb) {
  auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
  // Byte-equal names return 0 without CompareCzech; any others are ordered by Czech collation.
  if (field == Feed::JMENO) return ta == tb ? 0 : CompareCzech(ta, tb);
  // A text column compares texts, any other value as "".
  if (IsTextFeedField(field)) return sign(ta.compare(tb));
  const int ra = KindRank(ka), rb = KindRank(kb);
  if (ra != rb) return Sign(ra, rb);
  switch (ra) {
    // Whole numbers are scaled to hellers against money: a whole 3 against 250 hellers compares
    // 300 with 250 and gives 1.
    case 1: return Sign(ka == kInt ? sa * 100 : sa, kb == kInt ? sb * 100 : sb);
    // Dates compare by the double whose bits the slot holds.
    case 2: return Sign(std::bit_cast<double>(sa), std::bit_cast<double>(sb));
    case 3: return sign(ta.compare(tb));
    default: return 0;
  }
}

int CompareFeedColumn(const FeedRow& a, const FeedRow& b, Feed field) {
  // Rows are compared column by column while sorted: the values are compared where the rows hold them.
  const size_t i = FeedRow::Index(field);
  const FeedRow::Kind ka = a.kind_[i], kb = b.kind_[i];
  // A name that is not a text is compared through Text, which turns a whole number into its
  // digits, as SortedFeedOrder also does.
  if (field == Feed::JMENO && (ka != FeedRow::kText || kb != FeedRow::kText)) {
    return FeedRow::CompareHeld(field, ka, a.slot_[i], a.Text(field), kb, b.slot_[i], b.Text(field));
  }
  // Other columns pass views into the rows themselves, with no copy.
  return FeedRow::CompareHeld(field, ka, a.slot_[i], a.TextView(field), kb, b.slot_[i], b.TextView(field));
}

std::vector<size_t> SortedFeedOrder(const std::vector<FeedRow>& rows, const std::vector<Feed>& columns) {
  // A cell per row and column: the value's kind and eight bytes, and a text's place in `texts`.
  struct Cell {
    FeedRow::Kind kind;
    int64_t slot;
    uint32_t at, length;
  };
  const size_t n = rows.size(), width = columns.size();
  // Cells are laid out row by row, width cells per row, so one row's keys sit next to each other
  // for the comparator.
  std::vector<Cell> cells(n * width);
  std::string texts;
  for (size_t r = 0; r < n; ++r) {
    const FeedRow& row = rows[r];
    for (size_t c = 0; c < width; ++c) {
      const Feed f = columns[c];
      const size_t i = FeedRow::Index(f);
      Cell& cell = cells[r * width + c];
      cell.kind = row.kind_[i];
      cell.slot = row.slot_[i];
      // Names compare as their text whatever they hold (CompareFeedColumn).
      const std::string text = f == Feed::JMENO && row.kind_[i] != FeedRow::kText ? row.Text(f) : std::string();
      const std::string_view view = f == Feed::JMENO && row.kind_[i] != FeedRow::kText ? text : row.TextView(f);
      // A text is found by its offset, not by a pointer, because appending to texts may move its
      // buffer.
      cell.at = static_cast<uint32_t>(texts.size());
      cell.length = static_cast<uint32_t>(view.size());
      texts.append(view);
    }
  }
  auto textOf = [&](const Cell& cell) { return std::string_view(texts.data() + cell.at, cell.length); };
  auto compare = [&](const Cell& a, const Cell& b, size_t c) {
    return FeedRow::CompareHeld(columns[c], a.kind, a.slot, textOf(a), b.kind, b.slot, textOf(b));
  };
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Positions are sorted instead of rows. stable_sort keeps rows with equal keys in input order,
  // and an empty column list keeps every row where it was.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Cell* ca = &cells[a * width];
    const Cell* cb = &cells[b * width];
    for (size_t c = 0; c < width; ++c)
      if (const int r = compare(ca[c], cb[c], c); r != 0) return r < 0;
    return false;
  });
  return order;
}

void SortFeedRowsInPlace(std::vector<FeedRow>& rows, const std::vector<Feed>& columns) {
  std::vector<size_t> order = SortedFeedOrder(rows, columns);
  // Each cycle of the permutation is followed once, through one spare row.
  for (size_t start = 0; start < order.size(); ++start) {
    // order[k] names the row that belongs at k; a row already in place, or one whose cycle is
    // done, is skipped.
    if (order[start] == start) continue;
    FeedRow spare = std::move(rows[start]);
    size_t to = start;
    // Example with order [2, 0, 1]: rows[0] takes row 2, rows[2] takes row 1, and rows[1] takes
    // the spare, the old row 0.
    for (;;) {
      const size_t from = order[to];
      // Marking each place as filled stops a later start from following the same cycle again.
      order[to] = to;
      if (from == start) {
        rows[to] = std::move(spare);
        break;
      }
      rows[to] = std::move(rows[from]);
      to = from;
    }
  }
}

std::vector<TField*> FeedFieldsOf(const TDsDbfTable& table) {
  std::vector<TField*> fields(kFeedFieldCount);
  // FindField gives nullptr for a name the table lacks, and AppendFeedRow skips such fields.
  for (int i = 0; i < kFeedFieldCount; ++i) fields[i] = table.FindField(kNames[i]);
  return fields;
}

namespace {

// Appends the row to the writer's table; empty values stay blank.
void AppendFeedRow(TDbfRecordWriter& writer, const std::vector<TField*>& fields, const FeedRow& row) {
  writer.Append();
  for (int i = 0; i < kFeedFieldCount; ++i) {
    const Feed f = static_cast<Feed>(i);
    // Empty values, and columns the table lacks, are left as the appended record has them.
    if (!row.Has(f) || fields[i] == nullptr) continue;
    const TField& field = *fields[i];
    if (row.HasText(f)) {
      const std::string_view text = row.TextView(f);
      // A text longer than its column keeps its first characters.
      const size_t size = static_cast<size_t>(field.Size());
      // An 8-byte text in a 5-character column writes its first 5 bytes; a column size of 0 writes
      // the text whole.
      writer.SetText(field, text.size() > size && size > 0 ? text.substr(0, size) : text);
      continue;
    }
    // Non-text values go by their variant: whole numbers and dates through Variant, amounts
    // through SetMoney.
    const FeedValue v = row.Value(f);
    if (auto* n = std::get_if<int64_t>(&v)) {
      writer.Set(field, Variant(*n));
    } else if (auto* m = std::get_if<Money>(&v)) {
      writer.SetMoney(field, *m);
    } else if (auto* d = std::get_if<TDateTime>(&v)) {
      writer.Set(field, Variant(*d));
    }
  }
}

}  // namespace

void AppendFeedRows(TDsDbfTable& table, const std::vector<FeedRow>& rows, const std::function<void(int)>& step) {
  const std::vector<TField*> fields = FeedFieldsOf(table);
  TDbfRecordWriter writer(table);
  // n counts rows written, so step receives 1, 2, and so on up to rows.size().
  int n = 0;
  for (const FeedRow& row : rows) {
    AppendFeedRow(writer, fields, row);
    if (step) step(++n);
  }
  writer.Finish();
}

}  // namespace jidelna
