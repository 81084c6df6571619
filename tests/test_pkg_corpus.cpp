/*
 * Walks the relationship graph of each zip package in the corpus and reports what cannot be
 * opened. Files are picked by their first two bytes, not by extension. The walk goes breadth first
 * from the root, and a part stays open in the queue until the end, because its relationship table
 * and string pool are read from it. Damaged packages go through the same walk, but their problems
 * are ignored.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host_files.h"
#include "pkg.h"
#include "support_paths.h"
#include "support_wide.h"
#include "support_zip.h"

namespace {

const char kHyperlink[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

std::vector<std::string> corpusZips() {
  std::vector<std::string> files;
  if (DIR *d = opendir(QV_CORPUS)) {
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      std::ifstream f(corpusPath(name), std::ios::binary);
      char magic[2] = {};
      if (f.read(magic, 2) && magic[0] == 'P' && magic[1] == 'K') files.push_back(name);
    }
    closedir(d);
  }
  return files;
}

std::string lower(std::u16string s) {
  std::string r;
  // Characters outside ASCII all become '?', so targets that differ only there count as one, and
  // only the first is followed.
  for (char16_t c : s) r += c < 0x80 ? static_cast<char>(std::tolower(c)) : '?';
  return r;
}

// Opens every internal relationship of every part reachable from the root; returns the problems.
std::vector<std::string> walk(PKGPart *root) {
  std::vector<std::string> problems;
  std::set<std::string> seen;
  std::vector<PKGPart *> queue{root};
  // The loop uses an index because the body appends to the queue, which may move its storage and
  // would invalidate iterators.
  for (size_t q = 0; q < queue.size(); ++q) {
    PKGPart *part = queue[q];
    PKGRelAttr a{};
    // The id is not meant to exist. The call matters for its side effect, since relTable and
    // relCount are read right after it.
    int16_t st = PKGGetRelAttr(&a, W(u"\x01"), part);  // loads the relationships
    if (st != 0 && st != PKG_NONE && st != PKG_E_NOT_FOUND)
      problems.push_back("relationships: status " + std::to_string(st));
    for (uint32_t i = 0; i < part->relCount; ++i) {
      const PKGRelationship &r = part->relTable[i];
      const uint16_t *pool = part->stringPool;
      if (r.external || r.targetUnits == 0 || UTwsstrcmp(pool + r.typeOffset, kHyperlink) == 0) continue;
      std::u16string target = U16(pool + r.targetOffset, r.targetUnits);
      PKGPart *child = nullptr;
      st = PKGOpenFileByRelId(&child, pool + r.idOffset, part);
      if (st != 0) {
        problems.push_back(narrow(target) + ": status " + std::to_string(st));
        continue;
      }
      // A part met for the first time passes to the queue, which closes it later. A repeated one
      // is closed at once, which also ends cycles.
      if (seen.insert(lower(target)).second) {
        queue.push_back(child);
      } else {
        PKGCloseFile(child);
      }
    }
  }
  // Closing starts at 1 because entry 0 is the root, which belongs to the caller.
  for (size_t q = 1; q < queue.size(); ++q) PKGCloseFile(queue[q]);
  if (queue.size() < 2) problems.push_back("no part reachable");
  return problems;
}

}  // namespace

TEST(PkgCorpus, EveryInternalRelationshipResolves) {
  std::vector<std::string> files = corpusZips();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  for (const std::string &name : files) {
    std::string bytes;
    hostReadFile(corpusPath(name), bytes);
    qvtest::OpenedPackage pkg(bytes);
    bool damaged = name.rfind("clusterfuzz-", 0) == 0 || name.rfind("truncated", 0) == 0;
    if (damaged) {
      // Whatever they hold, they give statuses; the walk must end without a fault.
      if (pkg.status == 0) {
        walk(pkg.root);
      } else {
        EXPECT_LT(pkg.status, 0) << name;
      }
      continue;
    }
    ASSERT_EQ(pkg.status, 0) << name;
    std::vector<std::string> problems = walk(pkg.root);
    for (const std::string &p : problems) ADD_FAILURE() << name << ": " << p;
  }
}
