/*
 * Drives the terminal input reader through real pipes and a pseudo-terminal and checks the console
 * key records it appends to a queue. A typical test gives the reader a descriptor and a
 * KeyboardNegotiation, writes raw bytes at the other end and calls pump with a clock value of its
 * own, so key timing needs no sleeping. pump appends decoded records to the queue, puts bytes
 * meant for the terminal in the reply string and returns false once the input has ended. Later
 * tests cover shutdown, where swallow_answers reads the replies still due and leaves the bytes
 * after them unread.
 */
#include "terminal/input_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/key_codes.h"
#include "support/pipe.h"
#include "support/pty_pair.h"

namespace {

using emu::terminal::InputReader;
using Records = std::deque<INPUT_RECORD>;

constexpr auto codes = key_codes;

TEST(InputReader, PipedBytesAreKeysAndEndOfFileEndsTheInput) {
  Pipe p;
  emu::terminal::KeyboardNegotiation keyboard(false);
  InputReader reader(p.reader(), keyboard);
  EXPECT_EQ(keyboard.queries(), "") << "no queries into a pipe";
  Records queue;
  std::string reply;
  EXPECT_TRUE(reader.pump(queue, 0, reply)) << "nothing ready yet, and no waiting for it";
  EXPECT_TRUE(queue.empty());

  p.write_all("a\033[A");
  // The arrow is a different key, so it lets go of A at once, while nothing has come yet to let go
  // of Up.
  EXPECT_TRUE(reader.pump(queue, 1, reply));
  EXPECT_EQ(codes(queue), (std::vector<int>{'A', -'A', 38})) << "Up may yet be held";
  // No new bytes here: the passing of time alone lets go of Up.
  EXPECT_TRUE(reader.pump(queue, 1 + emu::terminal::kRepeatGapMs, reply));
  EXPECT_EQ(codes(queue), (std::vector<int>{'A', -'A', 38, -38}));

  p.write_all("e\033");
  p.close_writer();
  // The call that meets the end returns false and still appends records, so a caller has to use
  // the queue before it stops.
  EXPECT_FALSE(reader.pump(queue, 100, reply));
  EXPECT_EQ(codes(queue), (std::vector<int>{'A', -'A', 38, -38, 'E', -'E', 27, -27}))
      << "an ESC at the end of the input is Escape";
  EXPECT_FALSE(reader.pump(queue, 101, reply));
  EXPECT_EQ(reply, "");
  EXPECT_EQ(keyboard.give_back(), "");
}

TEST(InputReader, ASequenceSplitOverPumpsStillDecodes) {
  Pipe p;
  emu::terminal::KeyboardNegotiation keyboard(false);
  InputReader reader(p.reader(), keyboard);
  Records queue;
  std::string reply;
  // ESC [ 1 ; 5 A is Ctrl+Up, the 5 being 1 plus 4 for Ctrl. The reader has to keep the unfinished
  // part between calls, and Up's repeat gap counts from time 12, when the final A came.
  p.write_all("\033[1;");
  EXPECT_TRUE(reader.pump(queue, 10, reply));
  p.write_all("5");
  EXPECT_TRUE(reader.pump(queue, 11, reply));
  p.write_all("A");
  EXPECT_TRUE(reader.pump(queue, 12, reply));
  EXPECT_TRUE(reader.pump(queue, 12 + emu::terminal::kRepeatGapMs, reply));
  EXPECT_EQ(codes(queue), (std::vector<int>{17, 38, -38, -17}));
}

TEST(InputReader, LoneEscapeIsDeliveredByALaterPumpWithNoBytes) {
  Pipe p;
  emu::terminal::KeyboardNegotiation keyboard(false);
  InputReader reader(p.reader(), keyboard);
  Records queue;
  std::string reply;
  p.write_all("\033");
  reader.pump(queue, 100, reply);
  // One millisecond short of the wait, the ESC could still begin a sequence, so nothing may be
  // delivered.
  reader.pump(queue, 100 + emu::terminal::kEscapeWaitMs - 1, reply);
  EXPECT_TRUE(queue.empty());
  reader.pump(queue, 100 + emu::terminal::kEscapeWaitMs, reply);
  EXPECT_EQ(codes(queue), (std::vector<int>{27, -27}));
}

TEST(InputReader, AppendsBehindWhatIsQueuedAndDropsNothing) {
  Pipe p;
  emu::terminal::KeyboardNegotiation keyboard(false);
  InputReader reader(p.reader(), keyboard);
  // A record already queued stands for events from elsewhere; pump must append behind it and leave
  // it as it is.
  Records queue(1);
  queue[0].EventType = FOCUS_EVENT;
  // More than one pump reads, in letters that cycle so order shows.
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>('a' + i % 26);
  // The same thread writes and reads, and a pipe holds a limited amount, so the second half is
  // written only after some pumping.
  p.write_all(bytes.substr(0, 20000));
  std::string reply;
  for (int i = 0; i < 10; ++i) reader.pump(queue, i, reply);
  p.write_all(bytes.substr(20000));
  p.close_writer();
  // With the writer closed the loop runs until the end is reported; the counter turns a reader
  // that never reports it into a failure instead of a hang.
  int pumps = 0;
  while (reader.pump(queue, 100, reply)) ASSERT_LT(++pumps, 1000);

  // Two records per letter behind the focus event: letter i is pressed at index 1 + 2i and
  // released at 2 + 2i.
  ASSERT_EQ(queue.size(), 1 + 2 * bytes.size());
  EXPECT_EQ(queue[0].EventType, FOCUS_EVENT);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int letter = 'A' + static_cast<int>(i % 26);
    ASSERT_EQ(queue[1 + 2 * i].Event.KeyEvent.wVirtualKeyCode, letter) << i;
    ASSERT_TRUE(queue[1 + 2 * i].Event.KeyEvent.bKeyDown) << i;
    ASSERT_FALSE(queue[2 + 2 * i].Event.KeyEvent.bKeyDown) << i;
  }
}

// Distinct letters, so that no key is a repeat of the one before.
std::string letters(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

// What the decoder makes of the bytes with no limit.
Records decoded(const std::string& bytes) {
  emu::terminal::KeyDecoder decoder;
  Records all;
  decoder.feed(bytes, 0, all);
  // The last letter is still held after feed; finish lets go of it without waiting for the repeat
  // gap.
  decoder.finish(all);
  return all;
}

constexpr std::size_t kLimit = 10;
// The most a queue at its limit can overshoot it by: one byte's events.
constexpr std::size_t kOvershoot = 8;

// Bytes left in a pipe stay there for a later pump, so a full queue can simply stop the reading
// and no key is lost.
TEST(InputReader, AFullQueueLeavesAPipeUnreadAndLosesNothing) {
  Pipe p;
  emu::terminal::KeyboardNegotiation keyboard(false);
  InputReader reader(p.reader(), keyboard, kLimit);
  const std::string bytes = letters(200);
  p.write_all(bytes);
  p.close_writer();
  Records queue;
  Records taken;
  std::string reply;
  int pumps = 0;
  for (bool open = true; open;) {
    open = reader.pump(queue, 0, reply);
    ASSERT_LE(queue.size(), kLimit + kOvershoot);
    ASSERT_LT(++pumps, 1000);
    // The game takes one event per pass.
    if (!queue.empty()) {
      taken.push_back(queue.front());
      queue.pop_front();
    }
  }
  // The end can be reported while records are still queued; they belong to the result too.
  taken.insert(taken.end(), queue.begin(), queue.end());
  // 200 letters make 400 records and at most 18 may remain queued at the end, so taking one per
  // pass needs well over 100 passes.
  EXPECT_GT(pumps, 100) << "read a little at a time";
  EXPECT_EQ(codes(taken), codes(decoded(bytes)));
}

TEST(InputReader, AFullQueueStillReadsATerminalAndDropsWhatHasNoRoom) {
  pty::Pair pty(80, 25);
  ASSERT_GE(pty.slave, 0);
  termios raw = pty::mode_of(pty.slave);
  // Raw mode makes bytes readable without waiting for a newline and turns off echo and signal
  // characters.
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &raw), 0);
  emu::terminal::KeyboardNegotiation keyboard(false);
  InputReader reader(pty.slave, keyboard, kLimit);
  const std::string bytes = letters(300);
  ASSERT_EQ(write(pty.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  Records queue;
  std::string reply;
  // Nothing is taken from the queue between these pumps, so it stays full while the terminal is
  // still being read.
  for (int i = 0; i < 5; ++i) reader.pump(queue, 0, reply);
  ASSERT_GE(queue.size(), kLimit);
  EXPECT_LE(queue.size(), kLimit + kOvershoot);
  pollfd ready{pty.slave, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 0), 0) << "everything read off the terminal";
  // What was taken in is the start of the input, in order.
  const std::vector<int> all = codes(decoded(bytes));
  const std::vector<int> kept = codes(queue);
  // kept is far shorter than the 600 codes in all, as the three-iterator form of equal requires.
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.begin()));
}

TEST(InputReader, ATerminalIsAskedAndItsKeyboardGivenBack) {
  Pipe p;  // stands in for the terminal's input
  emu::terminal::KeyboardNegotiation keyboard(true);
  InputReader reader(p.reader(), keyboard);
  // Two questions go out together: the keyboard flags, and the device attributes, which a terminal
  // without the keyboard protocol can answer as well.
  EXPECT_EQ(keyboard.queries(), "\033[?u\033[c");
  EXPECT_EQ(keyboard.give_back(), "") << "nothing pushed yet";

  Records queue;
  // The text already there shows that pump appends to the reply and does not overwrite it.
  std::string reply = "kept:";
  p.write_all("\033[?0u");
  EXPECT_TRUE(reader.pump(queue, 0, reply));
  // A flags answer proves that the protocol is known, so flags 11 are pushed and asked for again.
  // From then on give_back has a push to undo.
  EXPECT_EQ(reply, "kept:\033[>11u\033[?u");
  EXPECT_EQ(keyboard.give_back(), "\033[<u");

  // The answer confirming 11 and the first keys come in one read. A's release is the one reported
  // as 1:3, so it needs no repeat gap.
  p.write_all("\033[?11u\033[97u\033[97;1:3u");
  reply.clear();
  EXPECT_TRUE(reader.pump(queue, 1, reply));
  EXPECT_EQ(reply, "");
  EXPECT_EQ(codes(queue), (std::vector<int>{'A', -'A'}));
}

TEST(InputReader, ATerminalThatAnswersOnlyDeviceAttributesStaysLegacy) {
  Pipe p;
  emu::terminal::KeyboardNegotiation keyboard(true);
  InputReader reader(p.reader(), keyboard);
  Records queue;
  std::string reply;
  p.write_all(
      "\033[?1;2c"
      "e");
  // Attributes without a flags answer mean no protocol: nothing is pushed, and E is let go by time
  // as for a legacy terminal.
  EXPECT_TRUE(reader.pump(queue, 0, reply));
  EXPECT_TRUE(reader.pump(queue, emu::terminal::kRepeatGapMs, reply));
  EXPECT_EQ(reply, "");
  EXPECT_EQ(keyboard.give_back(), "");
  EXPECT_EQ(codes(queue), (std::vector<int>{'E', -'E'}));
}

TEST(InputReader, TheAnswerDueIsSwallowedWhereverAReadCutItAndWhatFollowsIsLeft) {
  const std::string answer = "\033[?1;2c";
  // Cut 0 leaves the whole answer to swallow_answers; each later cut has pump consume a beginning
  // that swallow_answers must continue from.
  for (std::size_t cut = 0; cut < answer.size(); ++cut) {
    Pipe p;  // stands in for the terminal's input
    emu::terminal::KeyboardNegotiation keyboard(true);
    InputReader reader(p.reader(), keyboard);
    Records queue;
    std::string reply;
    p.write_all(answer.substr(0, cut));
    ASSERT_TRUE(reader.pump(queue, 0, reply));
    p.write_all(answer.substr(cut) + "x");
    reader.swallow_answers(500);
    char left[8] = {};
    const int flags = fcntl(p.reader(), F_GETFL);
    // Without O_NONBLOCK the read below would hang if the x had been swallowed; this way it fails
    // with -1.
    fcntl(p.reader(), F_SETFL, flags | O_NONBLOCK);
    EXPECT_EQ(read(p.reader(), left, sizeof left), 1) << "cut after byte " << cut;
    EXPECT_EQ(left[0], 'x') << "cut after byte " << cut;
    EXPECT_TRUE(queue.empty()) << "cut after byte " << cut;
  }
}

TEST(InputReader, TheWidthProbesAnswerIsHeardAndSwallowedAtTheEnd) {
  Pipe p;
  emu::terminal::KeyboardNegotiation keyboard(true);
  InputReader reader(p.reader(), keyboard);
  // Tells the reader that a cursor position report is expected. The answer below puts the cursor
  // in column 9, which wide() reports as true.
  reader.width().asked(0);
  Records queue;
  std::string reply;
  p.write_all("\033[2;9R");
  ASSERT_TRUE(reader.pump(queue, 1, reply));
  EXPECT_TRUE(reader.width().settled(1, 200));
  EXPECT_TRUE(reader.width().wide());
  EXPECT_TRUE(queue.empty()) << "no key";

  // Due still at the end, with the attributes after it: neither is left.
  Pipe q;
  emu::terminal::KeyboardNegotiation late_keyboard(true);
  InputReader late(q.reader(), late_keyboard);
  q.write_all("\033[2;5R\033[?62;22cx");
  late.swallow_answers(500);
  char left[8] = {};
  fcntl(q.reader(), F_SETFL, fcntl(q.reader(), F_GETFL) | O_NONBLOCK);
  EXPECT_EQ(read(q.reader(), left, sizeof left), 1);
  EXPECT_EQ(left[0], 'x');
}

TEST(InputReader, ATerminalThatAnsweredNothingWhileThePictureWaitedIsNotWaitedForAtTheEnd) {
  using Clock = std::chrono::steady_clock;
  {
    Pipe p;
    emu::terminal::KeyboardNegotiation keyboard(true);
    InputReader reader(p.reader(), keyboard);
    // After this call, with nothing heard from the terminal, swallow_answers must return well
    // before its limit of 500 ms.
    reader.answers_not_coming();
    const auto start = Clock::now();
    reader.swallow_answers(500);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(250)) << "no wait";
  }
  {
    // One that answered something after all is waited for as before.
    Pipe p;
    emu::terminal::KeyboardNegotiation keyboard(true);
    InputReader reader(p.reader(), keyboard);
    reader.answers_not_coming();
    Records queue;
    std::string reply;
    // The flags answer shows that the terminal does respond, so the attributes are expected again.
    // None come, and the full 300 ms pass.
    p.write_all("\033[?1u");
    ASSERT_TRUE(reader.pump(queue, 0, reply));
    const auto start = Clock::now();
    reader.swallow_answers(300);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300)) << "waited for the attributes";
  }
}

TEST(InputReader, AClosedDescriptorEndsTheInput) {
  Pipe p;
  // The duplicate can be closed without touching the descriptor that the pipe object owns.
  const int fd = dup(p.reader());
  emu::terminal::KeyboardNegotiation keyboard(false);
  InputReader reader(fd, keyboard);
  close(fd);
  Records queue;
  std::string reply;
  EXPECT_FALSE(reader.pump(queue, 0, reply));
  EXPECT_TRUE(queue.empty());
}

}  // namespace
