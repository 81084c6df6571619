// Opens any bytes as a package and follows every relationship of every part it can reach: by Id,
// by type, by target and as a byte range, reading each part's stream.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// Counts the root too. A part reached twice is listed twice, so with relationships that form a
// cycle this cap is what ends the walk.
constexpr size_t kMaxParts = 64;
constexpr uint32_t kMaxRead = 1 << 20;

// Reads until a short or failed read, or until kMaxRead is reached. A 5000-byte stream gives 4096
// and then 904 bytes, and the second read ends the loop.
void drain(HIOFILE s) {
  char buf[4096];
  uint32_t total = 0, got = 0;
  while (total < kMaxRead && s->read(s, buf, sizeof buf, &got) == 0 && got == sizeof buf) total += got;
  // Rewinds, so that a later read of this stream starts at its first byte.
  s->seek(s, IO_SEEK_SET, 0);
}

void visit(PKGPart *part, std::vector<PKGPart *> *parts) {
  PKGRelAttr a{};
  PKGGetRelAttr(&a, reinterpret_cast<const uint16_t *>(u"rId1"), part);
  PKGGetRelAttrByHandle(&a, part);
  for (uint32_t i = 0; i < part->relCount; ++i) {
    const PKGRelationship r = part->relTable[i];
    // Pool strings are given by offset and length, so they are copied to get the terminated
    // strings that the calls below take.
    const std::u16string id(reinterpret_cast<const char16_t *>(part->stringPool + r.idOffset), r.idUnits);
    const std::u16string target(reinterpret_cast<const char16_t *>(part->stringPool + r.targetOffset), r.targetUnits);
    std::string type;
    for (uint32_t k = 0; k < r.typeUnits; ++k) type += static_cast<char>(part->stringPool[r.typeOffset + k]);
    IOBYTERANGE range{};
    PKGGetFileRange(&range, reinterpret_cast<const uint16_t *>(id.c_str()), part);
    // A copy, because the call takes the index by pointer and the loop counter must not change.
    uint32_t index = i;
    PKGPart *byType = nullptr;
    if (PKGOpenFileByType(&byType, &index, type.c_str(), part) == 0) PKGCloseFile(byType);
    PKGPart *byTarget = nullptr;
    if (PKGOpenFileByTarget(&byTarget, reinterpret_cast<const uint16_t *>(target.c_str()), part) == 0) {
      drain(PKGGetHIOFILE(byTarget));
      PKGCloseFile(byTarget);
    }
    PKGPart *child = nullptr;
    if (PKGOpenFileByRelId(&child, reinterpret_cast<const uint16_t *>(id.c_str()), part) != 0) continue;
    drain(PKGGetHIOFILE(child));
    // A listed child stays open, since the entry point visits it later and closes it at the end.
    // Past the cap it is closed here.
    if (parts->size() < kMaxParts) {
      parts->push_back(child);
    } else {
      PKGCloseFile(child);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzWithPackage(data, size, [](PKGPart *root) {
    std::vector<PKGPart *> parts{root};
    // visit appends to this vector while it is being walked, so the loop goes by index and rereads
    // the size. Iterators would be invalidated by growth.
    for (size_t i = 0; i < parts.size(); ++i) visit(parts[i], &parts);
    // Starts at 1 because fuzzWithPackage closes the root itself.
    for (size_t i = 1; i < parts.size(); ++i) PKGCloseFile(parts[i]);
  });
  return 0;
}
