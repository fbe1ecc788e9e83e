// The remote-access client over real loopback TCP to the tests' own peer: register reads
// (one query and one response each) and one multi-register read of the largest count a
// packet holds, beside a bare round trip of the same bytes over a loopback connection to an
// echo that does nothing else, so the figures read as a ratio to what the connection itself
// costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "device/PeerConnection.h"
#include "device/QVB7Remote.h"
#include "tests/device/LoopbackPeer.h"
#include "tests/platform/loopback_listener.h"

namespace {

// A read query and its response are 95 bytes each in version 3 (64 + "Read1Q" + 1 + 24).
constexpr std::size_t kReadPacket = 95;

struct Remote {
  TestPeer peer;
  LoopbackPeer server{&peer};
  plat::SOCKET socket = plat::INVALID_SOCKET;
  std::int32_t handle = -1;
  std::uint32_t version = 0;
  bool Open() {
    PeerSetServerPort(server.port());
    for (std::uint32_t r = 0; r < 600; ++r) peer.scripted().registers[r] = r * 3;
    return PeerConnect("127.0.0.1", &socket) == 0 &&
           QVB7OpenRemote(&socket, 0, 256, &handle, &version) == kPeerSuccess;
  }
  ~Remote() { PeerClose(&socket); }
};

void BM_RemoteReadRegister(benchmark::State& state) {
  Remote remote;
  if (!remote.Open()) {
    state.SkipWithError("no loopback peer");
    return;
  }
  std::uint32_t reg = 0;
  for (auto _ : state) {
    std::uint32_t value = 0;
    if (QVB7ReadRegisterRemote(&remote.socket, remote.handle, remote.version, reg, &value, 0xFFFFFFFFu, 0) != 0) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(value);
    reg = (reg + 1) % 600;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemoteReadRegister)->UseRealTime();

void BM_RemoteReadMultiLargest(benchmark::State& state) {
  Remote remote;
  if (!remote.Open()) {
    state.SkipWithError("no loopback peer");
    return;
  }
  const std::uint32_t count = PeerMaxMultiReadCount(remote.version);
  std::vector<QVB7RegisterItem> items(count);
  for (std::uint32_t i = 0; i < count; ++i) items[i] = QVB7RegisterItem{i, 0, 0xFFFFFFFFu, 0};
  for (auto _ : state) {
    std::uint32_t failed = 0;
    if (QVB7ReadRegisterMultiRemote(&remote.socket, remote.handle, remote.version, count, &failed, items.data()) != 0) {
      state.SkipWithError("multi-read failed");
      break;
    }
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["registers"] = count;
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * (64 + 7 + 16 * (count + 1)));
}
BENCHMARK(BM_RemoteReadMultiLargest)->UseRealTime();

// The bare connection: `size` bytes out, the same bytes back, nothing decoded.
void BM_LoopbackEcho(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::uint16_t port = 0;
  const LoopbackSocket listener = LoopbackListen(&port);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    if (!LoopbackReadable(listener, 5000)) return;
    const LoopbackSocket connection = LoopbackAccept(listener);
    std::vector<std::uint8_t> buffer(size);
    while (!stop) {
      std::size_t have = 0;
      while (have < size) {
        const int got = LoopbackReceive(connection, buffer.data() + have, size - have);
        if (got <= 0) {
          LoopbackClose(connection);
          return;
        }
        have += static_cast<std::size_t>(got);
      }
      LoopbackSendAll(connection, buffer.data(), size);
    }
    LoopbackClose(connection);
  });
  plat::StartSockets();
  plat::SOCKET socket = plat::INVALID_SOCKET;
  if (plat::ConnectStream("127.0.0.1", port, 2000, &socket) != plat::ConnectStage::kConnected) {
    state.SkipWithError("no loopback echo");
  } else {
    std::vector<std::uint8_t> out(size, 0x5A);
    std::vector<std::uint8_t> in(size);
    for (auto _ : state) {
      PeerSendAll(socket, out.data(), size);
      std::size_t have = 0;
      while (have < size) {
        plat::WaitReadable(socket, 2000);
        const int got = plat::recv(socket, in.data() + have, static_cast<int>(size - have));
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
      }
      benchmark::DoNotOptimize(in.data());
    }
    state.SetItemsProcessed(state.iterations());
  }
  stop = true;
  if (socket != plat::INVALID_SOCKET) plat::closesocket(socket);
  echo.join();
  LoopbackClose(listener);
}
BENCHMARK(BM_LoopbackEcho)->Arg(kReadPacket)->Arg(8247)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
