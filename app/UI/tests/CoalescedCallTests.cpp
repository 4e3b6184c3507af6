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
