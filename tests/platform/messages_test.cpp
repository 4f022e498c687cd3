/*
 * Tests the message service through ScriptedMessages, which records each message instead of
 * showing it and answers from a queue of scripted replies. The cases check the caption, icon and
 * buttons that ShowError, Ask and ShowInfo pass to the service. They also check the cp1250 text
 * ErrorText builds from an EDatabaseError that carries the table's path and the kind of write.
 * Further cases show that a ScriptedMessages becomes the current service while it lives and gives
 * back the previous one. The last cases show how ShowModal passes each shown window to the next
 * queued handler and returns the result the window ends with.
 */
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dbf/engine_types.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/qt/scripted_messages.h"

namespace jidelna {
namespace {

// The second button Ask adds when none are given, converted to cp1250 so it compares equal to the
// bytes the service records.
const std::string kZpet = Utf8ToCp1250("Zpět");

// One convention call paired with the single Message it must produce; name labels the case in a
// failure's output.
struct ConventionCase {
  const char* name;
  std::function<void()> call;
  Message expected;
};

TEST(ScriptedMessages, ConventionsShowTheirIconButtonsAndCaption) {
  const std::string text = Utf8ToCp1250("Není vyplněna třída!");
  // Without a caption the service gets "Pozor". ShowError uses the Stop icon and one OK button.
  // Ask uses Warning with OK and kZpet, unless buttons follow the caption. ShowInfo uses
  // Information.
  const ConventionCase cases[] = {
      {"error", [&] { ShowError(text); }, {"Pozor", text, MessageIcon::Stop, {"OK"}}},
      {"error with caption", [&] { ShowError(text, "Jidelna"); }, {"Jidelna", text, MessageIcon::Stop, {"OK"}}},
      {"question", [&] { Ask(text); }, {"Pozor", text, MessageIcon::Warning, {"OK", kZpet}}},
      {"question with buttons",
       [&] { Ask(text, "Trvale", "Odhlasit", "Ne"); },
       {"Trvale", text, MessageIcon::Warning, {"Odhlasit", "Ne"}}},
      {"note", [&] { ShowInfo(text); }, {"Pozor", text, MessageIcon::Information, {"OK"}}},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case, made before the call, so Shown() holds only this case's
    // message.
    ScriptedMessages messages;
    c.call();
    // ASSERT ends the test here, so Shown()[0] is never read from an empty list.
    ASSERT_EQ(messages.Shown().size(), 1u) << c.name;
    EXPECT_EQ(messages.Shown()[0], c.expected) << c.name;
  }
}

// A table that could not be written is named in Czech with what stayed as it was; the engine's English
// never reaches the user for it. Other errors read as their message.
TEST(ErrorText, NamesTheTableThatCouldNotBeWrittenAndWhatWasKept) {
  // A table the file system shows nothing wrong with: the disk is the one to ask about.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("jidelna-errortext-" + std::to_string(::getpid()));
  // The process id in the folder name keeps runs of the test in different processes apart.
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "zaci.dbf").string();
  // Gives the table real content, so the file exists and nothing on the file system explains the
  // failure.
  std::ofstream(path) << "tabulka";
  // Builds the error as the engine raises it: the engine's message for the code, the code itself,
  // the table's path and the write that failed.
  auto written = [&](TableWrite write, uint8_t code) {
    return EDatabaseError(EngineErrorMessage(code), code, path, write);
  };
  // First line shared by every failed write: the path is put in as it is, and only the Czech parts
  // are converted to cp1250.
  const std::string notWritten = "Do souboru " + path + Utf8ToCp1250(" nelze zapsat (není disk plný?).\n");
  const std::string change =
      Utf8ToCp1250("Změna, při které se to stalo, nemusí být uložena; co bylo zapsáno před ní, zůstává.");
  // The last line depends on the write: Append, Update and Delete keep what came before, while
  // Pack and Empty leave the file unchanged. Create has its own wording, and DBF_TABLE_BUSY or a
  // plain message shows the error's own text.
  struct Case {
    const char* name;
    EDatabaseError error;
    std::string text;
  } cases[] = {
      {"append", written(TableWrite::Append, DBF_CANNOT_WRITE), notWritten + change},
      {"edit, seek", written(TableWrite::Update, DBF_CANNOT_SEEK), notWritten + change},
      {"delete", written(TableWrite::Delete, DBF_CANNOT_WRITE), notWritten + change},
      {"pack", written(TableWrite::Pack, DBF_CANNOT_READ), notWritten + Utf8ToCp1250("Soubor zůstal beze změny.")},
      {"empty", written(TableWrite::Empty, DBF_CANNOT_WRITE), notWritten + Utf8ToCp1250("Soubor zůstal beze změny.")},
      {"create", written(TableWrite::Create, DBF_CANNOT_SEEK),
       "Soubor " + path +
           Utf8ToCp1250(" nelze založit (nemá jej otevřen jiný program? není disk plný?).\nTabulka nebyla založena.")},
      // Not the disk: the engine's message, as before.
      {"pack of a shared table", written(TableWrite::Pack, DBF_TABLE_BUSY), "Table is busy"},
      {"no write", EDatabaseError("DbfZa: Field 'X' not found"), "DbfZa: Field 'X' not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText(c.error), c.text) << c.name;
    ScriptedMessages messages;
    // ShowError given an exception shows the same text ErrorText returns, under the Stop icon with
    // a single OK, so every case is checked both ways.
    ShowError(c.error, "Jidelna");
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0], (Message{"Jidelna", c.text, MessageIcon::Stop, {"OK"}})) << c.name;
  }
  // An action that took its writes back says so in place of the last line.
  const std::string kept = Utf8ToCp1250("Nic nebylo zapsáno.");
  // The second argument replaces the last line after the disk wording. For a plain
  // std::runtime_error it follows the message on a line of its own.
  EXPECT_EQ(ErrorText(written(TableWrite::Append, DBF_CANNOT_WRITE), kept), notWritten + kept);
  const std::string other = Utf8ToCp1250("Soubor nelze přečíst.");
  EXPECT_EQ(ErrorText(std::runtime_error(other), kept), other + "\n" + kept);

  // Opens and reads too, with what the engine's code tells where the file system shows nothing.
  const struct {
    const char* name;
    TableWrite doing;
    uint8_t code;
    std::string text;
  } opened[] = {
      {"not a table", TableWrite::Open, DBF_INVALID_FILE,
       "Soubor " + path + Utf8ToCp1250(" nelze otevřít: není to tabulka dBASE.")},
      {"short header", TableWrite::OpenToRead, DBF_CANNOT_READ,
       "Soubor " + path + Utf8ToCp1250(" nelze otevřít: je poškozený nebo jej nelze přečíst z disku.")},
      {"a read", TableWrite::Read, DBF_CANNOT_READ,
       "Soubor " + path + Utf8ToCp1250(" nelze přečíst: je poškozený nebo jej nelze přečíst z disku.")},
      {"a record another program writes", TableWrite::Update, DBF_OBJECT_LOCKED,
       "Do souboru " + path + Utf8ToCp1250(" nelze zapsat: zapisuje do něj právě jiný program.\n") + change},
  };
  for (const auto& c : opened) EXPECT_EQ(ErrorText(written(c.doing, c.code)), c.text) << c.name;
  std::filesystem::remove_all(folder);
}

// Answer queues replies in order, and each shown message takes the next one. Once the queue is
// empty, every message gets the default answer.
TEST(ScriptedMessages, AnswersFromTheQueueThenTheDefault) {
  ScriptedMessages messages;
  messages.Answer(2);
  messages.Answer(1);
  // Answer 2 makes Ask return false and answer 1 true, so buttons are numbered from 1.
  EXPECT_FALSE(Ask("a"));
  EXPECT_TRUE(Ask("b"));
  // The queue is empty here, so the default, 1, is returned whatever the number of buttons.
  EXPECT_EQ(Messages().Show("c", "d", MessageIcon::Question, {"x", "y", "z"}), 1);
  messages.SetDefaultAnswer(kMessageClosed);
  // With kMessageClosed as the default, Ask returns false.
  EXPECT_FALSE(Ask("e"));
  // Texts holds only the message text of each call, in order; "c" was Show's caption.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"a", "b", "d", "e"}));
  // Zero unused answers means both queued replies were taken.
  EXPECT_EQ(messages.UnusedAnswers(), 0u);
}

// Each ScriptedMessages becomes the current service when made and gives back the one before it
// when destroyed, so nested ones behave as a stack.
TEST(ScriptedMessages, InstallsItselfAndRestoresThePreviousService) {
  ScriptedMessages outer;
  {
    ScriptedMessages inner;
    // Recorded by inner only; outer's Texts stays free of it, as the last check shows.
    ShowInfo("inner");
    EXPECT_EQ(&Messages(), &inner);
  }
  EXPECT_EQ(&Messages(), &outer);
  ShowInfo("outer");
  EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
}

// A window as the program's windows are: its show handler prepares it, its buttons end it with a result,
// and it may ask or show another window modally.
class EditWindow : public QDialog {
  Q_OBJECT
 public:
  // The save button refuses an empty edit with an error message. Otherwise it ends the dialog with
  // result 1. The object name is what ModalWindows reports.
  EditWindow() {
    setObjectName("EditWindow");
    edit = new QLineEdit(this);
    save = new QPushButton("Zapsat", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this] {
      if (edit->text().isEmpty()) {
        ShowError("Prazdne!");
        return;
      }
      done(1);
    });
  }
  QLineEdit* edit;
  QPushButton* save;
  // Counts show events, so a test can see whether and how often ShowModal really showed the
  // window.
  int shows = 0;

 protected:
  // Counts before handing on to QDialog, so the dialog still shows as usual.
  void showEvent(QShowEvent* event) override {
    ++shows;
    QDialog::showEvent(event);
  }
};

// Empty window with no object name set; ModalWindows still reports it as PickerWindow.
class PickerWindow : public QDialog {
  Q_OBJECT
};

// OnModal queues a handler. ShowModal shows the window, calls the next handler with it while it is
// visible, and returns the result the handler's clicks end it with.
TEST(ScriptedMessages, ShowModalHandsTheShownWindowToTheHandler) {
  ScriptedMessages messages;
  EditWindow window;
  messages.OnModal([](QDialog& shown) {
    auto& w = static_cast<EditWindow&>(shown);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.shows, 1);
    // The refusal's error goes to the same ScriptedMessages, which is why Texts holds it below.
    w.save->click();  // refused: nothing typed
    w.edit->setText("Novak");
    w.save->click();
  });
  EXPECT_EQ(Messages().ShowModal(window), 1);
  // Ending the dialog with done hides it.
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Prazdne!"});
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"EditWindow"});
}

// Ends with 0 when nothing closes the window, even though the window already had a result set.
TEST(ScriptedMessages, WindowLeftOpenIsClosedWithoutResult) {
  ScriptedMessages messages;
  EditWindow window;
  // A result set beforehand that ShowModal must not hand back.
  window.setResult(5);
  EXPECT_EQ(Messages().ShowModal(window), 0);  // no handler at all
  messages.OnModal([](QDialog&) {});
  // A handler that returns without calling done is treated like no handler: the window is hidden
  // and 0 comes back.
  EXPECT_EQ(Messages().ShowModal(window), 0);  // a handler that leaves it open
  EXPECT_FALSE(window.isVisible());
  // The window was really shown on both calls, handler or not.
  EXPECT_EQ(window.shows, 2);
}

// Each ShowModal takes the next handler in queue order, even one called from inside another
// handler.
TEST(ScriptedMessages, NestedModalWindowsTakeTheNextHandlers) {
  ScriptedMessages messages;
  EditWindow outer;
  std::vector<std::string> order;
  messages.OnModal([&](QDialog& w) {
    order.push_back("outer");
    PickerWindow picker;
    // The picker takes the second handler, which ends it with 7, before the outer handler ends its
    // own window with 3.
    EXPECT_EQ(Messages().ShowModal(picker), 7);
    w.done(3);
  });
  messages.OnModal([&](QDialog& w) {
    order.push_back("picker");
    w.done(7);
  });
  EXPECT_EQ(Messages().ShowModal(outer), 3);
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "picker"}));
  EXPECT_EQ(messages.ModalWindows(), (std::vector<std::string>{"EditWindow", "PickerWindow"}));
  // Both queued handlers were used.
  EXPECT_EQ(messages.UnusedHandlers(), 0u);
}

}  // namespace
}  // namespace jidelna

#include "messages_test.moc"
