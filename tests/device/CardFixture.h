// A card opened on one simulated board, with the requests it sends from then on.
#pragma once

#include <memory>
#include <vector>

#include "device/CQVB7Card.h"
#include "tests/device/DeviceFixture.h"

// Register 0 by its fields: rate bits 0-2 (rate bit 3 at 22), geometry 3-6, standard 7-9,
// SMPTE 372 bit 15.
constexpr std::uint32_t GlobalControl(std::uint32_t standard, std::uint32_t geometry, std::uint32_t rate,
                                      std::uint32_t smpte372 = 0) {
  return (rate & 7u) | ((geometry & 0xFu) << 3) | ((standard & 7u) << 7) | ((smpte372 & 1u) << 15) |
         (((rate >> 3) & 1u) << 22);
}

class CardOpsTest : public DeviceTest {
 protected:
  // A board of `type` and `board_id`, opened by a card; the requests of the construction are
  // left out of the log.
  CQVB7Card& OpenCard(std::uint32_t type = 8, QVB7BoardID board_id = 0x10294700u, bool display_errors = false) {
    key_ = machine().AddBoard(Spec(type, board_id));
    card_ = std::make_unique<CQVB7Card>(0, display_errors, static_cast<std::uint16_t>(type), nullptr);
    EXPECT_TRUE(card_->IsOpen());
    machine().ClearLogs();
    return *card_;
  }
  std::uint32_t Reg(std::uint32_t number) const { return machine().Register(key_, number).value_or(0xBAD0BAD0u); }
  void SetReg(std::uint32_t number, std::uint32_t value) { ASSERT_TRUE(machine().SetRegister(key_, number, value)); }
  // The requests since the last ClearLogs.
  std::vector<LoggedRequest> Requests() const { return Log(key_); }
  // The register requests of one direction to `number`.
  std::vector<LoggedRequest> Accesses(bool write, std::uint32_t number) const {
    std::vector<LoggedRequest> found;
    for (const LoggedRequest& r : Log(key_)) {
      if (r.id == 0 && r.IsSet() == write && r.reg == number) found.push_back(r);
    }
    return found;
  }
  std::vector<LoggedRequest> Writes(std::uint32_t number) const { return Accesses(true, number); }
  std::vector<LoggedRequest> Reads(std::uint32_t number) const { return Accesses(false, number); }
  // Every register write, in order.
  std::vector<LoggedRequest> AllWrites() const {
    std::vector<LoggedRequest> found;
    for (const LoggedRequest& r : Log(key_)) {
      if (r.id == 0 && r.IsSet()) found.push_back(r);
    }
    return found;
  }
  std::size_t CountId(std::uint32_t id) const {
    std::size_t n = 0;
    for (const LoggedRequest& r : Log(key_)) n += r.id == id ? 1 : 0;
    return n;
  }

  BoardKey key_;
  std::unique_ptr<CQVB7Card> card_;
};
