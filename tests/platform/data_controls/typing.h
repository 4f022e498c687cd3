#pragma once
// Typing as the user does, one key event after another, so that the controls see what they see from a
// keyboard (textEdited, validators, selections).
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include "platform/data_controls/db_grid.h"

namespace jidelna::test {

inline void PressKey(QWidget& widget, int key, const QString& text = QString(),
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&widget, &release);
}

// Each character as its key (ASCII text).
inline void TypeKeys(QWidget& widget, const QString& text) {
  for (QChar ch : text) PressKey(widget, ch.toUpper().unicode(), QString(ch));
}

// Opens the cell's editor as a keystroke on the current cell does, selects its text and types `text`;
// the editor stays open. nullptr when no editor opened.
inline QLineEdit* TypeIntoCell(DbGrid& grid, int row, int column, const QString& text) {
  const QModelIndex index = grid.Model().index(row, column);
  grid.setCurrentIndex(index);
  grid.edit(index);
  auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(index));
  if (!editor) return nullptr;
  editor->selectAll();
  TypeKeys(*editor, text);
  return editor;
}

// A click of the mouse in the middle of the cell, then whatever the event loop has waiting, as between a
// user's click and the next key.
inline void ClickCell(DbGrid& grid, int row, int column) {
  const QRect cell = grid.visualRect(grid.Model().index(row, column));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QApplication::processEvents();
}

// Keys to whichever widget has the focus, each key after the last one's events, as from a keyboard.
inline void TypeAtFocus(const QString& text) {
  for (QChar ch : text) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    QTest::keyClick(focus, ch.toLatin1());
    QApplication::processEvents();
  }
}

inline void PressAtFocus(Qt::Key key) {
  if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, key);
  QApplication::processEvents();
}

}  // namespace jidelna::test
