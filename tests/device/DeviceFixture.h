// The simulated machine as the device library's tests use it: each test starts from a
// machine without boards and adds the boards it needs; the user interface's journal shows
// the messages the library put up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/driver/machine.h"
#include "platform/ui.h"

using plat::sim::BoardKey;
using plat::sim::BoardSpec;
using plat::sim::LoggedRequest;

inline BoardSpec Spec(std::uint32_t type, std::uint32_t board_id = 0x10294700u) {
  BoardSpec spec;
  spec.type = type;
  spec.board_id = board_id;
  return spec;
}

// The texts of the message boxes in the journal, in order.
inline std::vector<std::string> MessageBoxTexts() {
  std::vector<std::string> texts;
  for (const auto& entry : plat::ui_journal::Entries()) {
    if (entry.call == "MessageBoxA") texts.push_back(entry.text);
  }
  return texts;
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine().Configure("boards=0"));
    machine().SetLogging(true);
    plat::ui_journal::Reset();
  }
  void TearDown() override {
    machine().Configure("");
    plat::ui_journal::Reset();
  }
  static plat::sim::Machine& machine() { return plat::sim::Machine::Get(); }
  // Every request the board received, from every handle, in order.
  static std::vector<LoggedRequest> Log(BoardKey key) { return machine().BoardLog(key); }
};

