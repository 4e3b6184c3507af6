#include <QObject>
#include <QTimer>
#include <memory>

#include "app/UI/CoalescedCall.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app {
namespace {

using CoalescedCallTest = testing::WidgetTest;

TEST_F(CoalescedCallTest, ManyAsksInOneTurnMakeOneCallOnALaterTurn) {
  QObject owner;
  int calls = 0;
  CoalescedCall call(owner, [&] { ++calls; });
  call.ask();
  call.ask();
  call.ask(5);
  EXPECT_TRUE(call.queued());
  EXPECT_EQ(calls, 0) << "asking never calls at once";
  ASSERT_TRUE(waitFor([&] { return calls > 0; }));
  EXPECT_FALSE(call.queued());
  // A later turn with nothing asked makes no second call.
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
}

TEST_F(CoalescedCallTest, TheCallMayAskForTheNextTurnAgain) {
  QObject owner;
  int calls = 0;
  std::unique_ptr<CoalescedCall> call;
  call = std::make_unique<CoalescedCall>(owner, [&] {
    if (++calls < 3) call->ask();
  });
  call->ask();
  ASSERT_TRUE(waitFor([&] { return calls == 3; }));
  EXPECT_FALSE(call->queued());
}

// A call put off for a minute stands for changes gathered from outside; one asked for at once
// beside it (a key typed) must not wait that minute, whichever was asked first, and the two are
// still one call.
TEST_F(CoalescedCallTest, TheSoonerOfTwoAskedTimesTakesTheTimerAndMakesOneCall) {
  struct Case {
    const char* asked;
    int first, second;
  };
  constexpr int minute = 60'000;
  const Case cases[] = {
      {"put off, then at once", minute, 0},
      {"at once, then put off", 0, minute},
      {"put off, then sooner but still put off", minute, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    QObject owner;
    int calls = 0;
    CoalescedCall call(owner, [&] { ++calls; });
    call.ask(c.first);
    call.ask(c.second);
    ASSERT_TRUE(waitFor([&] { return calls > 0; }, 10)) << "the call waited for the later time";
    EXPECT_FALSE(call.queued()) << "the later time stays queued as a second call";
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(CoalescedCallTest, NoCallComesOnceTheOwnerIsGone) {
  int calls = 0;
  {
    QObject owner;
    CoalescedCall call(owner, [&] { ++calls; });
    call.ask();
  }
  // A turn asked for after the call's says when the call's turn has surely passed.
  bool passed = false;
  QObject witness;
  QTimer::singleShot(0, &witness, [&] { passed = true; });
  ASSERT_TRUE(waitFor([&] { return passed; }));
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tallowmere::app
