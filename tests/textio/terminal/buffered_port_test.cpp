/*
 * Checks how BufferedPort queues and sends bytes, with no device behind it. write() only queues
 * until the buffer is full; flush() and the frame and restore calls pass the queue to writeSome,
 * which the fake answers from a script. The fake keeps two records: what each write call was
 * offered, and what was really taken. Frames and restores come from an optional FrameSource, and
 * endPort closes the port according to its state.
 */
#include "textio/terminal/buffered_port.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace callstats {
namespace {

// What the fake's write call does with the bytes it is offered.
struct Step {
  enum Kind { kTakeAll, kTake, kInterrupted, kFail } kind = kTakeAll;
  std::size_t count = 0;  // kTake: how many
};

// A port whose write call records what it is offered and does what the script says (all taken
// once the script is done). What went out is `sent`.
class FakePort final : public BufferedPort {
 public:
  using BufferedPort::endPort;
  using BufferedPort::sendAll;
  using BufferedPort::sendFrame;
  using BufferedPort::sendRestore;

  // Called here and not left to the base class: endPort may call release(), and by the time a base
  // destructor runs this class's override and its members are gone.
  ~FakePort() override { endPort(); }

  // Sets only the frame source and the state, which is what endPort goes by. A null source is
  // allowed and means that there are no frames.
  void start(FrameSource* frames) {
    frames_ = frames;
    state_ = kStarted;
  }
  void handOver() override {}
  void takeBack() override {}
  void release() override {
    // The queued bytes go out first so that they stand before the marker; the state set below
    // keeps a later endPort from releasing a second time.
    flush();
    sent += "<release>";
    state_ = kReleased;
  }
  bool takeBreakRequest() override { return false; }
  void dropWaitingKeys() override {}

  std::deque<Step> script;
  std::vector<std::string> offered;
  std::string sent;

 private:
  // The result is the number of bytes taken and whether the call was interrupted. {0, true} asks
  // for the same bytes again, {0, false} is a failure.
  WriteStep writeSome(std::string_view bytes) override {
    // Recorded before the script's step is applied, so interrupted and failed offers are listed
    // too.
    offered.emplace_back(bytes);
    Step step;
    if (!script.empty()) {
      step = script.front();
      script.pop_front();
    }
    std::size_t taken = bytes.size();
    // The script must not take more than is offered: substr would stop at the end, but the
    // returned count would be too high.
    if (step.kind == Step::kTake) taken = step.count;
    if (step.kind == Step::kInterrupted) return {0, true};
    if (step.kind == Step::kFail) return {0, false};
    sent.append(bytes.substr(0, taken));
    return {taken, false};
  }
};

class FixedFrames final : public FrameSource {
 public:
  std::string_view takeFrame() override { return "<frame>"; }
  std::string_view takeRestore() override { return "<restore>"; }
  std::string_view takeEndRestore() override { return "<end restore>"; }
  void repaint(TerminalSize /*size*/) override {}
};

TEST(BufferedPortTest, QueuedBytesGoOutTogetherAtFlush) {
  FakePort port;
  port.write("Calls: ");
  port.write("12");
  EXPECT_TRUE(port.offered.empty());
  port.flush();
  EXPECT_EQ(port.offered, std::vector<std::string>{"Calls: 12"});
  port.flush();  // nothing queued: no write
  EXPECT_EQ(port.offered, std::vector<std::string>{"Calls: 12"});
}

TEST(BufferedPortTest, AFullBufferGoesOutBeforeMoreIsQueued) {
  FakePort port;
  std::string bytes(BufferedPort::kBufferCapacity + 5, '\0');
  // A running alphabet instead of one repeated character, so that lost or swapped bytes show in
  // the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  port.write(bytes.substr(0, 10));
  port.write(bytes.substr(10));
  // The buffer takes the first 10 bytes, then capacity - 10 of the second write, and goes out as
  // one block. The last 5 bytes wait for the flush.
  EXPECT_EQ(port.offered, std::vector<std::string>{bytes.substr(0, BufferedPort::kBufferCapacity)});
  port.flush();
  EXPECT_EQ(port.sent, bytes);
}

// A write call may take part of the bytes, be interrupted or fail: what it took stays taken, an
// interruption is made again, a failure drops the rest of that sending but not later output.
TEST(BufferedPortTest, PartialInterruptedAndFailedWrites) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    std::vector<std::string> offered;
    std::string sent;
  };
  // In "part, then a failure" 2 of 8 bytes are taken, "cdefgh" is offered next and fails, and
  // those six are dropped; with the later "xy" the port has sent "abxy".
  const Case cases[] = {
      {"part, then the rest", {{Step::kTake, 3}}, {"abcdefgh", "defgh", "xy"}, "abcdefghxy"},
      {"interrupted, then all",
       {{Step::kInterrupted}},
       {"abcdefgh", "abcdefgh", "xy"},
       "abcdefghxy"},
      {"part, then a failure",
       {{Step::kTake, 2}, {Step::kFail}},
       {"abcdefgh", "cdefgh", "xy"},
       "abxy"},
      {"a failure at once", {{Step::kFail}}, {"abcdefgh", "xy"}, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    port.script.assign(c.script.begin(), c.script.end());
    port.write("abcdefgh");
    port.flush();
    port.write("xy");
    port.flush();
    EXPECT_EQ(port.offered, c.offered);
    EXPECT_EQ(port.sent, c.sent);
  }
}

TEST(BufferedPortTest, FramesAndRestoresGoBehindTheQueuedBytes) {
  struct Case {
    const char* name;
    void (*send)(FakePort&);
    std::string sent;
  };
  const Case cases[] = {
      {"frame", [](FakePort& p) { p.sendFrame(); }, "queued<frame>"},
      {"restore", [](FakePort& p) { p.sendRestore(false); }, "queued<restore>"},
      {"restore before an end", [](FakePort& p) { p.sendRestore(true); }, "queued<end restore>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedFrames frames;
    FakePort withFrames;
    withFrames.start(&frames);
    withFrames.write("queued");
    // No flush is called: each of these calls has to send the queued bytes itself before its own.
    c.send(withFrames);
    EXPECT_EQ(withFrames.sent, c.sent);

    // Without a frame source the queued bytes must still go out, with nothing after them.
    FakePort withoutFrames;
    withoutFrames.start(nullptr);
    withoutFrames.write("queued");
    c.send(withoutFrames);
    EXPECT_EQ(withoutFrames.sent, "queued");
  }
}

TEST(BufferedPortTest, SendAllGoesBeforeTheQueuedBytes) {
  FakePort port;
  port.write("queued");
  // These bytes bypass the queue and leave at once, so a caller that needs the order kept has to
  // flush first.
  port.sendAll("now");
  port.flush();
  EXPECT_EQ(port.sent, "nowqueued");
}

TEST(BufferedPortTest, TheEndReleasesAStartedPortAndFlushesAnyOther) {
  std::string sent;
  {
    FakePort idle;
    idle.write("left");
    idle.endPort();
    // Copied out before the scope ends, because the destructor calls endPort once more.
    sent = idle.sent;
  }
  EXPECT_EQ(sent, "left");
  {
    FakePort started;
    started.start(nullptr);
    started.write("left");
    started.endPort();
    sent = started.sent;
  }
  EXPECT_EQ(sent, "left<release>");
  {
    FakePort released;
    released.start(nullptr);
    released.release();
    // A released port still takes output; endPort then flushes it without a second release.
    released.write("after");
    released.endPort();
    sent = released.sent;
  }
  EXPECT_EQ(sent, "<release>after");
}

}  // namespace
}  // namespace callstats
