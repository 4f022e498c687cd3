// The tests' side of the class picker (TFtridy): rows chosen as clicks would choose them, and the
// answers of the next picker a window shows through the scripted message service.
#pragma once
#include <QDialog>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/masterdata/tftridy.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/scripted_messages.h"

namespace jidelna::test {

// Makes the class's row current, as a click would.
inline void MakeClassCurrent(TFtridy& list, const std::string& trida) {
  DbGridModel& model = list.DBGrid1->Model();
  model.Sync();
  for (int row = 0; row < model.rowCount(); ++row)
    if (model.CellText(row, 0) == trida) list.DBGrid1->setCurrentIndex(model.index(row, 0));
}

// Selects the rows of these classes, as Ctrl+clicks would.
inline void SelectClasses(TFtridy& list, const std::vector<std::string>& classes) {
  DbGridModel& model = list.DBGrid1->Model();
  model.Sync();
  for (const std::string& trida : classes)
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.CellText(row, 0) == trida) list.DBGrid1->SelectBookmark(model.BookmarkOf(row), true);
}

// The next picker stands on the row of this class and is closed with "OK", or by its frame when !ok.
inline void AnswerOneClass(ScriptedMessages& messages, const std::string& trida, bool ok = true) {
  messages.OnModal([trida, ok](QDialog& w) {
    auto& list = static_cast<TFtridy&>(w);
    MakeClassCurrent(list, trida);
    if (ok) list.suiButton1->click();
    else list.close();
  });
}

// The next picker has these rows selected and is closed with "OK".
inline void AnswerClasses(ScriptedMessages& messages, const std::vector<std::string>& classes) {
  messages.OnModal([classes](QDialog& w) {
    auto& list = static_cast<TFtridy&>(w);
    SelectClasses(list, classes);
    list.suiButton1->click();
  });
}

}  // namespace jidelna::test
