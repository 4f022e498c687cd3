#pragma once
// The class box of the windows that work on one class or several, with its "?" picker of one class and,
// where a window offers it, the "S" picker of several.
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace jidelna {

class TFtridy;

struct ClassField {
  QLineEdit* box;            // "suiEdit1"
  QPushButton* pickOne;      // "?"
  QPushButton* pickSeveral;  // "S", or nullptr
};

// The buttons are named as given; without severalName there is no "S" button.
ClassField CreateClassField(QWidget* parent, const char* oneName, const char* severalName = nullptr);
// Puts the field on a row after its caption "Třída".
void AddClassField(QBoxLayout* row, QWidget* parent, const ClassField& field);

// Fill the box from the class list's pickers, however the picker was closed; an empty list leaves the box
// of the one-class picker as it was.
void PickOneClassInto(QLineEdit* box, TFtridy& list);
void PickClassesInto(QLineEdit* box, TFtridy& list);

}  // namespace jidelna
