/*
 * Runs dataset actions so that their errors end in a message, and asks the user before a record is
 * deleted.
 */
#include "platform/data_controls/db_action.h"

#include <exception>

#include "dbf/dataset/dataset.h"
#include "platform/codec.h"
#include "platform/messages.h"

namespace jidelna {

bool RunDataAction(const std::function<void()>& action, const std::function<std::string()>& whatStayed) {
  try {
    action();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& error) {
    // whatStayed is called only here, after a failure. Exceptions that do not derive from
    // std::exception pass on to the caller.
    ShowError(ErrorText(error, whatStayed ? whatStayed() : std::string()), "Jidelna");
    return false;
  }
}

bool IsNumericField(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

std::string DeleteQuestion() { return Utf8ToCp1250("Smazat záznam?"); }

bool DeleteWithConfirmation(TDataSet& dataSet) {
  // Nothing is asked when there is nothing to delete: the dataset is inactive, or it is empty and
  // not inserting a new record.
  if (!dataSet.Active() || (dataSet.IsEmpty() && dataSet.State() != dsInsert)) return false;
  if (!Ask(DeleteQuestion())) return false;
  return RunDataAction([&] { dataSet.Delete(); });
}

}  // namespace jidelna
