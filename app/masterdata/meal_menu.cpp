#include "app/masterdata/meal_menu.h"

#include "app/text/czech_calendar.h"

#include <cstdio>
#include <vector>

#include "app/web/web_school_key.h"
#include "app/web/web_sql_values.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "platform/codec.h"

namespace jidelna {

namespace {

// The script always covers the school year 2013-2014, the last one the program offers.
constexpr int kScriptFirstYear = 2013;
constexpr int kScriptDays = 366;

}  // namespace

std::string MenuDayText(TDateTime day) {
  const DateParts d = DecodeDate(day);
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d ", d.day, d.month, d.year % 100);
  return text + CzechWeekdayName(day);
}

TDateTime AddMenuWeek(TDsDbfTable& jidelnic, int pocetJidel, TDateTime today) {
  jidelnic.Close();
  jidelnic.SetFiltered(false);
  jidelnic.Open();
  // The day after the last day that is in the table now: read before the oldest week goes, so a menu of
  // a single week goes on after that week.
  TDateTime last;
  if (jidelnic.IsEmpty()) {
    last = IncDay(DateOf(today), -DayOfTheWeek(today));  // the Sunday before today's week
  } else {
    jidelnic.Last();
    last = DateOf(jidelnic.FieldByName("DATUM").AsDateTime());
  }
  // The oldest week: the first pocetJidel x 7 rows, by the order the menu is stored in.
  for (int i = 0; i < pocetJidel * kDaysPerWeek && !jidelnic.IsEmpty(); ++i) {
    jidelnic.First();
    jidelnic.Delete();
  }
  jidelnic.PackTable();
  jidelnic.Close();
  jidelnic.Open();
  for (int kind = 1; kind <= pocetJidel; ++kind)
    for (int i = 1; i <= kDaysPerWeek; ++i) {
      const TDateTime day = IncDay(last, i);
      jidelnic.Append();
      jidelnic.FieldByName("DATUM").SetAsDateTime(day);
      jidelnic.FieldByName("DENTX").SetAsString(MenuDayText(day));
      jidelnic.FieldByName("JIDLO").SetAsString(std::to_string(kind));
      jidelnic.Post();
    }
  jidelnic.First();
  return IncDay(last, 1);
}

MenuHolidays MenuHolidays::Read(TDataSet& svatky) {
  MenuHolidays holidays;
  TField& den = svatky.FieldByName("DEN");
  TField& mesic = svatky.FieldByName("MESIC");
  for (svatky.First(); !svatky.Eof(); svatky.Next()) holidays.Add(den.AsInteger(), mesic.AsInteger());
  return holidays;
}

bool MenuHolidays::Contains(TDateTime day) const {
  const DateParts d = DecodeDate(day);
  return days_.count({d.day, d.month}) > 0;
}

MenuDayColour DayColour(TDateTime day, bool jidlaVikend, const MenuHolidays& holidays) {
  if (!jidlaVikend && DayOfTheWeek(day) >= 6) return MenuDayColour::Weekend;
  if (holidays.Contains(day)) return MenuDayColour::Holiday;
  return MenuDayColour::Plain;
}

std::string MenuScript(const SchoolKey& key, int pocetJidel) {
  const std::string ico = SqlValues::QuotedDigits(key.Digits());
  std::vector<std::string> lines{"delete from jidelnicek WHERE ICO=" + ico + ";"};
  const TDateTime first = EncodeDate(kScriptFirstYear, 9, 1);
  for (int kind = 1; kind <= pocetJidel; ++kind)
    for (int i = 0; i < kScriptDays; ++i) {
      lines.push_back("INSERT into jidelnicek SET");
      lines.push_back(" ICO = " + ico);
      lines.push_back(",DATUM = " + SqlValues::Date(IncDay(first, i)));
      lines.push_back(",JIDLO = " + SqlValues::QuotedDigits(std::to_string(kind)));
      lines.push_back(";");
    }
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  return script;
}

bool WriteMenuScript(const std::filesystem::path& file, const SchoolKey& key, int pocetJidel) {
  const std::string script = MenuScript(key, pocetJidel);
  return RewriteFile(file.string(), [&](File& out) {
    return out.Write(script.data(), static_cast<int64_t>(script.size())) == static_cast<int64_t>(script.size());
  });
}

}  // namespace jidelna
