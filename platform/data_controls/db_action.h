#pragma once
// What the data-aware controls do with an error of the dataset they act on: the user's action ends with the
// error's message, as the application's default handler shows it; EAbort ends it silently (whoever raised
// it has already said why).
#include <functional>
#include <string>

#include "dbf/engine_types.h"

namespace jidelna {

class TDataSet;

// Runs the action; false when it raised (after showing the message). `whatStayed`, when given, says after the
// failure what stayed of the work (ErrorText's `kept`).
bool RunDataAction(const std::function<void()>& action, const std::function<std::string()>& whatStayed = nullptr);

// Deletes the current record after the user confirmed it; false when nothing was deleted.
bool DeleteWithConfirmation(TDataSet& dataSet);

// The question asked before a record is deleted (cp1250).
std::string DeleteQuestion();

// Numbers are shown right-aligned.
bool IsNumericField(TFieldType type);

}  // namespace jidelna
