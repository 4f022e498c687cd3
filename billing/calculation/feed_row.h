#pragma once
// One row of the report feed DISKETA.DBF while a calculation builds it in memory. A field no worker wrote
// stays empty (blank in the file), which the reports show differently from a zero.
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dbf/datetime.h"
#include "dbf/money.h"

namespace jidelna {

class TDsDbfTable;

// The fields of DISKETA.DBF in file order.
enum class Feed : int {
  ID, JMENO, ULICE, MESTO, PSC, CISLO_ZAKA, TRIDA, SKUPINA, SAZBA, PZAL, JR_ZALOHA, UCET, KOD_BANKY,
  SPEC_SYMB, TYPPLATBY, MESIC, ROK, VS, CELKEM, KCCELKEM, ODHLASEK, KCODHLASEK, POCET, KCPOCET, KC,
  CENA1, CENA2, CENA3, CENA4, CENA5, CENA6, CENA7, ZRUSEN, SLOVY, OBJ1, OBJ2, OBJ3, VYD1, VYD2, VYD3,
  KARTA, CASTKA, DAT_UHRADY, UHRAZENO, DNI, DPH, DNI0, DNI9, DNI19, ZAKL0, ZAKL9, ZAKL19, DAN9, DAN19,
  DATUM, JIDLO, DATUMNAROZ, TELEFON, EMAIL, HESLO,
  kCount
};
inline constexpr int kFeedFieldCount = static_cast<int>(Feed::kCount);

const char* FeedFieldName(Feed field);
inline Feed CenaField(int i) { return static_cast<Feed>(static_cast<int>(Feed::CENA1) + i - 1); }

using FeedValue = std::variant<std::monostate, int64_t, Money, std::string, TDateTime>;

// The values are packed in the row itself, without a heap object per value: a kind and eight bytes per field,
// and the texts one after another in a buffer of the row (longer ones past it in one string).
class FeedRow {
 public:
  bool Has(Feed f) const { return kind_[Index(f)] != kEmpty; }
  bool HasText(Feed f) const { return kind_[Index(f)] == kText; }
  FeedValue Value(Feed f) const;
  // Empty reads as 0 / "" / day 0.
  int64_t Int(Feed f) const;
  Money Amount(Feed f) const;
  std::string Text(Feed f) const;
  // A text value where the row holds it (valid until the row changes); "" for any other value.
  std::string_view TextView(Feed f) const;
  TDateTime Date(Feed f) const;

  void Set(Feed f, int64_t v) { Put(f, kInt, v); }
  void Set(Feed f, int v) { Put(f, kInt, v); }
  void Set(Feed f, Money v) { Put(f, kMoney, v.Hellers()); }
  void Set(Feed f, std::string_view v);
  void Set(Feed f, const char* v) { Set(f, std::string_view(v)); }
  void Set(Feed f, TDateTime v) { Put(f, kDate, std::bit_cast<int64_t>(v.value)); }
  void SetValue(Feed f, const FeedValue& v);

 private:
  friend int CompareFeedColumn(const FeedRow& a, const FeedRow& b, Feed field);
  friend std::vector<size_t> SortedFeedOrder(const std::vector<FeedRow>& rows, const std::vector<Feed>& columns);
  enum Kind : uint8_t { kEmpty, kInt, kMoney, kText, kDate };
  // Values of different kinds order as: empty, numbers (whole or money), dates, texts.
  static int KindRank(Kind k);
  // Two values of one column, each as a row holds it (kind and slot) with its text (a name's text whatever
  // the name holds): the order of CompareFeedColumn.
  static int CompareHeld(Feed field, Kind ka, int64_t sa, std::string_view ta, Kind kb, int64_t sb,
                         std::string_view tb);
  static constexpr size_t kInlineText = 232;
  static size_t Index(Feed f) { return static_cast<size_t>(f); }
  void Put(Feed f, Kind kind, int64_t slot) {
    kind_[Index(f)] = kind;
    slot_[Index(f)] = slot;
  }

  std::array<Kind, kFeedFieldCount> kind_{};
  // The number, the hellers, the date's bits, or a text's place: offset << 32 | length, the offsets past
  // kInlineText lying in extra_.
  std::array<int64_t, kFeedFieldCount> slot_{};
  uint32_t textUsed_ = 0;
  std::array<char, kInlineText> text_{};
  std::string extra_;
};

// Order of two values of one column as the in-memory SQL engine sorts them: empty first, then numbers, then
// text byte by byte. Text columns compare their text, an empty one as "".
int CompareFeedValues(const FeedValue& a, const FeedValue& b, bool textColumn);
bool IsTextFeedField(Feed field);
// Order of two rows in one column wherever rows go "by class and name": names in Czech alphabetical
// order, every other column as CompareFeedValues.
int CompareFeedColumn(const FeedRow& a, const FeedRow& b, Feed field);

// The rows' stable order by the columns (as CompareFeedColumn compares them), as positions. The columns'
// values are copied out of the rows first, so that sorting many rows reads a few megabytes, not the rows.
std::vector<size_t> SortedFeedOrder(const std::vector<FeedRow>& rows, const std::vector<Feed>& columns);
// Puts the rows in that order, each row moved once.
void SortFeedRowsInPlace(std::vector<FeedRow>& rows, const std::vector<Feed>& columns);

class TField;
// The open table's fields in the order of Feed, found by name (nullptr for a field the table lacks).
std::vector<TField*> FeedFieldsOf(const TDsDbfTable& table);
// Appends the rows to the open table in one pass; `step`, when given, is told how many rows are written.
void AppendFeedRows(TDsDbfTable& table, const std::vector<FeedRow>& rows,
                    const std::function<void(int)>& step = {});

}  // namespace jidelna
