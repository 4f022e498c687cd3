/*
 * Tests a message box built from a caption, a text, an icon and button captions, and the service
 * that shows it in a modal loop. The caption, text and buttons are given as cp1250 bytes and
 * compared as Qt strings, and buttons are asked for by number. The service tests schedule a click
 * before calling Show, because Show does not return until a button ends the loop.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/codec.h"
#include "platform/qt/message_dialog.h"

namespace jidelna {
namespace {

// Buttons are numbered from 1 in this order, so "Zpět" is number 3 and the result of clicking it
// is 3.
Message ThreeButtons() {
  return {Utf8ToCp1250("Odhláška třídy"), Utf8ToCp1250("Opravdu odhlásit?\nTato akce je nevratná!"),
          MessageIcon::Warning, {"Ano", "Ne", Utf8ToCp1250("Zpět")}};
}

TEST(MessageDialog, ShowsCaptionTextAndCaptionedButtons) {
  MessageDialog dialog(ThreeButtons());
  EXPECT_EQ(dialog.windowTitle(), QString("Odhláška třídy"));
  EXPECT_EQ(dialog.findChild<QLabel*>("text")->text(), QString("Opravdu odhlásit?\nTato akce je nevratná!"));
  ASSERT_NE(dialog.Button(3), nullptr);
  EXPECT_EQ(dialog.Button(1)->text(), QString("Ano"));
  EXPECT_EQ(dialog.Button(2)->text(), QString("Ne"));
  EXPECT_EQ(dialog.Button(3)->text(), QString("Zpět"));
  EXPECT_EQ(dialog.Button(4), nullptr);
  EXPECT_TRUE(dialog.Button(1)->isDefault());
}

TEST(MessageDialog, CarriageReturnBreaksTheLine) {
  // A lone "\r" and a "\r\n" pair each become one "\n", never two.
  MessageDialog dialog({"Pozor", "Bude aktualizovan.\rRestart!\r\nKonec", MessageIcon::Information, {"OK"}});
  EXPECT_EQ(dialog.findChild<QLabel*>("text")->text(), QString("Bude aktualizovan.\nRestart!\nKonec"));
}

TEST(MessageDialog, EachButtonEndsWithItsResultAndTheFrameWithClosed) {
  for (int number = 1; number <= 3; ++number) {
    MessageDialog dialog(ThreeButtons());
    dialog.open();
    dialog.Button(number)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), number);
  }
  MessageDialog dialog(ThreeButtons());
  dialog.open();
  // Closing by the frame yields kMessageClosed, not the number of any button.
  dialog.close();
  EXPECT_EQ(dialog.result(), kMessageClosed);
}

TEST(MessageDialog, NoButtonsStillOffersOk) {
  MessageDialog dialog({"Pozor", "x", MessageIcon::Stop, {}});
  ASSERT_NE(dialog.Button(1), nullptr);
  EXPECT_EQ(dialog.Button(1)->text(), QString("OK"));
}

// Clicks button number of the message box once its modal loop runs.
void ClickWhenShown(int number) {
  // A zero-delay timer fires only once an event loop runs, here the modal loop inside Show, so the
  // dialog is then the active modal widget.
  QTimer::singleShot(0, [number] {
    auto* dialog = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->Button(number)->click();
  });
}

TEST(QtMessageService, ShowRunsTheModalLoopUntilAButtonIsPressed) {
  QtMessageService service;
  ClickWhenShown(2);
  EXPECT_EQ(service.Show(ThreeButtons()), 2);
  ClickWhenShown(1);
  EXPECT_EQ(service.Show("Pozor", "hotovo", MessageIcon::Information), 1);
}

TEST(QtMessageService, ShowModalReturnsTheWindowsResult) {
  QtMessageService service;
  QDialog window;
  // done(4) ends the window's modal loop with 4, which ShowModal passes on unchanged.
  QTimer::singleShot(0, &window, [&window] { window.done(4); });
  EXPECT_EQ(service.ShowModal(window), 4);
}

}  // namespace
}  // namespace jidelna
