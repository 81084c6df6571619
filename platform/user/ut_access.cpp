#include <cstring>
#include <mutex>

#include "ut_user.h"

namespace {

// Installed by the host (qvdump, tests); read on each prompt.
struct ProviderSlot {
  std::mutex lock;
  UTFileAccessProvider fn = nullptr;
  void *data = nullptr;
};

ProviderSlot &providerSlot() {
  static ProviderSlot slot;
  return slot;
}

}  // namespace

extern "C" {

void UTSetFileAccessProvider(UTFileAccessProvider provider, void *providerData) {
  ProviderSlot &slot = providerSlot();
  std::lock_guard<std::mutex> guard(slot.lock);
  slot.fn = provider;
  slot.data = provider == nullptr ? nullptr : providerData;
}

uint16_t UTGetFileAccess(uint32_t mode, void *accessInfo, void *buffer, uint32_t size, void *accessData) {
  if (buffer == nullptr || size < sizeof(uint16_t)) return 15;
  std::memset(buffer, 0, size);
  UTFileAccessProvider fn;
  void *data;
  {
    ProviderSlot &slot = providerSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    fn = slot.fn;
    data = slot.data;
  }
  if (fn == nullptr) return UT_ACCESS_CANCELLED;
  return fn(data, mode, accessInfo, static_cast<uint16_t *>(buffer), size, accessData);
}

}  // extern "C"
