/*
 * Keeps option values as byte strings by id, in sets that the host creates, fills and destroys,
 * plus one atomic pointer to the current set. Making a set current transfers no ownership, and
 * reads name their set explicitly rather than falling back to the current one.
 */
#include <atomic>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "ut_user.h"

struct UTOptionSet {
  std::map<uint32_t, std::vector<unsigned char>> values;
};

namespace {

// The one process-wide hook of the option service: the host decides which set
// is current; the library only reads it.
std::atomic<UTOptionSet *> gGlobalSet{nullptr};

}  // namespace

extern "C" {

UTOptionSet *UTCreateOptionSet(void) {
  return new (std::nothrow) UTOptionSet();
}

void UTDestroyOptionSet(UTOptionSet *set) {
  if (set == nullptr) return;
  // A copy, because a failed exchange overwrites `expected` with the current global set, while
  // `set` must still be the one deleted.
  UTOptionSet *expected = set;
  gGlobalSet.compare_exchange_strong(expected, nullptr);  // never leave a dangling global set
  delete set;
}

uint16_t UTSetOption(UTOptionSet *set, uint32_t id, const void *value, uint32_t size) {
  if (set == nullptr || (value == nullptr && size != 0)) return 15;
  try {
    const unsigned char *bytes = static_cast<const unsigned char *>(value);
    set->values[id].assign(bytes, bytes + size);
  } catch (const std::bad_alloc &) {
    return 13;
  }
  return 0;
}

UTOptionSet *UTSetGlobalOptionSet(UTOptionSet *set) {
  return gGlobalSet.exchange(set);
}

UTOptionSet *UTGetGlobalOptionSet(void) {
  return gGlobalSet.load();
}

uint16_t UTGetOption(const UTOptionSet *set, uint32_t id, void *value, uint32_t *size) {
  if (set == nullptr || value == nullptr || size == nullptr) return 15;
  const auto it = set->values.find(id);
  if (it == set->values.end()) return 1;
  // Read before *size is overwritten with the stored length: a 4-byte value asked for with room 2
  // returns 16, sets *size to 4 and leaves the buffer untouched.
  const uint32_t room = *size;
  *size = static_cast<uint32_t>(it->second.size());
  if (room < it->second.size()) return 16;
  if (!it->second.empty()) std::memcpy(value, it->second.data(), it->second.size());
  return 0;
}

}  // extern "C"
