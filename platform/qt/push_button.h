#pragma once
// A window's push button: named for the form storage and the tests, and never the dialog's default, so
// that Enter in an edit does not press it.
#include <QPushButton>
#include <QString>

namespace jidelna {

inline QPushButton* CreateButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace jidelna
