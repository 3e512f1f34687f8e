#pragma once
// Waiting in widget tests: the event loop runs (queued writes from workers, timers, layouts)
// until a condition holds, and the test fails when it never does. Qt's own QTRY_*, QCOMPARE and
// QVERIFY report only into QTest's log, which a GoogleTest run never reads: they return early
// and the test passes.
//
//   EXPECT_EVENTUALLY(window->button()->isEnabled());
//   ASSERT_EVENTUALLY_EQ(model.rowCount(), 17) << "after the filter";
#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <ostream>
#include <utility>

// GoogleTest prints a QString (alone or in a QStringList) as its text, not as bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace cheyu::test {

// Long enough for a loaded machine; a condition that holds ends the wait at once.
inline constexpr int kEventuallyMs = 10000;

template <class Condition>
bool Eventually(Condition&& condition) {
  return QTest::qWaitFor(std::forward<Condition>(condition), kEventuallyMs);
}

}  // namespace cheyu::test

// `check` runs only when the wait ran out, so its message shows the values as they are then.
#define CHEYU_EVENTUALLY_(condition, check)                                      \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                  \
  if (::cheyu::test::Eventually([&] { return static_cast<bool>(condition); })) { \
  } else                                                                         \
    check << "(still so after " << ::cheyu::test::kEventuallyMs << " ms) "

#define EXPECT_EVENTUALLY(condition) CHEYU_EVENTUALLY_(condition, EXPECT_TRUE(condition))
#define ASSERT_EVENTUALLY(condition) CHEYU_EVENTUALLY_(condition, ASSERT_TRUE(condition))
#define EXPECT_EVENTUALLY_EQ(actual, expected) \
  CHEYU_EVENTUALLY_((actual) == (expected), EXPECT_EQ(actual, expected))
#define ASSERT_EVENTUALLY_EQ(actual, expected) \
  CHEYU_EVENTUALLY_((actual) == (expected), ASSERT_EQ(actual, expected))
