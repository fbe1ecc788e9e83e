#include "platform/detail/environment.h"

#include "platform/sync.h"

namespace plat::detail {

bool EnvironmentValue(const char* name, std::string* value) {
  std::string text(64, '\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD answer = GetEnvironmentVariableA(name, text.data(), static_cast<DWORD>(text.size()));
    if (answer == 0) {
      // Either absent or set to the empty text.
      value->clear();
      return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    }
    if (answer < text.size()) {
      text.resize(answer);
      *value = std::move(text);
      return true;
    }
    text.resize(answer);  // too small: the answer is the size the value needs
  }
}

}  // namespace plat::detail
