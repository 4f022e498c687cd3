#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/pause.h"
#include "platform/qt/single_instance.h"

namespace jidelna {
namespace {

QString UniqueName() { return "jidelna-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12); }

// Counts the knocks the first instance took.
struct Knocks {
  explicit Knocks(SingleInstance& instance) {
    QObject::connect(&instance, &SingleInstance::activationRequested, [this] { ++count; });
  }
  // Lets the first instance take the next knock; returns as soon as it did. The two minutes only catch a
  // knock that never comes.
  bool WaitFor(int expected) {
    QElapsedTimer clock;
    clock.start();
    while (count < expected && clock.elapsed() < 120000) Pause(5);
    return count == expected;
  }
  int count = 0;
};

TEST(SingleInstance, SecondStartBringsTheFirstToTheFrontAndIsRefused) {
  QString name = UniqueName();
  QWidget window;
  window.showMinimized();
  SingleInstance first(name);
  first.SetWindow(&window);
  Knocks knocked(first);
  ASSERT_TRUE(first.Claim());

  SingleInstance second(name);
  EXPECT_FALSE(second.Claim());
  ASSERT_TRUE(knocked.WaitFor(1));
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());

  SingleInstance third(name);
  EXPECT_FALSE(third.Claim());
  EXPECT_TRUE(knocked.WaitFor(2));
}

TEST(SingleInstance, FirstStartAgainAfterTheOtherEnded) {
  QString name = UniqueName();
  {
    SingleInstance first(name);
    ASSERT_TRUE(first.Claim());
  }
  SingleInstance next(name);
  EXPECT_TRUE(next.Claim());
}

TEST(SingleInstance, SocketFileLeftByACrashDoesNotKeepTheProgramOut) {
  QString name = UniqueName();
  QFile stale(QDir::temp().filePath(name));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  SingleInstance first(name);
  EXPECT_TRUE(first.Claim());
  SingleInstance second(name);
  EXPECT_FALSE(second.Claim());
}

}  // namespace
}  // namespace jidelna
