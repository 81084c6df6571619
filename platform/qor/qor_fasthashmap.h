// qor::FastHashMap: a hash map from keys to values with separate chaining.
//
// Every key starts its chain in the bucket array; further keys of the same
// bucket continue the chain through one contiguous overflow array, which grows
// by doubling. The bucket count is a power of two, so a bucket is found with a
// mask, and the table doubles (rehashes) once it holds half as many keys as it
// has buckets. Entries never go away; a put of an equal key replaces the value
// and keeps the key that was stored first.
//
// The map stores keys as they are given and never owns them. Iteration runs
// over the buckets in order and along each bucket's chain, so for the same
// keys put in the same order it always yields the same sequence: the hash of
// a key (its hashCode, mixed below) decides the bucket, and nothing else does.
//
// Memory comes from the heap; a growth that cannot allocate throws
// std::bad_alloc and leaves the map as it was, the key not stored. A table
// doubling that cannot allocate is given up and the map keeps working at a
// higher load.
#ifndef QV_QOR_FASTHASHMAP_H
#define QV_QOR_FASTHASHMAP_H

#include <cstdint>
#include <new>

#include "qor_object.h"

namespace qor {

// Spreads the bits of a hash code over the low bits that the bucket mask
// keeps: h = ~h + (h << 15), h ^= h >> 12, h *= 5, h ^= h >> 4, h *= 2057,
// h ^= h >> 16, all in 32-bit unsigned arithmetic.
inline uint32_t mixHashCode(uint32_t h) {
  h = ~h + (h << 15);
  h ^= h >> 12;
  h *= 5u;
  h ^= h >> 4;
  h *= 2057u;
  h ^= h >> 16;
  return h;
}

// The hash of a string key: its hashCode, mixed once.
inline uint32_t ClassHashCodeProc(const WString *key) {
  return mixHashCode(key->hashCode());
}

// String equality of two keys, by length first and then by characters.
inline bool ClassEqualsProc(const WString *a, const WString *b) {
  if (a->length() != b->length()) return false;
  const uint16_t *bc = b->chars();
  if (bc == nullptr) return false;
  const uint16_t *ac = a->chars();
  if (ac == bc) return true;
  if (a->length() == 0) return bc[0] == 0;
  if (ac == nullptr) return false;
  uint32_t i = 0;
  for (; bc[i] != 0; ++i)
    if (ac[i] != bc[i]) return false;
  return ac[i] == 0;
}

template <class K, class V>
class FastHashMap : public Object {
 public:
  using HashCodeProc = uint32_t (*)(K);
  using EqualsProc = bool (*)(K, K);

  static constexpr uint32_t kNoEntry = 0xFFFFFFFFu;
  static constexpr uint32_t kInitialBuckets = 128;
  static constexpr uint32_t kInitialOverflow = 128;

  // An entry of either array; free while its key is null.
  struct Entry {
    K key;
    V value;
    uint32_t next;  // index in `overflow` of the chain's next entry, or kNoEntry
  };

  FastHashMap()
      : hashCodeProc(&ClassHashCodeProc),
        equalsProc(&ClassEqualsProc),
        buckets(freeEntries(kInitialBuckets)),
        bucketCount(kInitialBuckets),
        overflow(nullptr),
        overflowCapacity(kInitialOverflow),
        nextFree(0),
        mask(kInitialBuckets - 1),
        size(0),
        loadFactor(0.5f) {
    try {
      overflow = freeEntries(kInitialOverflow);
    } catch (...) {
      delete[] buckets;
      throw;
    }
  }
  FastHashMap(const FastHashMap &) = delete;
  FastHashMap &operator=(const FastHashMap &) = delete;
  ~FastHashMap() override {
    delete[] buckets;
    delete[] overflow;
    buckets = nullptr;
    overflow = nullptr;
  }

  // Stores `value` for `key`: a new key is added, an equal key takes the new
  // value. Returns the value the key had before, or a value-initialised V
  // (0) for a new key.
  V put(K key, V value) {
    const uint32_t k = hashCodeProc(key);
    const uint32_t bucket = mixHashCode(k) & mask;
    V old{};
    Entry *e = &buckets[bucket];
    if (e->key == nullptr) {
      *e = Entry{key, value, kNoEntry};
      ++size;
    } else {
      for (;;) {
        if (hashCodeProc(e->key) == k && equalsProc(key, e->key)) {
          old = e->value;
          e->value = value;
          break;
        }
        if (e->next == kNoEntry) {
          append(buckets, bucket, overflow, overflowCapacity, nextFree, key, value);
          ++size;
          break;
        }
        e = &overflow[e->next];
      }
    }
    if (static_cast<float>(size) / static_cast<float>(bucketCount) >= loadFactor) rehash();
    return old;
  }

  // The value stored for a key equal to `probe`; false when there is none.
  bool get(K probe, V *value) const {
    const uint32_t k = hashCodeProc(probe);
    const Entry *e = &buckets[mixHashCode(k) & mask];
    if (e->key == nullptr) return false;
    for (;;) {
      if (hashCodeProc(e->key) == k && equalsProc(probe, e->key)) {
        *value = e->value;
        return true;
      }
      if (e->next == kNoEntry) return false;
      e = &overflow[e->next];
    }
  }

  // Calls f(key, value) for every key: buckets first to last, each bucket's
  // chain in order. f returns false to stop the walk.
  template <class F>
  void forEach(F f) const {
    for (uint32_t b = 0; b < bucketCount; ++b) {
      for (const Entry *e = &buckets[b]; e->key != nullptr; e = &overflow[e->next]) {
        if (!f(e->key, e->value)) return;
        if (e->next == kNoEntry) break;
      }
    }
  }

  HashCodeProc hashCodeProc;
  EqualsProc equalsProc;
  Entry *buckets;
  uint32_t bucketCount;
  Entry *overflow;
  uint32_t overflowCapacity;
  uint32_t nextFree;
  uint32_t mask;
  uint32_t size;
  float loadFactor;

 private:
  static Entry *freeEntries(uint32_t count) {
    Entry *entries = new Entry[count];
    for (uint32_t i = 0; i < count; ++i) entries[i] = Entry{nullptr, V{}, kNoEntry};
    return entries;
  }

  // Chains (key, value) after the last entry of the bucket's chain, in a free
  // overflow entry at or after `next`; the overflow array doubles when none
  // is left. Nothing is linked before the entry exists, so a growth that
  // throws leaves the chain as it was.
  static void append(Entry *table, uint32_t bucket, Entry *&chained, uint32_t &capacity, uint32_t &next, K key,
                     V value) {
    while (next < capacity && chained[next].key != nullptr) ++next;
    if (next == capacity) {
      if (capacity > UINT32_MAX / 2) throw std::bad_alloc();
      Entry *grown = freeEntries(capacity * 2);
      for (uint32_t i = 0; i < capacity; ++i) grown[i] = chained[i];
      delete[] chained;
      chained = grown;
      capacity *= 2;
    }
    const uint32_t at = next;
    chained[at] = Entry{key, value, kNoEntry};
    Entry *last = &table[bucket];
    while (last->next != kNoEntry) last = &chained[last->next];
    last->next = at;
  }

  // Doubles the bucket array and puts every key again, bucket by bucket and
  // along each chain, into fresh arrays; the map changes only once they are
  // complete.
  void rehash() {
    if (bucketCount > UINT32_MAX / 2) return;
    const uint32_t newCount = bucketCount * 2;
    const uint32_t newMask = newCount - 1;
    Entry *newBuckets = nullptr;
    Entry *newOverflow = nullptr;
    uint32_t capacity = overflowCapacity;
    uint32_t next = 0;
    try {
      newBuckets = freeEntries(newCount);
      newOverflow = freeEntries(capacity);
      forEach([&](K key, V value) {
        const uint32_t bucket = mixHashCode(hashCodeProc(key)) & newMask;
        if (newBuckets[bucket].key == nullptr) {
          newBuckets[bucket] = Entry{key, value, kNoEntry};
        } else {
          append(newBuckets, bucket, newOverflow, capacity, next, key, value);
        }
        return true;
      });
    } catch (const std::bad_alloc &) {
      // The map stays as it was, only fuller than its load factor.
      delete[] newBuckets;
      delete[] newOverflow;
      return;
    }
    delete[] buckets;
    delete[] overflow;
    buckets = newBuckets;
    overflow = newOverflow;
    overflowCapacity = capacity;
    nextFree = next;
    bucketCount = newCount;
    mask = newMask;
  }
};

}  // namespace qor

#endif
