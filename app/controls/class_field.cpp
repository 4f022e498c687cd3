/*
 * Builds the class box with its pickers, puts them on a row, and fills the box from the class
 * list's pickers. Each picker runs inside RunDataAction, and the box is written only when the
 * picker reports a pick.
 */
#include "app/controls/class_field.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/masterdata/tftridy.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/push_button.h"

namespace jidelna {

ClassField CreateClassField(QWidget* parent, const char* oneName, const char* severalName) {
  ClassField field{new QLineEdit(parent), CreateButton(parent, oneName, "?"), nullptr};
  field.box->setObjectName("suiEdit1");
  if (severalName) field.pickSeveral = CreateButton(parent, severalName, "S");
  return field;
}

void AddClassField(QBoxLayout* row, QWidget* parent, const ClassField& field) {
  row->addWidget(new QLabel(QString::fromUtf8("Třída"), parent));
  row->addWidget(field.box);
  row->addWidget(field.pickOne);
  if (field.pickSeveral) row->addWidget(field.pickSeveral);
}

void PickOneClassInto(QLineEdit* box, TFtridy& list) {
  std::string picked;
  bool taken = false;
  RunDataAction([&] { taken = PickClass(list, [&](TDsDbfTable& row) { picked = row.FieldByName("TRIDA").AsString(); }); });
  // The box changes only when PickClass returned true; the class code is trimmed of surrounding
  // blanks before it is shown.
  if (taken) box->setText(ToQString(picked).trimmed());
}

void PickClassesInto(QLineEdit* box, TFtridy& list) {
  std::string classes;
  // RunDataAction's result decides whether the box is written; the list of classes goes in as
  // returned, untrimmed.
  if (RunDataAction([&] { classes = PickClasses(list); })) box->setText(ToQString(classes));
}

}  // namespace jidelna
