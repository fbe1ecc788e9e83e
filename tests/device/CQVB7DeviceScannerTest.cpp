// The device scanner on simulated machines: the records it builds, the requests it sends
// per board, and its answers on empty and failing machines.
#include "device/CQVB7DeviceScanner.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/BoardCapabilities.h"
#include "tests/device/DeviceFixture.h"

namespace {

// Scanner tests put boards on a simulated machine, let a CQVB7DeviceScanner build its list, and
// compare the records with literal values or with the board capability functions. A list shows the
// machine as it was at the scan, so boards and register failures are set up first. The scan runs
// in the constructor when its first argument is true, through ScanBoards, or on a GetDeviceInfo
// call whose last argument is true. The identifier rules are tested by calling
// ComposeDeviceIdentifier directly, without a machine.
constexpr std::uint32_t kIsdi = 0x69736469u, kIaes = 0x69616573u, kIalg = 0x69616C67u, kOut = 0x6F757420u;

std::string Identifier(const QVB7DeviceInfo& info) { return std::string(info.deviceIdentifier); }

class ScannerTest : public DeviceTest {};

TEST_F(ScannerTest, NoBoard) {
  CQVB7DeviceScanner scanner(true, 0x1CE);
  EXPECT_EQ(scanner.GetNumDevices(), 0u);
  EXPECT_EQ(scanner.GetNumDevices2(), 0u);
  QVB7DeviceInfo info;
  // A recognisable value, to show that a failed lookup leaves the caller's record as it was.
  info.boardID = 0xABCD;
  EXPECT_FALSE(scanner.GetDeviceInfo(0, info, false));
  EXPECT_EQ(info.boardID, 0xABCDu) << "untouched";
  EXPECT_FALSE(scanner.HasBoardType(8, false));
  EXPECT_FALSE(scanner.HasBoardID(0x10294700u, true));
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

TEST_F(ScannerTest, OneDefaultBoard) {
  const BoardKey key = machine().AddBoard(Spec(8));
  machine().SetRegister(key, 55, 0x00C0FFEEu);
  machine().SetRegister(key, 24, 0x00200000u);  // AES input present
  machine().ClearLogs();
  CQVB7DeviceScanner scanner(true, 0x1CE);
  ASSERT_EQ(scanner.GetNumDevices(), 1u);
  const QVB7DeviceInfo& info = scanner.GetDeviceInfoList()[0];
  EXPECT_EQ(info.boardType, 8u);
  EXPECT_EQ(info.boardNumber, 0u);
  EXPECT_EQ(info.boardID, 0x10294700u);
  EXPECT_EQ(info.pciSlot, 0u);
  EXPECT_EQ(info.register54And55, 0x00C0FFEE5E000001ull) << "55 high, 54 (0x5E000000 | serial 1) low";
  EXPECT_EQ(Identifier(info), "MERVA 3G - 0");
  // The audio capabilities of this board's row: analog input, 96 kHz, eight channels, two
  // audio systems.
  EXPECT_EQ(info.audioSampleRates, (std::vector<std::uint32_t>{48000, 96000}));
  EXPECT_EQ(info.audioBitsPerSample, (std::vector<std::uint32_t>{32}));
  EXPECT_EQ(info.audioInputSources, (std::vector<std::uint32_t>{kIsdi, kIaes, kIalg}));
  EXPECT_EQ(info.audioOutputDestinations, (std::vector<std::uint32_t>{kOut}));
  EXPECT_EQ(info.audioChannelCounts, (std::vector<std::uint32_t>{8}));
  EXPECT_EQ(info.audioSystemCount, 2u);
  const std::uint16_t counts[8] = {info.audioCount1, info.audioCount2, info.audioCount3, info.audioCount4,
                                   info.audioCount5, info.audioCount6, info.audioCount7, info.audioCount8};
  EXPECT_EQ(std::vector<std::uint16_t>(counts, counts + 8), (std::vector<std::uint16_t>{0, 16, 16, 0, 0, 16, 16, 8}));
  // Fields that repeat a question or are false for every board.
  EXPECT_EQ(info.capabilityCount10, BoardCapabilityCount7(info.boardID));
  EXPECT_EQ(info.capabilityFlag22, BoardCapabilityFlag21(info.boardID));
  EXPECT_EQ(info.capabilityFlag15, BoardSupportsQuadFrame(info.boardID));
  EXPECT_EQ(info.capabilityFlag17, BoardHas3GInput0(info.boardID));
  EXPECT_FALSE(info.capabilityFlag2 || info.capabilityFlag4 || info.capabilityFlag13 || info.capabilityFlag16);
  EXPECT_EQ(info.capabilitySize, BoardCapabilitySize(info.boardID));

  // Per board: the open (50, 0, 1, 1, write 10371), board ID and name (50 twice), 55 then
  // 54, register 24, and the close's board-ID read; no other write.
  std::vector<std::string> seen;
  // Turns each request into a letter and a register number, such as R50 for a read and W10371 for
  // a write, so that order and repeats are compared too.
  for (const LoggedRequest& r : Log(key)) {
    char line[16];
    std::snprintf(line, sizeof line, "%c%u", r.IsSet() ? 'W' : 'R', r.reg);
    seen.push_back(line);
  }
  // These eleven requests are the whole cost of one board. A change that adds or drops one must
  // also change the count of 11 per board in the sixteen-board test.
  EXPECT_EQ(seen, (std::vector<std::string>{"R50", "R0", "R1", "R1", "W10371", "R50", "R50", "R55", "R54", "R24",
                                            "R50"}));
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

TEST_F(ScannerTest, SixteenBoardsOfSeveralTypes) {
  struct Board {
    std::uint32_t type, id;
    const char* name;
  };
  // Names end in a space because the identifier adds "- " and the number directly: "MERVA 4 "
  // becomes "MERVA 4 - 0".
  constexpr Board k256{256, 0x10518400u, "MERVA 4 "}, k3G{8, 0x10294700u, "MERVA 3G "},
      kMerva3{2, 0x10196500u, "MERVA 3 "}, kZpi{4, 0x10266400u, "MERVA Zpi "}, kUnknown{8, 0x12345678u, "Unknown "};
  // Added interleaved over the types: 6 of type 8, 4 of type 256, 4 of type 2, 2 of type 4.
  const std::vector<Board> added = {k256, k3G, kMerva3, kZpi, kUnknown, k256, k3G, kMerva3,
                                    kZpi, kUnknown, k256, k3G, kMerva3, k3G, k256, kMerva3};
  for (const Board& b : added) machine().AddBoard(Spec(b.type, b.id));
  ASSERT_EQ(added.size(), 16u);
  machine().ClearLogs();
  CQVB7DeviceScanner scanner(true, 0x1CE);
  ASSERT_EQ(scanner.GetNumDevices(), 16u);

  // Scan order: type 2, 4, 8, 256, and within a type the order boards were added.
  std::vector<QVB7DeviceInfo> expected;
  // Board numbers start again at 0 for each type and count all boards of that type, whatever their
  // ID. The 3G and unknown boards share type 8, so the first 3G board is 0, the first unknown one
  // 1 and the next 3G board 2.
  for (std::uint32_t type : {2u, 4u, 8u, 256u}) {
    std::uint32_t number = 0;
    for (const Board& b : added) {
      if (b.type != type) continue;
      QVB7DeviceInfo info;
      info.boardType = type;
      info.boardNumber = number;
      info.boardID = b.id;
      std::snprintf(info.deviceIdentifier, sizeof info.deviceIdentifier, "%s- %u", b.name, number++);
      expected.push_back(info);
    }
  }
  ASSERT_EQ(expected.size(), 16u);
  std::size_t requests = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    QVB7DeviceInfo info;
    ASSERT_TRUE(scanner.GetDeviceInfoByIndex(static_cast<std::uint32_t>(i), info, false));
    EXPECT_EQ(info.boardType, expected[i].boardType);
    EXPECT_EQ(info.boardNumber, expected[i].boardNumber);
    EXPECT_EQ(info.boardID, expected[i].boardID);
    EXPECT_EQ(Identifier(info), Identifier(expected[i]));
    EXPECT_EQ(info.capabilityCount1, BoardCapabilityCount1(expected[i].boardID));
    EXPECT_EQ(info.capabilityFlag1, BoardCapabilityFlag1(expected[i].boardID));
    // Type and number together identify a board on the machine, so this picks out the requests
    // sent to this one alone.
    const std::vector<LoggedRequest> log = Log({info.boardType, info.boardNumber});
    EXPECT_EQ(log.size(), 11u) << "requests per board";
    requests += log.size();
  }
  EXPECT_EQ(requests, 16u * 11u);
  EXPECT_TRUE(scanner.HasBoardType(256, false));
  EXPECT_FALSE(scanner.HasBoardType(64, false));
  EXPECT_TRUE(scanner.HasBoardID(0x12345678u, false));

  scanner.SortDeviceInfoList();
  const QVB7DeviceInfoList& sorted = scanner.GetDeviceInfoList3();
  for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].boardNumber, sorted[i].boardNumber);
  // Each of the four types has a board 0 and a board 1, so sorting by number puts zeros at 0 to 3
  // and the first 1 at index 4. The order among equal numbers is left open.
  EXPECT_EQ(sorted[0].boardNumber, 0u);
  EXPECT_EQ(sorted[3].boardNumber, 0u);
  EXPECT_EQ(sorted[4].boardNumber, 1u);

  // A copy is deep and independent of a later scan.
  CQVB7DeviceScanner copy(false, 0);
  copy = scanner;
  // Emptying the machine and scanning again clears the source's list, so the copy's records and
  // their vectors must have storage of their own.
  machine().Configure("boards=0");
  scanner.ScanBoards(0x1CE);
  EXPECT_EQ(scanner.GetNumDevices(), 0u) << "nothing kept between scans";
  ASSERT_EQ(copy.GetNumDevices(), 16u);
  EXPECT_EQ(copy.GetDeviceInfoList4()[0].audioSampleRates.front(), 48000u);
}

TEST_F(ScannerTest, UnreadableAndUnknownBoards) {
  const BoardKey unreadable = machine().AddBoard(Spec(2));
  machine().AddBoard(Spec(4, 0x12345678u));
  // Type 8 with the ID that the test above uses on type 2: the name checked below, "MERVA 3",
  // follows the ID and not the type.
  const BoardKey older = machine().AddBoard(Spec(8, 0x10196500u));
  // A scan reads register 50 several times per board, so one failed read would not be enough to
  // leave the ID unknown.
  machine().FailRegisterRead(unreadable, 50, -1);
  machine().FailRegisterRead(unreadable, 54, -1);
  machine().FailRegisterRead(older, 24, -1);
  CQVB7DeviceScanner scanner(true, 0x1CE);
  ASSERT_EQ(scanner.GetNumDevices(), 3u);
  const QVB7DeviceInfoList& list = scanner.GetDeviceInfoList();
  // A board that opens but cannot be identified still gets a record, with an ID of all ones, so
  // the boards after it keep their places in the list.
  EXPECT_EQ(list[0].boardID, 0xFFFFFFFFu);
  EXPECT_EQ(Identifier(list[0]), "BOARD NOT FOUND - 0");
  EXPECT_EQ(list[0].register54And55, 0u);
  EXPECT_EQ(Identifier(list[1]), "Unknown - 0");
  EXPECT_EQ(list[1].capabilityCount1, BoardCapabilityCount1(0x10196500u - 1)) << "as the older boards";
  EXPECT_EQ(Identifier(list[2]), "MERVA 3 - 0");
  EXPECT_EQ(list[2].audioInputSources, (std::vector<std::uint32_t>{kIsdi})) << "register 24 unreadable: no AES";
  EXPECT_EQ(list[2].audioSystemCount, 1u);
}

TEST(DeviceIdentifier, SlotAndLengthRules) {
  struct Case {
    std::string name;
    std::uint32_t number, slot;
    std::string expected;
  };
  const std::string n24(24, 'N');  // 24 + "- 0" = 27; with ", Slot 4" 35
  // The text is the name, "- ", the number and, for a slot other than 0, ", Slot n". Up to 31
  // characters fit whole. A longer text first loses its last 8 characters, the length of ", Slot
  // 4", and is then cut to 31. So 29 letters and "- 0" make 32 and leave 24 letters, with the
  // number gone as well.
  const Case kCases[] = {
      {"MERVA 3 ", 0, 0, "MERVA 3 - 0"},
      {"MERVA 3 ", 0, 4, "MERVA 3 - 0, Slot 4"},
      {"MERVA 3 ", 12, 0, "MERVA 3 - 12"},
      {std::string(28, 'A'), 0, 0, std::string(28, 'A') + "- 0"},          // 31 characters: whole
      {std::string(29, 'A'), 0, 0, std::string(24, 'A')},                  // 32: loses 8
      {n24, 0, 4, n24 + "- 0"},                                            // 35: loses ", Slot 4"
      {std::string(37, 'B'), 0, 0, std::string(31, 'B')},                  // 40: 32 left, 31 kept
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    QVB7DeviceInfo info;
    // Fills the buffer with non-zero bytes, so the zero expected in the last byte must come from
    // the function, even for short names.
    std::memset(info.deviceIdentifier, 'x', sizeof info.deviceIdentifier);
    info.boardNumber = c.number;
    info.pciSlot = c.slot;
    ComposeDeviceIdentifier(info, c.name);
    EXPECT_EQ(std::string(info.deviceIdentifier), c.expected);
    EXPECT_EQ(info.deviceIdentifier[31], '\0');
  }
}

TEST_F(ScannerTest, MasksAndRescans) {
  machine().AddBoard(Spec(8));
  machine().AddBoard(Spec(256));
  {
    // 0x1CE is 256 + 128 + 64 + 8 + 4 + 2 and 0x31 is 32 + 16 + 1, so they share no bit and
    // neither board is looked for.
    CQVB7DeviceScanner none(true, 0x31);
    EXPECT_EQ(none.GetNumDevices(), 0u) << "no type of 0x1CE in the mask";
    CQVB7DeviceScanner only256(true, 0x100);
    EXPECT_EQ(only256.GetNumDevices(), 1u);
  }
  CQVB7DeviceScanner later(false, 0x1CE);
  EXPECT_EQ(later.GetNumDevices(), 0u);
  QVB7DeviceInfo a, b;
  // The object has not scanned yet; the last argument makes it scan now, with the mask given at
  // construction. Type 8 comes before 256, so index 1 is the type 256 board.
  ASSERT_TRUE(later.GetDeviceInfo(1, a, true));
  CQVB7DeviceScanner now(true, 0x1CE);
  ASSERT_TRUE(now.GetDeviceInfo(1, b, false));
  EXPECT_EQ(a.boardType, 256u);
  EXPECT_EQ(a.boardType, b.boardType);
  EXPECT_EQ(Identifier(a), Identifier(b));
  // Both scanners are still alive here, so a scanner keeps no board open once its scan is over.
  EXPECT_EQ(machine().OpenHandleCount(), 0u);
}

}  // namespace
