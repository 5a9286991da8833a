// Sequences: append, join, insert, intervals and callbacks on one timeline; children starting
// from where the previous ones left off; loops of whole sequences; kill and complete; the quiet
// time an idle frame loop may sleep through.
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/tween/TweenSystem.h"
#include "tests/tween/TweenTestUtil.h"

using namespace vt;
using namespace vt::test;

namespace {

class SequenceTest : public TweenFixture {
 protected:
  GameObject* o = nullptr;
  void SetUp() override {
    TweenFixture::SetUp();
    o = Make("o");
  }
  Vec3& pos() { return o->transform.localPosition; }
};

}  // namespace

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbackTiming) {
  std::vector<std::string> log;
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 1.f, 1.f).SetEase(Ease::Linear))             // 0 .. 1
      .Join(DOLocalMoveY(o->transform, 1.f, 0.5f).SetEase(Ease::Linear))           // 0 .. 0.5
      .AppendInterval(0.5f)                                                        // 1 .. 1.5
      .Append(DOLocalMoveX(o->transform, 3.f, 1.f).SetEase(Ease::Linear))          // 1.5 .. 2.5
      .Insert(0.25f, DOLocalMoveZ(o->transform, 1.f, 0.5f).SetEase(Ease::Linear))  // 0.25 .. 0.75
      .InsertCallback(1.25f, [&] { log.push_back("mid"); })
      .AppendCallback([&] { log.push_back("end"); })
      .OnComplete([&] { log.push_back("complete"); });
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  EXPECT_EQ(pos(), Vec3(0.f));  // nothing before the first step
  Step(Frames(0.5));
  EXPECT_NEAR(pos().x, 0.5f, 1e-3);
  EXPECT_NEAR(pos().y, 1.f, 1e-3);
  EXPECT_NEAR(pos().z, 0.5f, 1e-3);
  Step(Frames(0.75));  // 1.25 s: in the interval
  EXPECT_EQ(pos().x, 1.f);
  EXPECT_EQ(pos().z, 1.f);
  EXPECT_EQ(log, (std::vector<std::string>{"mid"}));
  Step(Frames(0.75));  // 2.0 s: the second x move started from 1, where the first one ended
  EXPECT_NEAR(pos().x, 2.f, 1e-3);
  Step(Frames(0.5));
  EXPECT_EQ(pos(), Vec3(3, 1, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"mid", "end", "complete"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, PrependAndPrependIntervalShiftTheTimeline) {
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 1.f, 0.5f).SetEase(Ease::Linear))
      .PrependInterval(0.5f)
      .Prepend(DOLocalMoveY(o->transform, 1.f, 0.5f).SetEase(Ease::Linear));
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Step(Frames(0.5));
  EXPECT_EQ(pos().y, 1.f);
  EXPECT_EQ(pos().x, 0.f);
  Step(Frames(0.75));
  EXPECT_NEAR(pos().x, 0.5f, 1e-3);
}

TEST_F(SequenceTest, RestartLoopsStartEveryCycleFromTheBeginning) {
  // The menu preview pattern: rise, hold, fall with a rewind at its end, forever.
  float volume = 0.f;
  int rewinds = 0;
  auto fade = [&](float to, float d) { return FloatTo(volume, to, d); };
  Sequence s = Sequence::Create();
  s.Append(fade(1.f, 0.5f))
      .AppendInterval(1.f)
      .Append(fade(0.f, 0.5f).OnComplete([&] { ++rewinds; }))
      .SetLoops(-1, LoopType::Restart);
  Step(Frames(1.0));
  EXPECT_EQ(volume, 1.f);
  Step(Frames(1.0) + Frames(0.25));  // 2.25 s: a quarter into the second rise
  EXPECT_EQ(rewinds, 1);
  EXPECT_NEAR(volume, 0.75f, 1e-3);  // out-quad at half of 0.5 s, from 0 again
  Step(Frames(4.0));
  EXPECT_EQ(rewinds, 3);
  EXPECT_TRUE(s.IsPlaying());
  s.Kill();  // ends where it is; the remaining steps never run
  Step(Frames(2.0));
  EXPECT_EQ(rewinds, 3);
  EXPECT_NEAR(volume, 0.75f, 1e-3);
}

TEST_F(SequenceTest, CounterPhasePulseWithStartValuesAppliedAtOnce) {
  GameObject* g1 = Make("gai1");
  GameObject* g2 = Make("gai2");
  Sequence s = Sequence::Create();
  s.Append(DOScaleY(g1->transform, 1.f, 0.4f).From(0.f).SetEase(Ease::Linear))
      .Join(DOScaleY(g2->transform, 0.f, 0.4f).From(1.f).SetEase(Ease::Linear))
      .Append(DOScaleY(g1->transform, 0.f, 0.4f).SetEase(Ease::Linear))
      .Join(DOScaleY(g2->transform, 1.f, 0.4f).SetEase(Ease::Linear))
      .SetLoops(-1);
  EXPECT_EQ(g1->transform.localScale.y, 0.f);
  EXPECT_EQ(g2->transform.localScale.y, 1.f);
  struct Sample {
    double t;
    float y1;
  };
  int frame = 0;
  for (Sample smp : {Sample{0.2, 0.5f}, Sample{0.5, 0.75f}, Sample{0.9, 0.25f}, Sample{1.3, 0.75f},
                     Sample{4.1, 0.25f}}) {
    Step(Frames(smp.t) - frame);
    frame = Frames(smp.t);
    EXPECT_NEAR(g1->transform.localScale.y, smp.y1, 1e-3) << smp.t;
    EXPECT_NEAR(g2->transform.localScale.y, 1.f - smp.y1, 1e-3) << smp.t;
  }
}

TEST_F(SequenceTest, YoyoRunsTheTimelineBackwards) {
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 2.f, 1.f).SetEase(Ease::Linear)).SetLoops(-1, LoopType::Yoyo);
  Step(Frames(1.5));
  EXPECT_NEAR(pos().x, 1.f, 1e-3);
  Step(Frames(0.25));
  EXPECT_NEAR(pos().x, 0.5f, 1e-3);
  Step(Frames(0.5));  // 2.25 s: forward again
  EXPECT_NEAR(pos().x, 0.5f, 1e-3);
}

TEST_F(SequenceTest, IncrementalLoopsContinueFromTheLastCycle) {
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 1.f, 0.5f).SetEase(Ease::Linear))
      .Append(DOLocalMoveY(o->transform, 2.f, 0.5f).SetEase(Ease::Linear))
      .SetLoops(3, LoopType::Incremental);
  Step(Frames(1.25));
  EXPECT_NEAR(pos().x, 1.5f, 1e-3);
  EXPECT_NEAR(pos().y, 2.f, 1e-3);
  Step(Frames(1.75));
  EXPECT_EQ(pos().x, 3.f);
  EXPECT_EQ(pos().y, 6.f);
}

TEST_F(SequenceTest, CompleteJumpsToTheEndAndRunsEveryCallback) {
  std::vector<std::string> log;
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 1.f, 1.f).OnComplete([&] { log.push_back("x"); }))
      .AppendCallback([&] { log.push_back("cb"); })
      .Append(DOLocalMoveY(o->transform, 2.f, 1.f))
      .OnComplete([&] { log.push_back("done"); });
  Step(3);
  s.Complete();
  EXPECT_EQ(pos(), Vec3(1, 2, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"x", "cb", "done"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillStopsEverythingWithoutCallbacks) {
  int calls = 0;
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 1.f, 1.f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++calls; })
      .OnComplete([&] { ++calls; });
  Step(Frames(0.5));
  s.Kill();
  Step(Frames(1.0));
  EXPECT_NEAR(pos().x, 0.5f, 1e-3);
  EXPECT_EQ(calls, 0);
}

TEST_F(SequenceTest, PauseAndResumeTheWholeTimeline) {
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveZ(o->transform, -10.f, 1.f).SetEase(Ease::Linear));
  Step(Frames(0.5));
  s.Pause();
  EXPECT_FALSE(s.IsPlaying());
  Step(Frames(1.0));
  EXPECT_NEAR(pos().z, -5.f, 1e-3);
  s.Play();
  Step(Frames(0.5));
  EXPECT_EQ(pos().z, -10.f);
}

TEST_F(SequenceTest, NestedTweensObeyTheSequenceNotTheirOwnControls) {
  Tween inner = DOLocalMoveX(o->transform, 1.f, 1.f).SetEase(Ease::Linear);
  Sequence s = Sequence::Create();
  s.Append(inner);
  Step(Frames(0.5));
  inner.Kill();
  inner.Pause();
  Step(Frames(0.25));
  EXPECT_NEAR(pos().x, 0.75f, 1e-3);
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // the sequence
  EXPECT_TRUE(inner.IsActive());
  s.Kill();
  EXPECT_FALSE(inner.IsActive());  // ended with its sequence
}

TEST_F(SequenceTest, NothingJoinsOnceStarted) {
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 1.f, 1.f));
  Step();
  s.Append(DOLocalMoveY(o->transform, 1.f, 1.f));  // logged and ignored
  EXPECT_FLOAT_EQ(s.Duration(), 1.f);
  Tween running = DOLocalMoveZ(o->transform, 1.f, 1.f);
  Step();
  Sequence late = Sequence::Create();
  late.Append(running);  // a tween that already had its step cannot be nested
  EXPECT_FLOAT_EQ(late.Duration(), 0.f);
  EXPECT_TRUE(running.IsActive());
}

TEST_F(SequenceTest, ASequenceInsideASequence) {
  Sequence inner = Sequence::Create();
  inner.Append(DOLocalMoveX(o->transform, 1.f, 0.5f).SetEase(Ease::Linear))
      .Append(DOLocalMoveX(o->transform, 0.f, 0.5f).SetEase(Ease::Linear));
  Sequence outer = Sequence::Create();
  outer.Append(inner).Append(DOLocalMoveY(o->transform, 1.f, 0.5f).SetEase(Ease::Linear));
  Step(Frames(0.75));
  EXPECT_NEAR(pos().x, 0.5f, 1e-3);
  EXPECT_EQ(pos().y, 0.f);
  Step(Frames(0.75));
  EXPECT_EQ(pos().x, 0.f);
  EXPECT_EQ(pos().y, 1.f);
}

TEST_F(SequenceTest, QuietTimeIsWhatStepsMaySkipWithNothingChanging) {
  // The menu music's shape: a move, a hold, a move, a callback, over and over. An idle frame
  // loop sleeps through the hold; stepping over the quiet time in one step ends where stepping
  // frame by frame ends, and the step after it moves again.
  TweenSystem& tweens = TweenSystem::Of(engine);
  int calls = 0;
  Sequence s = Sequence::Create();
  s.Append(DOLocalMoveX(o->transform, 1.f, 1.f).SetEase(Ease::Linear))  // 0 .. 1
      .AppendInterval(2.f)                                              // 1 .. 3
      .Append(DOLocalMoveX(o->transform, 0.f, 1.f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++calls; })
      .SetLoops(-1, LoopType::Restart);
  Step();
  EXPECT_EQ(tweens.secondsToNextChange(), 0.0);  // moving
  Step(Frames(1.5) - 1);                         // 1.5 s: in the hold
  EXPECT_NEAR(tweens.secondsToNextChange(), 1.5, 1e-3);
  Time::timeScale = 0.5f;  // half speed: twice the real time
  EXPECT_NEAR(tweens.secondsToNextChange(), 3.0, 1e-3);
  Time::timeScale = 1.f;
  // 1.2 s in one step (below the frame cap of a third of a second, so in four steps).
  for (int i = 0; i < 4; ++i) engine.Step(0.3);
  EXPECT_NEAR(pos().x, 1.f, 1e-4);
  EXPECT_NEAR(tweens.secondsToNextChange(), 0.3, 1e-3);
  Step(Frames(0.3) + 6);  // into the second move
  EXPECT_LT(pos().x, 1.f);
  EXPECT_EQ(tweens.secondsToNextChange(), 0.0);
  Step(Frames(0.9));  // the cycle's end: the callback ran, the next cycle moves at once
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tweens.secondsToNextChange(), 0.0);
}

TEST_F(SequenceTest, QuietTimeOfDelaysPausesAndTheTimelinesItCannotWorkOut) {
  TweenSystem& tweens = TweenSystem::Of(engine);
  EXPECT_EQ(tweens.secondsToNextChange(), std::numeric_limits<double>::infinity());
  float v = 0.f;
  Tween delayed = FloatTo(v, 1.f, 1.f).SetDelay(1.f);
  EXPECT_EQ(tweens.secondsToNextChange(), 0.0);  // its first step is still to come
  Step(Frames(0.25));
  EXPECT_NEAR(tweens.secondsToNextChange(), 0.75, 1e-3);
  delayed.Pause();
  EXPECT_EQ(tweens.secondsToNextChange(), std::numeric_limits<double>::infinity());
  delayed.Kill();
  // Eased and mirrored timelines count as busy even in their holds.
  Sequence eased = Sequence::Create();
  eased.Append(DOLocalMoveX(o->transform, 1.f, 0.5f)).AppendInterval(2.f).SetEase(Ease::InQuad);
  Sequence yoyo = Sequence::Create();
  yoyo.Append(DOLocalMoveY(o->transform, 1.f, 0.5f))
      .AppendInterval(2.f)
      .SetLoops(-1, LoopType::Yoyo);
  Step(Frames(1.5));
  EXPECT_EQ(tweens.secondsToNextChange(), 0.0);
  eased.Kill();
  EXPECT_EQ(tweens.secondsToNextChange(), 0.0);
  yoyo.Kill();
  EXPECT_EQ(tweens.secondsToNextChange(), std::numeric_limits<double>::infinity());
}
