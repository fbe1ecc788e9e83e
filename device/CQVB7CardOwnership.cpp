// Board ownership between processes, held by the driver in virtual registers 10184 (owner
// process id), 10185 (owner application code) and 10055 (use count).
#include "device/CQVB7Card.h"
#include "device/QVB7Register.h"
#include "platform/sync.h"

namespace {

// Whether the owner process still runs: a process that cannot be opened because access is
// denied runs too.
bool OwnerLives(std::uint32_t process_id) {
  const plat::HANDLE process = plat::OpenProcess(plat::READ_CONTROL, plat::FALSE, process_id);
  if (process != nullptr && process != plat::INVALID_HANDLE_VALUE) {
    plat::CloseHandle(process);
    return true;
  }
  return plat::GetLastError() == plat::ERROR_ACCESS_DENIED;
}

}  // namespace

bool CQVB7Card::AcquireBoardOwnership(std::uint32_t application_code, std::uint32_t process_id) {
  std::uint32_t owner_code = 0;
  std::uint32_t owner_pid = 0;
  auto read_owner = [&] {
    return ReadRegister(kVRegOwnerApplication, &owner_code, kWholeRegister, 0) &&
           ReadRegister(kVRegOwnerProcessId, &owner_pid, kWholeRegister, 0);
  };
  if (!read_owner()) return false;
  // A board without owner (process id 0) is cleared too, which resets its use count.
  if (!OwnerLives(owner_pid)) ForceReleaseBoardOwnership(owner_code, owner_pid);
  if (!read_owner()) return false;
  for (int attempt = 0; attempt < kOwnershipAttempts; ++attempt) {
    if (attempt != 0) {
      Sleep(kOwnershipPollMs);
      if (!read_owner()) return false;
    }
    if (owner_pid == 0) {
      if (!WriteRegister(kVRegOwnerApplication, application_code, kWholeRegister, 0)) return false;
      WriteRegister(kVRegOwnerUseCount, 0, kWholeRegister, 0);
      WriteRegister(kVRegOwnerUseCount, 1, kWholeRegister, 0);
      return WriteRegister(kVRegOwnerProcessId, process_id, kWholeRegister, 0);
    }
    if (owner_code == application_code && owner_pid == process_id) {
      return WriteRegister(kVRegOwnerUseCount, 1, kWholeRegister, 0);
    }
  }
  return false;
}

bool CQVB7Card::ReleaseBoardOwnership(std::uint32_t application_code, std::uint32_t process_id) {
  std::uint32_t owner_code = 0;
  std::uint32_t owner_pid = 0;
  std::uint32_t uses = 0;
  if (!ReadRegister(kVRegOwnerApplication, &owner_code, kWholeRegister, 0) ||
      !ReadRegister(kVRegOwnerProcessId, &owner_pid, kWholeRegister, 0) ||
      !ReadRegister(kVRegOwnerUseCount, &uses, kWholeRegister, 0)) {
    return false;
  }
  if (owner_code != application_code || owner_pid != process_id) return false;
  if (uses > 1) return WriteRegister(kVRegReleaseOneUse, 1, kWholeRegister, 0);
  if (uses == 1) return ForceReleaseBoardOwnership(application_code, process_id);
  return true;
}

bool CQVB7Card::ForceReleaseBoardOwnership(std::uint32_t /*application_code*/, std::uint32_t process_id) {
  if (!WriteRegister(kVRegForceRelease, process_id, kWholeRegister, 0)) return false;
  WriteRegister(kVRegOwnerUseCount, 0, kWholeRegister, 0);
  return true;
}
