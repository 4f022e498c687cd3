#pragma once
// The diner picker: every diner as name " # " class in a pick list, one chosen in the search dialog.
#include <functional>
#include <string>

class QWidget;

namespace jidelna {

class SqlMemQuery;
class SqlMemTable;
class TDsDbfTable;

// The pick list over the copy of ZACI.DBF: by class, then by name in Czech order. tjm joins the name and the
// class as their fields hold them, padded to the fields' widths (the same form as the per-diner grid's pick
// list), so the "#" stands in one column: "Nováková Jana                  # 3A ".
std::string DinerPickListSql(int nameWidth, int classWidth);

// The search over the pick list: true when the user confirmed a row, the query then standing on it.
using DinerSearch = std::function<bool(SqlMemQuery& query, const std::string& field)>;

// Copies the diners into the memory table, lists them in the query and lets `search` pick one on the column
// "tjm". Returns the picked diner's ID, 0 when nothing was picked. The diner table is left closed, the
// memory table and the query too.
int PickDiner(TDsDbfTable& diners, SqlMemTable& table, SqlMemQuery& query, const DinerSearch& search);

// The main window's search component over the pick list: list mode with part search, centred on `owner`.
DinerSearch DinerSearchDialog(QWidget* owner);

}  // namespace jidelna
