// The runtime's object classes and the map and array templates that the VML
// cache instantiates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qor_array.h"
#include "qor_fasthashmap.h"
#include "support_wide.h"

namespace {

using IdMap = qor::FastHashMap<const qor::WString *, unsigned int>;

// Keys owned by the test; the map only points at them.
struct Keys {
  // Holding the strings by pointer keeps their addresses fixed while the vector grows; the map
  // would otherwise be left with dangling keys.
  std::vector<std::unique_ptr<qor::WString>> owned;
  const qor::WString *make(const std::u16string &text) {
    owned.push_back(std::make_unique<qor::WString>(W(text)));
    return owned.back().get();
  }
};

std::u16string Text(const qor::WString *s) {
  return U16(s->chars(), s->length());
}

// Repeats the map's own choice of bucket: hash, mix, then mask. The mask changes with the bucket
// count, so a result holds only until the next rehash.
uint32_t BucketOf(const IdMap &map, const std::u16string &text) {
  const qor::WString key(W(text));
  return qor::mixHashCode(map.hashCodeProc(&key)) & map.mask;
}

TEST(QorWString, HashIsFnv1aOverTheUnits) {
  // With no units to fold in, the hash is the FNV-1a starting value itself.
  EXPECT_EQ(qor::WString(W(u"")).hashCode(), 2166136261u);
  // One step of FNV-1a: (0x811C9DC5 ^ 0x61) * 16777619, cut to 32 bits, is 0xE40C292C.
  EXPECT_EQ(qor::WString(W(u"a")).hashCode(), 0xE40C292Cu);
  EXPECT_EQ(qor::WString("a").hashCode(), qor::WString(W(u"a")).hashCode());
  // The cast selects the constructor for 16-bit units. A null text becomes an empty string whose
  // chars() still points at a terminator.
  const qor::WString none(static_cast<const uint16_t *>(nullptr));
  EXPECT_EQ(none.length(), 0u);
  ASSERT_NE(none.chars(), nullptr);
  EXPECT_EQ(none.chars()[0], 0);
  const qor::WString copy(qor::WString(W(u"\u00e9t\u00e9")));
  EXPECT_EQ(Text(&copy), u"\u00e9t\u00e9");
  EXPECT_TRUE(copy.equals(&copy));
  EXPECT_STREQ(copy.className(), "qor::WString");
}

TEST(QorFastHashMap, StartsWithItsStatedShape) {
  IdMap map;
  EXPECT_EQ(map.bucketCount, 128u);
  EXPECT_EQ(map.overflowCapacity, 128u);
  EXPECT_EQ(map.mask, 127u);
  EXPECT_EQ(map.size, 0u);
  EXPECT_EQ(map.nextFree, 0u);
  EXPECT_FLOAT_EQ(map.loadFactor, 0.5f);
  for (uint32_t i = 0; i < map.bucketCount; ++i) {
    // A null key marks a free bucket, and kNoEntry marks the end of a chain, because 0 is a valid
    // overflow index.
    EXPECT_EQ(map.buckets[i].key, nullptr);
    EXPECT_EQ(map.buckets[i].next, IdMap::kNoEntry);
  }
}

TEST(QorFastHashMap, AnEqualKeyKeepsItsFirstObjectAndTakesTheNewValue) {
  Keys keys;
  IdMap map;
  const qor::WString *first = keys.make(u"_x0000_s1025");
  // put returns the value it replaces, or 0 for a new key: 0 here, then 1 when the equal key
  // follows.
  EXPECT_EQ(map.put(first, 1), 0u);
  EXPECT_EQ(map.put(keys.make(u"_x0000_s1025"), 2), 1u);
  EXPECT_EQ(map.size, 1u);
  std::vector<const qor::WString *> seen;
  map.forEach([&](const qor::WString *k, unsigned int v) {
    seen.push_back(k);
    EXPECT_EQ(v, 2u);
    return true;
  });
  // The map keeps pointing at the first key object, so that is the one that must outlive it; the
  // second string is never stored.
  EXPECT_EQ(seen, std::vector<const qor::WString *>{first});

  // The empty string is a key like any other.
  EXPECT_EQ(map.put(keys.make(u""), 9), 0u);
  unsigned int value = 0;
  // The probe is a separate object, so the lookup has to go by content and not by address.
  const qor::WString probe(W(u""));
  ASSERT_TRUE(map.get(&probe, &value));
  EXPECT_EQ(value, 9u);
  const qor::WString absent(W(u"_x0000_s1026"));
  EXPECT_FALSE(map.get(&absent, &value));
}

TEST(QorFastHashMap, KeysOfOneBucketChainThroughTheOverflow) {
  Keys keys;
  IdMap map;
  // Two keys whose mixed hashes fall into the same bucket.
  std::u16string a, b;
  std::vector<std::u16string> byBucket(map.bucketCount);
  // Tries k0, k1, k2 and so on, remembering the first key of each bucket. With 128 buckets a
  // repeat must come by the 129th key, so the loop ends.
  for (int n = 0; b.empty(); ++n) {
    std::u16string k = u"k";
    for (char c : std::to_string(n)) k += static_cast<char16_t>(c);
    std::u16string &slot = byBucket[BucketOf(map, k)];
    if (slot.empty()) {
      slot = k;
    } else {
      // `a` is the key that reached the bucket first and `b` the newcomer. The puts below keep
      // that order, which decides who sits in the bucket.
      a = slot, b = k;
    }
  }
  map.put(keys.make(a), 1);
  map.put(keys.make(b), 2);
  const IdMap::Entry &head = map.buckets[BucketOf(map, a)];
  EXPECT_EQ(Text(head.key), a);
  // The first key lives in the bucket itself. The second takes overflow slot 0, the first free
  // one, and the bucket's `next` holds that index.
  ASSERT_EQ(head.next, 0u);
  EXPECT_EQ(Text(map.overflow[0].key), b);
  unsigned int value = 0;
  const qor::WString probe(W(b));
  ASSERT_TRUE(map.get(&probe, &value));
  EXPECT_EQ(value, 2u);
}

TEST(QorFastHashMap, RehashesAtHalfLoadAndFindsEveryKey) {
  Keys keys;
  IdMap map;
  std::vector<std::u16string> ids;
  for (int i = 0; i < 200; ++i) {
    std::u16string id = u"_x0000_s";
    for (char c : std::to_string(1025 + i)) id += static_cast<char16_t>(c);
    ids.push_back(id);
    map.put(keys.make(id), static_cast<unsigned int>(i + 1));
    // Growth comes when the load reaches one half: 63 keys fit 128 buckets, and the 64th doubles
    // them. The 128th makes it 512, which would last until key 256, so 200 keys end there.
    if (i == 62) {
      EXPECT_EQ(map.bucketCount, 128u);
    }
    if (i == 63) {
      EXPECT_EQ(map.bucketCount, 256u);  // the 64th key
    }
    if (i == 127) {
      EXPECT_EQ(map.bucketCount, 512u);
    }
  }
  EXPECT_EQ(map.size, 200u);
  EXPECT_EQ(map.mask, 511u);
  for (size_t i = 0; i < ids.size(); ++i) {
    const qor::WString probe(W(ids[i]));
    unsigned int value = 0;
    // The values start at 1, so a lookup that leaves `value` at its initial 0 cannot pass for a
    // match.
    ASSERT_TRUE(map.get(&probe, &value)) << narrow(ids[i]);
    EXPECT_EQ(value, i + 1);
  }
}

TEST(QorFastHashMap, OverflowDoublesWhenOneChainOutgrowsIt) {
  Keys keys;
  IdMap map;
  // The hash is replaced before the first put, since entries stored under another hash would no
  // longer be found. A constant keeps the keys together through every rehash.
  map.hashCodeProc = [](const qor::WString *) -> uint32_t { return 7; };  // every key in one chain
  std::vector<const qor::WString *> put;
  for (int i = 0; i < 300; ++i) {
    std::u16string id = u"id";
    for (char c : std::to_string(i)) id += static_cast<char16_t>(c);
    put.push_back(keys.make(id));
    EXPECT_EQ(map.put(put.back(), static_cast<unsigned int>(i)), 0u);
  }
  // One of the 300 keys sits in the bucket, so the chain needs 299 overflow slots, more than the
  // initial 128.
  EXPECT_GE(map.overflowCapacity, 299u);
  std::vector<const qor::WString *> seen;
  map.forEach([&](const qor::WString *k, unsigned int) {
    seen.push_back(k);
    return true;
  });
  EXPECT_EQ(seen, put);  // one chain, in the order of the puts
}

// The order of a map's keys follows from the documented hash alone, so the
// same ids put in the same order come back in the same order everywhere.
TEST(QorFastHashMap, KeyOrderIsReproducible) {
  const std::vector<std::u16string> ids = {u"_x0000_s1025", u"_x0000_s1026", u"_x0000_s1027", u"_x0000_s1028",
                                           u"_x0000_s1029", u"_x0000_s1030", u"_x0000_s1031", u"_x0000_s1032",
                                           u"_x0000_s1033", u"_x0000_s1034", u"_x0000_s1035", u"_x0000_s1036",
                                           u"_x0000_t202",  u"_x0000_t75",   u"Text Box 2",   u"Picture 1"};
  // Sixteen keys stay below the 64 that cause a rehash, so this order belongs to the initial 128
  // buckets. Changing the hash, the mixing, the starting size or the way the map is walked changes
  // it.
  const std::vector<std::u16string> order = {u"_x0000_t202",  u"_x0000_s1034", u"_x0000_s1032", u"Picture 1",
                                             u"_x0000_s1025", u"_x0000_s1036", u"_x0000_s1031", u"_x0000_s1029",
                                             u"Text Box 2",   u"_x0000_s1027", u"_x0000_s1035", u"_x0000_s1030",
                                             u"_x0000_s1028", u"_x0000_s1033", u"_x0000_s1026", u"_x0000_t75"};
  Keys keys;
  IdMap map;
  for (const std::u16string &id : ids) map.put(keys.make(id), 1);
  std::vector<std::u16string> seen;
  map.forEach([&](const qor::WString *k, unsigned int) {
    seen.push_back(Text(k));
    return true;
  });
  EXPECT_EQ(seen, order);
}

TEST(QorArray, EqualsComparesElementIdentity) {
  const qor::WString a(W(u"x")), b(W(u"x"));
  // A negative length is taken as 0, which makes `alsoEmpty` equal to `empty`.
  qor::Array<const qor::WString *> one(1), same(1), other(1), longer(2), empty(0), alsoEmpty(-3);
  one.data[0] = &a;
  same.data[0] = &a;
  other.data[0] = &b;
  longer.data[0] = &a;
  EXPECT_EQ(longer.data[1], nullptr);  // value-initialised
  EXPECT_TRUE(one.equals(&one));
  EXPECT_TRUE(one.equals(&same));
  EXPECT_FALSE(one.equals(&other));  // equal strings at different addresses
  EXPECT_FALSE(one.equals(&longer));
  EXPECT_FALSE(one.equals(nullptr));
  // equals accepts other objects of the runtime too, so it has to tell a string from an array
  // before comparing elements.
  EXPECT_FALSE(one.equals(&a));  // not an array
  EXPECT_EQ(alsoEmpty.length, 0);
  EXPECT_TRUE(empty.equals(&alsoEmpty));
}

}  // namespace
