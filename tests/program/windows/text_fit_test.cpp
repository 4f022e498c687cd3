// The fit check itself: it finds a text that is cut in each kind of widget, and nothing where all fits.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/program/windows/fixtures/text_fit.h"

namespace jidelna {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing_fit::GridsThatScrollWithRoomLeft;
using testing_fit::TextsThatDoNotFit;

// A name wider than every narrow size used below; the label, button, check box, combo box, cell
// and column title cases all show it.
const QString kLong = QStringLiteral("Procházková Šárka Horáková");

// `kind` is the word the finding must name, next to the path of the widget called "what".
struct Case {
  const char* kind;
  // Puts one widget into the window, cut when `cut`.
  std::function<void(QDialog& window, bool cut)> make;
};

TEST(TextFitCheck, FindsTheCutTextOfEachKindOfWidget) {
  const std::vector<Case> cases = {
      {"label",
       [](QDialog& w, bool cut) {
         auto* label = new QLabel(kLong, &w);
         label->setObjectName("what");
         // The cut width is a fixed 40; otherwise the size hint's width is used, which the text
         // fits.
         label->resize(cut ? 40 : label->sizeHint().width(), label->sizeHint().height());
       }},
      {"button",
       [](QDialog& w, bool cut) {
         auto* button = new QPushButton(kLong, &w);
         button->setObjectName("what");
         button->resize(cut ? 60 : button->sizeHint().width(), button->sizeHint().height());
       }},
      {"check box",
       [](QDialog& w, bool cut) {
         auto* box = new QCheckBox(kLong, &w);
         box->setObjectName("what");
         box->resize(cut ? 60 : box->sizeHint().width(), box->sizeHint().height());
       }},
      {"edit",
       [](QDialog& w, bool cut) {
         // A long digit string: a width of 300 holds it, and 80 cuts it.
         auto* edit = new QLineEdit(QStringLiteral("656895-1281624033"), &w);
         edit->setObjectName("what");
         edit->resize(cut ? 80 : 300, edit->sizeHint().height());
       }},
      {"combo box",
       [](QDialog& w, bool cut) {
         auto* combo = new QComboBox(&w);
         combo->setObjectName("what");
         combo->addItem(kLong);
         combo->resize(cut ? 60 : combo->sizeHint().width(), combo->sizeHint().height());
       }},
      {"cell",
       [](QDialog& w, bool cut) {
         // In a table 500 wide, a column of 400 holds the cell text and a column of 50 cuts it.
         auto* table = new QTableWidget(1, 1, &w);
         table->setObjectName("what");
         table->setItem(0, 0, new QTableWidgetItem(kLong));
         table->setHorizontalHeaderLabels({QStringLiteral("X")});
         table->setColumnWidth(0, cut ? 50 : 400);
         table->resize(500, 200);
       }},
      {"column title",
       [](QDialog& w, bool cut) {
         auto* table = new QTableWidget(1, 1, &w);
         table->setObjectName("what");
         table->setHorizontalHeaderLabels({kLong});
         table->setColumnWidth(0, cut ? 50 : 400);
         table->resize(500, 200);
       }},
      {"reaches out of its parent",
       [](QDialog& w, bool cut) {
         auto* label = new QLabel(QStringLiteral("Sazba"), &w);
         label->setObjectName("what");
         // When cut, the label starts 10 pixels before the window's right edge and its full width
         // reaches past it; otherwise it sits at the left.
         label->setGeometry(cut ? w.width() - 10 : 0, 0, label->sizeHint().width(), label->sizeHint().height());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each kind is built twice in a fresh 600 x 300 window: the uncut build must yield no findings
    // at all, and the cut one a line naming both the widget path and the kind.
    for (const bool cut : {false, true}) {
      QDialog window;
      window.resize(600, 300);
      c.make(window, cut);
      window.show();
      const std::vector<std::string> found = TextsThatDoNotFit(window);
      if (cut) {
        EXPECT_THAT(found, Contains(AllOf(HasSubstr("/what: "), HasSubstr(c.kind))));
      } else {
        EXPECT_THAT(found, IsEmpty());
      }
    }
  }
}

// A grid that scrolls is found while its window could still grow on the screen, not once the window fills it.
TEST(TextFitCheck, FindsAGridThatScrollsWhileTheScreenHasRoom) {
  for (const bool screenFull : {false, true}) {
    SCOPED_TRACE(screenFull ? "window as large as the screen" : "small window");
    QDialog window;
    // 200 rows make sure the grid scrolls in either size of window.
    auto* table = new QTableWidget(200, 3, &window);
    table->setObjectName("what");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(table);
    window.show();
    const QRect room = window.screen()->availableGeometry();
    // The frame's extra size is taken off, so the framed window fits the screen's available area
    // when offset by one pixel.
    const QSize frame = window.frameGeometry().size() - window.size();
    window.setGeometry(QRect(room.topLeft() + QPoint(1, 1), screenFull ? room.size() - frame : QSize(300, 200)));
    // Events are processed so the new geometry and scroll bar state are in effect before they are
    // checked.
    QApplication::processEvents();
    // Both cases scroll, so only the room left on the screen decides whether the grid is reported.
    ASSERT_TRUE(table->verticalScrollBar()->isVisible());
    const std::vector<std::string> found = GridsThatScrollWithRoomLeft(window);
    if (screenFull) {
      EXPECT_THAT(found, IsEmpty());
    } else {
      EXPECT_THAT(found, Contains(AllOf(HasSubstr("/what: "), HasSubstr("scrolls down"))));
    }
  }
}

}  // namespace
}  // namespace jidelna
