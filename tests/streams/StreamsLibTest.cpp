// Processing nodes: links under the node's lock, the frame fan-out, forwarding, open and
// close, and the log lines delivered to the sink on link 0.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "streams/StreamsDataBuffer.h"
#include "streams/StreamsDataControl.h"
#include "streams/StreamsDataDevice.h"
#include "streams/StreamsDataFrame.h"
#include "streams/StreamsLib.h"
#include "system/VYXSystemTime.h"
#include "system/windows/lockimpl/VYXLockImpl.h"

namespace {

constexpr std::int32_t kOk = StreamsStatus::Ok;
constexpr std::int32_t kNo = StreamsStatus::NotSupported;

// A lock that records how it is used, around a real mutex.
class RecordingLock : public VYXLock {
 public:
  std::int32_t Lock(std::uint32_t timeout_ms) override {
    timeouts.push_back(timeout_ms);
    ++depth;
    return VYXLock::Lock(timeout_ms);
  }
  std::int32_t Unlock() override {
    --depth;
    return VYXLock::Unlock();
  }

  std::vector<std::uint32_t> timeouts;
  int depth = 0;
};

// A node built with a lock of the test's choosing.
class LockedNode : public StreamsLib {
 public:
  explicit LockedNode(std::unique_ptr<VYXLock> lock) : StreamsLib(std::move(lock)) {}
};

// A log sink: keeps the text of every byte buffer written to it, and whether its source's
// lock was held at the time.
class Sink : public StreamsLib {
 public:
  std::int32_t Write(StreamsBase* data) override {
    const StreamsDataBuffer* buffer = StreamsCast<StreamsDataBuffer>(data);
    if (buffer == nullptr) {
      return StreamsLib::Write(data);
    }
    const StreamsDataBufferRecord& r = buffer->Record();
    lines.emplace_back(reinterpret_cast<const char*>(r.data), static_cast<std::size_t>(r.size));
    held_during_write.push_back(source_lock != nullptr && source_lock->depth > 0);
    return kOk;
  }

  std::vector<std::string> lines;
  std::vector<bool> held_during_write;
  const RecordingLock* source_lock = nullptr;
};

// A node that answers each item written to it with the next status of a script.
class ScriptedWriter : public StreamsLib {
 public:
  explicit ScriptedWriter(std::vector<std::int32_t> answers) : answers_(std::move(answers)) {}
  std::int32_t Write(StreamsBase* data) override {
    if (data != nullptr && data->IsName(StreamsKindName::DataFrame)) {
      return StreamsLib::Write(data);
    }
    written.push_back(data);
    return answers_.at(written.size() - 1);
  }
  std::vector<StreamsBase*> written;

 private:
  std::vector<std::int32_t> answers_;
};

TEST(ProcessingNodesTest, NewNodeHasNoLinksAndItsDefaultsAnswer3) {
  StreamsLib node;
  EXPECT_STREQ(node.Name(), "StreamsLib");
  EXPECT_EQ(node.GetLink(0), nullptr);
  EXPECT_EQ(node.FindLink(""), nullptr);
  node.Log("x %d", 1);
  node.LogStamped("x");
  node.LogTiming("x", 5, &node);
  const std::uint8_t bytes[3] = {1, 2, 3};
  node.LogHex(bytes, 3);
  EXPECT_EQ(node.GetMessageCount(), 0);
  StreamsDataDevice settings;
  EXPECT_EQ(node.SetData(&settings), kNo);
  EXPECT_EQ(node.GetData(&settings), kNo);
  EXPECT_EQ(node.Read(&settings), kNo);
  EXPECT_EQ(node.Process(&settings, &settings), kNo);
  EXPECT_EQ(node.Open(), kOk);
  EXPECT_EQ(node.Close(), kOk);
  EXPECT_EQ(node.OpenWith(&settings), kNo);  // refused settings: not opened
  EXPECT_EQ(node.OpenWithPair(&settings, &settings), kNo);
}

TEST(ProcessingNodesTest, LinkTableGrowsAndKeepsItsLength) {
  StreamsLib node;
  StreamsLib target;
  EXPECT_EQ(node.SetLink(&target, 5), kOk);
  EXPECT_EQ(node.GetLink(5), &target);
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(node.GetLink(i), nullptr) << i;
  }
  EXPECT_EQ(node.GetLink(6), nullptr);
  EXPECT_EQ(node.GetLink(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(node.ClearLink(6), kNo);
  EXPECT_EQ(node.ClearLink(5), kOk);
  EXPECT_EQ(node.GetLink(5), nullptr);
  EXPECT_EQ(node.ClearLink(5), kOk);  // still inside the table
  EXPECT_EQ(node.ClearLink(0), kOk);
  EXPECT_EQ(node.SetLink(&target, 2), kOk);  // inside: no growth needed
  EXPECT_EQ(node.GetLink(2), &target);
  EXPECT_EQ(node.SetLink(nullptr, 2), kOk);
  EXPECT_EQ(node.GetLink(2), nullptr);

  // A table that cannot grow so far answers 4 and stays as it was.
  for (std::uint32_t index : {StreamsLib::kMaxLinks, 0x8000'0000u, 0xFFFF'FFFFu}) {
    EXPECT_EQ(node.SetLink(&target, index), StreamsStatus::SizeLimit) << index;
    EXPECT_EQ(node.GetLink(index), nullptr);
  }
  EXPECT_EQ(node.ClearLink(5), kOk);
  EXPECT_EQ(node.ClearLink(6), kNo);
  EXPECT_EQ(node.SetLink(&target, StreamsLib::kMaxLinks - 1), kOk);
  EXPECT_EQ(node.GetLink(StreamsLib::kMaxLinks - 1), &target);
}

TEST(ProcessingNodesTest, FindLinkSkipsTheLogSink) {
  StreamsLib node;
  StreamsLib sink;
  StreamsLib plain;
  StreamsLib device;
  device.SetName(StreamsKindName::DeviceQvb7);
  node.SetLink(&sink, 0);
  EXPECT_EQ(node.FindLink("StreamsLib"), nullptr);
  node.SetLink(&plain, 3);
  node.SetLink(&device, 7);
  EXPECT_EQ(node.FindLink("Qvb7"), &device);
  EXPECT_EQ(node.FindLink("Lib"), &plain);
  EXPECT_EQ(node.FindLink(""), &plain);
  EXPECT_EQ(node.FindLink("Converter"), nullptr);
  EXPECT_EQ(node.FindLink(nullptr), nullptr);
}

TEST(ProcessingNodesTest, LinkOperationsHoldTheLockWithoutTimeLimit) {
  auto owned = std::make_unique<RecordingLock>();
  RecordingLock* lock = owned.get();
  LockedNode node(std::move(owned));
  Sink sink;
  sink.source_lock = lock;
  node.SetLink(&sink, 0);
  node.GetLink(0);
  node.FindLink("x");
  node.ClearLink(9);
  node.SetLink(&sink, 0);
  EXPECT_EQ(lock->timeouts, std::vector<std::uint32_t>(5, kVYXLockWaitForever));
  EXPECT_EQ(lock->depth, 0);
  // Every log line is written to the sink with the lock still held.
  node.Log("line");
  node.LogStamped("stamped");
  node.LogTiming("timed", 1, &sink);
  EXPECT_EQ(sink.held_during_write, std::vector<bool>(3, true));
  EXPECT_EQ(lock->timeouts, std::vector<std::uint32_t>(lock->timeouts.size(), kVYXLockWaitForever));
  EXPECT_EQ(lock->depth, 0);
}

// The bodies run while the lock is held: when a link operation releases it, its change is
// already in the table, and the search has looked at the targets. (A guard that unlocked
// before the body would leave the table unchanged at the release.)
TEST(ProcessingNodesTest, LinkBodiesRunWhileTheLockIsHeld) {
  // At each outermost release, reads link 1 (the mutex is recursive for its owner).
  class PeekingLock : public RecordingLock {
   public:
    std::int32_t Unlock() override {
      if (node != nullptr && depth == 1) {
        node = nullptr;  // no peek from inside the peek
        StreamsLib* const peeked = owner->GetLink(1);
        node = owner;
        seen.push_back(peeked);
      }
      return RecordingLock::Unlock();
    }
    StreamsLib* owner = nullptr;
    StreamsLib* node = nullptr;
    std::vector<StreamsLib*> seen;
  };
  // A target that notes whether the searching node's lock is held while it is examined.
  class Target : public StreamsLib {
   public:
    bool NameContains(const char* text) const override {
      held.push_back(lock != nullptr && lock->depth > 0);
      return StreamsLib::NameContains(text);
    }
    const RecordingLock* lock = nullptr;
    mutable std::vector<bool> held;
  };

  auto owned = std::make_unique<PeekingLock>();
  PeekingLock* lock = owned.get();
  LockedNode node(std::move(owned));
  lock->owner = lock->node = &node;
  Target target;
  target.lock = lock;

  ASSERT_EQ(node.SetLink(&target, 1), kOk);
  ASSERT_EQ(node.ClearLink(1), kOk);
  ASSERT_EQ(node.SetLink(&target, 1), kOk);
  EXPECT_EQ(lock->seen, (std::vector<StreamsLib*>{&target, nullptr, &target}));
  EXPECT_EQ(node.FindLink("Lib"), &target);
  EXPECT_EQ(target.held, std::vector<bool>{true});
  EXPECT_EQ(lock->depth, 0);
}

TEST(ProcessingNodesTest, LockHeldByAnotherThreadTimesOutAtOnce) {
  StreamsLib node;
  std::promise<void> locked;
  std::promise<void> release;
  std::thread holder([&] {
    EXPECT_EQ(node.GetLock()->Lock(kVYXLockWaitForever), kVYXLockSuccess);
    locked.set_value();
    release.get_future().wait();
    EXPECT_EQ(node.GetLock()->Unlock(), kVYXLockSuccess);
  });
  locked.get_future().wait();
  EXPECT_EQ(node.GetLock()->Lock(0), kVYXLockTimeout);
  release.set_value();
  holder.join();
  // Free again: the link operations go through.
  StreamsLib target;
  EXPECT_EQ(node.SetLink(&target, 1), kOk);
  EXPECT_EQ(node.GetLink(1), &target);
}

// A sink that another thread unlinks and destroys while a line is being written to it: the
// unlinking waits for the write, so the sink is never written after it is gone.
TEST(ProcessingNodesTest, SinkUnlinkedByAnotherThreadIsNotWrittenAfterItsEnd) {
  struct Shared {
    std::promise<void> writing;
    std::promise<void> finish;
    std::atomic<bool> destroyed{false};
    std::atomic<int> writes_after_end{0};
  } shared;
  class HoldingSink : public StreamsLib {
   public:
    explicit HoldingSink(Shared* shared) : shared_(shared) {}
    ~HoldingSink() override { shared_->destroyed = true; }
    std::int32_t Write(StreamsBase*) override {
      if (first_) {
        first_ = false;
        shared_->writing.set_value();
        shared_->finish.get_future().wait();
      }
      if (shared_->destroyed) ++shared_->writes_after_end;
      return kOk;
    }

   private:
    Shared* shared_;
    bool first_ = true;
  };

  StreamsLib node;
  auto sink = std::make_unique<HoldingSink>(&shared);
  node.SetLink(sink.get(), 0);
  std::thread logger([&] { node.LogStamped("line %d", 1); });
  shared.writing.get_future().wait();
  // The writer is inside the sink's Write: the node's lock is still held by it.
  const std::int32_t probe = node.GetLock()->Lock(0);
  EXPECT_EQ(probe, kVYXLockTimeout);
  if (probe == kVYXLockSuccess) node.GetLock()->Unlock();
  std::thread unlinker([&] {
    EXPECT_EQ(node.ClearLink(0), kOk);
    sink.reset();
  });
  shared.finish.set_value();
  logger.join();
  unlinker.join();
  EXPECT_TRUE(shared.destroyed);
  EXPECT_EQ(shared.writes_after_end, 0);
  node.Log("after");  // no sink any more: nothing written
  EXPECT_EQ(node.GetMessageCount(), 1);
}

// The message count is read and raised under the lock: lines logged from two threads at
// once carry every count exactly once.
TEST(ProcessingNodesTest, StampedLinesFromTwoThreadsCountEachMessageOnce) {
  constexpr int kPerThread = 300;
  StreamsLib node;
  Sink sink;
  node.SetLink(&sink, 0);
  auto log = [&] {
    for (int i = 0; i < kPerThread; ++i) node.LogStamped("x");
  };
  std::thread a(log);
  std::thread b(log);
  a.join();
  b.join();
  ASSERT_EQ(sink.lines.size(), static_cast<std::size_t>(2 * kPerThread));
  std::vector<int> seen(2 * kPerThread, 0);
  for (const std::string& line : sink.lines) {
    const int count = std::stoi(line.substr(1));
    ASSERT_GE(count, 0);
    ASSERT_LT(count, 2 * kPerThread);
    ++seen[static_cast<std::size_t>(count)];
  }
  EXPECT_EQ(seen, std::vector<int>(2 * kPerThread, 1));
  EXPECT_EQ(node.GetMessageCount(), 2 * kPerThread);
}

TEST(ProcessingNodesTest, LockWithoutAMutexAnswers5AndLinksStillWork) {
  LockedNode node(std::make_unique<VYXLock>(VYXLockImpl::Adopt(nullptr)));
  EXPECT_EQ(node.GetLock()->Lock(0), kVYXLockNoMutex);
  EXPECT_EQ(node.GetLock()->Unlock(), kVYXLockNoMutex);
  StreamsLib target;
  EXPECT_EQ(node.SetLink(&target, 1), kOk);
  EXPECT_EQ(node.FindLink("Lib"), &target);
  EXPECT_EQ(node.ClearLink(1), kOk);
  EXPECT_EQ(node.GetLink(1), nullptr);
}

TEST(ProcessingNodesTest, WriteFansAFrameOutToTheNodesOwnWrite) {
  StreamsDataDevice a;
  StreamsDataControl b(1, 7);
  struct Case {
    std::vector<std::int32_t> answers;
    std::int32_t expect;
  };
  // The first failure stands, whatever the later items answer.
  const Case cases[] = {
      {{kOk, kOk}, kOk},
      {{kOk, StreamsStatus::NotReady}, StreamsStatus::NotReady},
      {{StreamsStatus::DeviceFailed, kOk}, StreamsStatus::DeviceFailed},
      {{StreamsStatus::DeviceFailed, StreamsStatus::NotReady}, StreamsStatus::DeviceFailed},
  };
  for (const Case& c : cases) {
    ScriptedWriter node(c.answers);
    StreamsDataFrame frame;
    frame.AddItem(&a, true);
    frame.AddItem(&b, true);
    EXPECT_EQ(node.Write(&frame), c.expect);
    EXPECT_EQ(node.written, (std::vector<StreamsBase*>{&a, &b}));
  }
  ScriptedWriter node({});
  StreamsDataFrame empty;
  EXPECT_EQ(node.Write(&empty), kNo);
  StreamsLib plain;
  EXPECT_EQ(plain.Write(&a), kNo);
  EXPECT_EQ(plain.Write(nullptr), kNo);
  StreamsDataFrame frame;
  frame.AddItem(&a, true);
  EXPECT_EQ(plain.Write(&frame), kNo);  // the plain node handles no item
}

TEST(ProcessingNodesTest, ForwardsGoThroughTheVirtualTable) {
  class Answering : public StreamsLib {
   public:
    std::int32_t SetData(StreamsBase*) override { return 21; }
    std::int32_t GetData(StreamsBase*) override { return 22; }
    std::int32_t Read(StreamsBase*) override { return 23; }
    std::int32_t Write(StreamsBase*) override { return 24; }
    std::int32_t Process(StreamsBase*, StreamsBase*) override { return 25; }
  } node;
  EXPECT_EQ(node.SetDataForward(nullptr), 21);
  EXPECT_EQ(node.GetDataForward(nullptr), 22);
  EXPECT_EQ(node.ReadForward(nullptr), 23);
  EXPECT_EQ(node.WriteForward(nullptr), 24);
  EXPECT_EQ(node.ProcessForward(nullptr, nullptr), 25);
}

TEST(ProcessingNodesTest, OpenWithStopsAtTheFirstRefusal) {
  class Opening : public StreamsLib {
   public:
    std::int32_t SetData(StreamsBase* source) override {
      taken.push_back(source);
      return source != nullptr && source->IsName(StreamsKindName::DataDevice) ? kOk : kNo;
    }
    std::int32_t Open() override {
      ++opens;
      return StreamsStatus::DeviceFailed;
    }
    std::vector<StreamsBase*> taken;
    int opens = 0;
  } node;
  StreamsDataDevice settings;
  StreamsDataControl command(1, 7);
  EXPECT_EQ(node.OpenWith(&command), kNo);
  EXPECT_EQ(node.opens, 0);
  EXPECT_EQ(node.OpenWith(&settings), StreamsStatus::DeviceFailed);
  EXPECT_EQ(node.opens, 1);
  EXPECT_EQ(node.OpenWithPair(&command, &settings), kNo);
  EXPECT_EQ(node.OpenWithPair(&settings, &command), kNo);
  EXPECT_EQ(node.opens, 1);
  EXPECT_EQ(node.OpenWithPair(&settings, &settings), StreamsStatus::DeviceFailed);
  EXPECT_EQ(node.opens, 2);
  EXPECT_EQ(node.taken, (std::vector<StreamsBase*>{&command, &settings, &command, &settings, &command,
                                                    &settings, &settings}));
}

TEST(ProcessingNodesTest, LogLinesReachTheSink) {
  StreamsLib node;
  Sink sink;
  node.SetLink(&sink, 0);
  EXPECT_EQ(node.Open(), kOk);
  EXPECT_EQ(node.Close(), kOk);
  node.Log("%s=%d", "level", -3);
  node.Log(nullptr);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"Open: StreamsLib\n", "Close: StreamsLib\n", "level=-3"}));
  EXPECT_EQ(node.GetMessageCount(), 0);
}

TEST(ProcessingNodesTest, StampedAndTimedLinesCarryTheCount) {
  StreamsLib node;
  Sink sink;
  node.SetLink(&sink, 0);
  const std::int32_t ms = static_cast<std::int32_t>(GetSystemMilliseconds());
  node.LogStamped("first %d", 1);
  node.LogStamped("second");
  StreamsDataControl command(1, 7);
  node.LogTiming("convert %s", 0x1'0000'0005, &command, "v210");
  const std::string stamp = "[ms:" + std::to_string(ms) + "] ";
  EXPECT_EQ(sink.lines, (std::vector<std::string>{
                            "[0] [StreamsLib] " + stamp + "first 1\n",
                            "[1] [StreamsLib] " + stamp + "second\n",
                            "[2] [StreamsLib] [microsec:5] convert v210 [StreamsDataControl]\n",
                        }));
  EXPECT_EQ(node.GetMessageCount(), 3);
}

TEST(ProcessingNodesTest, LongLinesAreCutAt4095Characters) {
  StreamsLib node;
  Sink sink;
  node.SetLink(&sink, 0);
  const std::string long_text(5000, 'a');
  node.Log("%s", long_text.c_str());
  node.LogStamped("%s", long_text.c_str());
  StreamsLib object;
  node.LogTiming("%s", 1, &object, long_text.c_str());
  ASSERT_EQ(sink.lines.size(), 3u);
  for (const std::string& line : sink.lines) {
    EXPECT_EQ(line.size(), 4095u);
  }
  EXPECT_EQ(sink.lines[0], long_text.substr(0, 4095));
  EXPECT_EQ(sink.lines[1].substr(0, 4), "[0] ");
  EXPECT_EQ(sink.lines[1].back(), 'a');  // the newline fell off the end
}

TEST(ProcessingNodesTest, HexDumpSendsEachPieceOnItsOwn) {
  StreamsLib node;
  Sink sink;
  node.SetLink(&sink, 0);
  std::uint8_t bytes[17];
  for (int i = 0; i < 17; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 0x1f + 5);
  }
  node.LogHex(bytes, 17);
  ASSERT_EQ(sink.lines.size(), 18u);
  EXPECT_EQ(sink.lines[0], " 5");
  EXPECT_EQ(sink.lines[1], "24");
  EXPECT_EQ(sink.lines[15], "d6");
  EXPECT_EQ(sink.lines[16], "\n");
  EXPECT_EQ(sink.lines[17], "f5");  // 16 * 0x1f + 5 = 0x1f5: its low byte
  sink.lines.clear();
  node.LogHex(bytes, 0);
  node.LogHex(bytes, -4);
  node.LogHex(nullptr, 4);
  EXPECT_TRUE(sink.lines.empty());
}

}  // namespace
