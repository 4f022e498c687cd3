#include "app/search/diner_picker.h"

#include "app/search/search.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/sql_memtable.h"

namespace jidelna {

std::string DinerPickListSql(int nameWidth, int classWidth) {
  // printf counts bytes, and a cp1250 character is one byte.
  auto wide = [](const char* field, int width) {
    const std::string w = std::to_string(width);
    return "printf('%-" + w + "." + w + "s',rtrim(ifnull(" + field + ",'')))";
  };
  return "select id,trida,jmeno,(" + wide("jmeno", nameWidth) + "||' # '||" + wide("trida", classWidth) +
         ") as tjm from pom order by trida collate czech,jmeno collate czech,id";
}

int PickDiner(TDsDbfTable& diners, SqlMemTable& table, SqlMemQuery& query, const DinerSearch& search) {
  struct CloseAll {
    TDsDbfTable& diners;
    SqlMemTable& table;
    SqlMemQuery& query;
    ~CloseAll() {
      diners.Close();
      query.Close();
      table.Close();
    }
  } closeAll{diners, table, query};

  diners.Open();
  query.Close();
  table.Close();
  // Only the columns the list reads: a diner row has some forty fields, and copying them all would take
  // most of the time of opening the list on a large school.
  table.CopyFrom(diners, {"ID", "TRIDA", "JMENO"});
  const int nameWidth = diners.FieldByName("JMENO").Size();
  const int classWidth = diners.FieldByName("TRIDA").Size();
  diners.Close();
  RegisterCzechCollation(table.Database());
  query.SQL = DinerPickListSql(nameWidth, classWidth);
  query.Open();
  if (search(query, "tjm") && !query.Eof()) return static_cast<int>(query.AsInteger("id"));
  return 0;
}

DinerSearch DinerSearchDialog(QWidget* owner) {
  return [owner](SqlMemQuery& query, const std::string& field) {
    TRaDBSearch search(owner);
    search.SetDataSet(&query);
    search.SearchKind = skContext;
    return search.Execute(field);
  };
}

}  // namespace jidelna
