// Running out of memory inside the guide engine: the engine passes the
// exception on, the text rectangle does not let it out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "oa12_geometry.h"
#include "oa12guides/oa12_preset_tables.h"

namespace {

// Allocations left before operator new fails; negative: never fails.
thread_local long allocationsLeft = -1;

// A count of 3 lets three allocations pass, then fails the fourth and those after it until the
// count is reset. Size 0 asks for one byte, because malloc(0) may return null and operator new
// must not.
void *allocate(std::size_t size) {
  if (allocationsLeft == 0) throw std::bad_alloc();
  if (allocationsLeft > 0) --allocationsLeft;
  void *p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

// Limits allocations on this thread for one scope. The destructor sets -1, not the earlier count,
// so these scopes cannot be nested.
struct FailAfter {
  explicit FailAfter(long count) { allocationsLeft = count; }
  ~FailAfter() { allocationsLeft = -1; }
};

// Ids start at 1, one above the table index; 0 means the name was not found.
int presetId(const char *name) {
  for (int i = 0; i < kOa12PresetCount; ++i)
    if (std::strcmp(kOa12PresetShapes[i].name, name) == 0) return i + 1;
  return 0;
}

TEST(GuideMemory, TextRectangleFallsBackToTheBox) {
  const GDIRECTtag box = {0, 0, 1000, 1000};
  for (const char *name : {"gear9", "roundRect"}) {
    SCOPED_TRACE(name);
    GDIRECTtag expected = box;
    Oa12DetermineTextRectangle(presetId(name), 0, 0, 0, nullptr, &expected);
    int failures = 0;
    // Steps of 1 grow to about two percent (100 goes to 103) to keep the run short. The loop ends
    // when memory suffices for the full result. If that result equalled the box, it would stop at
    // once and the check of failures would catch it.
    for (long n = 0;; n += 1 + n / 50) {
      GDIRECTtag r = box;
      {
        // Only the call runs under the limit, since the checks may need memory themselves.
        FailAfter limit(n);
        Oa12DetermineTextRectangle(presetId(name), 0, 0, 0, nullptr, &r);
      }
      if (std::memcmp(&r, &expected, sizeof r) == 0) break;
      ++failures;
      EXPECT_EQ(std::memcmp(&r, &box, sizeof r), 0) << "after " << n << " allocations";
    }
    EXPECT_GT(failures, 10);
  }
}

TEST(GuideMemory, EngineLetsTheExceptionThroughAndStaysWhole) {
  gd::gdShapeGuideFactory f;
  {
    FailAfter limit(3);
    EXPECT_THROW(f.Init({0, 500, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0}), std::bad_alloc);
  }
  // A failed Init leaves neither guides nor literal pointers, so it can be run again.
  EXPECT_TRUE(f.guides.empty());
  EXPECT_EQ(f.initLiterals[gd::gdShapeGuideFactory::kInitT], nullptr);
  f.Init({0, 500, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0});
  size_t size = f.guides.size();
  {
    FailAfter limit(4);
    EXPECT_THROW(f.makeShapeGuide("g", "*/ w 3 4"), std::bad_alloc);
  }
  // Arguments bound before the failure stay listed and owned; the guide does not.
  EXPECT_GE(f.guides.size(), size);
  EXPECT_EQ(f.fetchShapeGuide("g"), nullptr);
}

}  // namespace

// These replacements serve the whole program they are linked into. Each form must end in malloc or
// free, so that new and delete match.
void *operator new(std::size_t size) {
  return allocate(size);
}
void *operator new[](std::size_t size) {
  return allocate(size);
}
// Failure is reported as null; an exception leaving a noexcept function would end the program.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void *p) noexcept {
  std::free(p);
}
void operator delete[](void *p) noexcept {
  std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
  std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept {
  std::free(p);
}
