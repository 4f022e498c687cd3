// The small injectable services: clock, pauses, timers, progress, shell open, the /ES switch.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QAbstractButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/command_line.h"
#include "platform/pause.h"
#include "platform/progress.h"
#include "platform/qt/bar_progress.h"
#include "platform/qt/pracuji.h"
#include "platform/qt/translations.h"
#include "platform/shell.h"
#include "platform/timer.h"

namespace jidelna {
namespace {

// FixedClock replaces the current clock while it exists, and its destructor restores the previous
// one.
TEST(Clock, FixedClockStandsInForTheSystemClockWhileItLives) {
  Clock* system = &CurrentClock();
  {
    FixedClock clock(EncodeDateTime(2013, 9, 2, 14, 30, 5));
    EXPECT_EQ(Now(), EncodeDateTime(2013, 9, 2, 14, 30, 5));
    EXPECT_EQ(Today(), EncodeDate(2013, 9, 2));
    // 14:30:05 plus ten hours is 00:30:05 on the next day, so Today moves to the 3rd.
    clock.AdvanceSeconds(10 * 3600);
    EXPECT_EQ(Today(), EncodeDate(2013, 9, 3));
  }
  EXPECT_EQ(&CurrentClock(), system);
}

TEST(Clock, SystemClockIsLocalTime) {
  QDateTime qt = QDateTime::currentDateTime();
  TDateTime expected = EncodeDateTime(qt.date().year(), qt.date().month(), qt.date().day(), qt.time().hour(),
                                      qt.time().minute(), qt.time().second(), qt.time().msec());
  // TDateTime values count days, so a tolerance of 5/86400 allows five seconds.
  EXPECT_NEAR(SystemClock().Now().value, expected.value, 5.0 / 86400);
}

TEST(Pause, RecordedPausesReturnAtOnceAndLetTheTestActDuringTheWait) {
  RecordedPauses pauses;
  FixedClock clock(EncodeDate(2013, 9, 2));
  // Each recorded pause moves the fixed clock forward by its length instead of waiting.
  pauses.OnPause([&](int ms) { clock.AdvanceSeconds(ms / 1000.0); });
  Pause(1000);
  // 1000 ms plus 500 × 1100 ms gives 551000 ms. That is 551 s, or 9 min 11 s, hence 00:09:11
  // below.
  for (int i = 0; i < 500; ++i) Pause(1100);
  // Recorded pauses are not counted as message processing. Only this explicit call is.
  ProcessMessages();
  EXPECT_EQ(pauses.Pauses().size(), 501u);
  EXPECT_EQ(pauses.TotalMilliseconds(), 551000);
  EXPECT_EQ(pauses.ProcessedCount(), 1);
  EXPECT_NEAR(Now().value, EncodeDateTime(2013, 9, 2, 0, 9, 11).value, 1e-6);
}

TEST(Pause, RealPauseKeepsProcessingMessages) {
  bool delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  // A real pause runs the event loop, so the zero-delay timer fires during it.
  Pause(30);
  EXPECT_TRUE(delivered);
  delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  ProcessMessages();
  EXPECT_TRUE(delivered);
}

TEST(Timer, ManualTimersFireOnlyActiveTimersByHand) {
  ManualTimers timers;
  Timer start;
  start.SetInterval(700);
  int fired = 0;
  start.SetOnTimeout([&] {
    ++fired;
    start.Stop();  // as a one-shot start timer does
  });
  // FireActive calls each active timer's handler once and returns how many it fired. A timer that
  // was never started is not counted.
  EXPECT_EQ(timers.FireActive(), 0);
  start.Start();
  EXPECT_EQ(timers.FireActive(), 1);
  // The handler stopped the timer, so nothing is active any more.
  EXPECT_EQ(timers.FireActive(), 0);
  EXPECT_EQ(fired, 1);
  {
    Timer shortLived;
    shortLived.Start();
    // Timers lists every live timer, started or not.
    EXPECT_EQ(timers.Timers().size(), 2u);
  }
  // A destroyed timer leaves the list.
  ASSERT_EQ(timers.Timers().size(), 1u);
  EXPECT_EQ(timers.Timers()[0]->Interval(), 700);
}

TEST(Timer, HandlerMayDestroyATimerThatHasNotFiredYet) {
  ManualTimers timers;
  std::unique_ptr<Timer> victim;
  Timer killer;
  killer.SetOnTimeout([&] { victim.reset(); });
  killer.Start();
  victim = std::make_unique<Timer>();
  int victimFired = 0;
  victim->SetOnTimeout([&] { ++victimFired; });
  victim->Start();
  // The killer was created first and fires first. It destroys the victim before its turn, so only
  // one handler runs.
  EXPECT_EQ(timers.FireActive(), 1);
  EXPECT_EQ(victimFired, 0);
  EXPECT_EQ(timers.Timers().size(), 1u);
}

TEST(Timer, RealTimerFiresRepeatedlyUntilStopped) {
  Timer timer;
  timer.SetInterval(5);
  int fired = 0;
  timer.SetOnTimeout([&] {
    if (++fired == 2) timer.Stop();
  });
  timer.Start();
  // Waits at most 40 pauses of 5 ms for both firings.
  for (int i = 0; i < 40 && timer.Active(); ++i) Pause(5);
  EXPECT_EQ(fired, 2);
  EXPECT_FALSE(timer.Active());
}

TEST(Progress, BarProgressShowsTheRunAndKeepsMessagesFlowing) {
  RecordedPauses pauses;
  QProgressBar bar;
  QLabel label;
  bar.hide();
  {
    BarProgress progress(bar, &label);
    progress.Begin(150);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.maximum(), 150);
    progress.Step(42);
    // The text is given in CP1250, and the label shows it as Unicode.
    progress.Text(Utf8ToCp1250("Odesílám data"));
    EXPECT_EQ(bar.value(), 42);
    EXPECT_EQ(label.text(), QString("Odesílám data"));
    progress.End();
    EXPECT_TRUE(bar.isHidden());
  }
  // The run let messages through three times.
  EXPECT_EQ(pauses.ProcessedCount(), 3);
  // With the third argument false, End leaves the bar visible.
  BarProgress staying(bar, nullptr, false);
  staying.Begin(10);
  staying.End();
  EXPECT_FALSE(bar.isHidden());
}

TEST(Pracuji, ShowsItsTextAndARunningBusyBar) {
  RecordedPauses pauses;
  QWidget owner;
  Tpracuji working(&owner);
  working.ShowWorking(Utf8ToCp1250("Jidelna - kontrola nové verze"));
  EXPECT_TRUE(working.isVisible());
  EXPECT_EQ(working.Label1->text(), QString("Jidelna - kontrola nové verze"));
  EXPECT_EQ(working.size(), QSize(240, 58));
  EXPECT_EQ(working.busyBar->maximum(), 0);  // no end: it runs
  EXPECT_TRUE(working.windowFlags() & Qt::FramelessWindowHint);
  // ShowWorking lets messages through once so the window can paint.
  EXPECT_EQ(pauses.ProcessedCount(), 1);
}

TEST(Shell, RecordedShellTakesTheRequestsWhileItLives) {
  DocumentOpener* desktop = &CurrentDocumentOpener();
  {
    RecordedShell shell;
    // The recorded result is what OpenDocument returns.
    shell.SetResult(false);
    EXPECT_FALSE(OpenDocument("jidelna.pdf"));
    EXPECT_EQ(shell.Opened(), std::vector<std::string>{"jidelna.pdf"});
  }
  EXPECT_EQ(&CurrentDocumentOpener(), desktop);
}

TEST(CommandLine, DesignerModeIsTheFirstArgumentInAnyCase) {
  const struct {
    std::vector<std::string> arguments;
    bool designer;
  } cases[] = {
      {{}, false},           {{"/ES"}, true},         {{"/es"}, true},  {{"/Es", "x"}, true},
      {{"x", "/ES"}, false}, {{"/ESX"}, false},       {{"ES"}, false},  {{" /ES"}, false},
  };
  for (const auto& c : cases) {
    CommandLine::Set(c.arguments);
    EXPECT_EQ(CommandLine::DesignerMode(), c.designer) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
  char program[] = "jidelna", es[] = "/es";
  char* argv[] = {program, es};
  // In the argc/argv form, argv[0] is the program and is skipped.
  CommandLine::Set(2, argv);
  EXPECT_TRUE(CommandLine::DesignerMode());
  CommandLine::Set({});
}

// Qt's own dialogs speak Czech with the system's Qt translations (scripts/install-deps.sh installs them).
TEST(QtTranslations, QtsOwnDialogsSpeakCzech) {
  // Returns null when the system's Czech Qt catalogue cannot be loaded.
  QTranslator* translator = InstallQtTranslations(*QCoreApplication::instance());
  ASSERT_NE(translator, nullptr) << "Qt's Czech translations are missing: install qt6-translations-l10n";
  EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Export to PDF"), QString::fromUtf8("Exportovat do PDF"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QString::fromUtf8("Uložit jako"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Zrušit"));
  // Texts that Qt's Czech catalogue lacks: the kind of a folder in the file chooser, the page list of the
  // print dialog.
  EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QString::fromUtf8("Složka"));
  {
    QPrinter printer;
    QPrintDialog dialog(&printer);
    // The radio button is found by its object name.
    const auto* pages = dialog.findChild<QRadioButton*>("pagesRadioButton");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->text(), QString::fromUtf8("Strany"));
    // Two-sided printing: no English caption is left.
    QStringList captions;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) captions << button->text();
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) captions << box->title();
    for (const char* english : {"Double Sided Printing", "Off", "Long side binding", "Short side binding"})
      EXPECT_FALSE(captions.contains(QString::fromUtf8(english))) << english;
    EXPECT_TRUE(captions.contains(QString::fromUtf8("Oboustranný tisk")));
  }
  EXPECT_EQ(QCoreApplication::translate("QPrintPropertiesWidget", "Advanced"), QString::fromUtf8("Pokročilé"));
  // The translator belongs to the caller: remove it from the application before deleting it.
  QCoreApplication::removeTranslator(translator);
  delete translator;
}

}  // namespace
}  // namespace jidelna
