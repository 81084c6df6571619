// Over every presentation of the shared corpus: the paragraphs that qvdump
// prints for each slide are exactly the a:p elements of the slide's p:txBody
// elements, in document order, each with the texts of its a:t, a:br and a:fld
// children. The slides are read here with the pull reader alone.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_driver_text.h"
#include "host_files.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_tagmaps.h"
#include "pkg.h"
#include "support_paths.h"
#include "support_wide.h"
#include "support_zip.h"

namespace {

using Paragraphs = std::map<std::string, std::vector<std::string>>;  // part -> JSON texts

std::vector<std::string> corpusPresentations() {
  std::vector<std::string> files;
  if (DIR *d = opendir(QV_CORPUS)) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".pptx") == 0) files.push_back(name);
    }
    closedir(d);
  }
  return files;
}

// The paragraphs of one slide's text bodies, as JSON string literals.
std::vector<std::string> slideParagraphs(UTXMLReader *reader) {
  std::vector<std::string> paragraphs;
  int bodies = 0;       // open p:txBody elements
  int inRun = 0;        // open a:r or a:fld elements
  bool inText = false;  // inside an a:t of a run or field
  std::u16string text;
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(reader, &tag, nullptr);
    if (event == UTXML_TEXT) {
      if (bodies == 0 || !inText) continue;
      uint16_t buffer[512];
      uint32_t units = 0;
      while (UTXMLReadContent(reader, 1, buffer, 512, &units) == 0 && units != 0) text += U16(buffer, units);
      continue;
    }
    if (event != UTXML_TAG) break;
    const bool end = (tag.flags & UTXML_FLAG_END) != 0;
    if (tag.namespaceGroup == kOa12GroupHost && tag.elementId == kOa12TagTxBody) bodies += end ? -1 : 1;
    if (bodies == 0 || tag.namespaceGroup != kOa12GroupMain) continue;
    switch (tag.elementId) {
      case kOa12TagP:
        if (end) {
          const std::string utf8 = hostUtf8(reinterpret_cast<const uint16_t *>(text.data()), text.size());
          paragraphs.push_back(hostJsonQuoted(utf8));
        }
        text.clear();
        break;
      case kOa12TagR:
      case kOa12TagFld:
        inRun += end ? -1 : 1;
        break;
      case kOa12TagT:
        inText = !end && inRun > 0;
        break;
      case kOa12TagBr:
        if (!end) text += u'\n';
        break;
      default:
        break;
    }
  }
  return paragraphs;
}

Paragraphs expectedParagraphs(const std::string &bytes) {
  Paragraphs out;
  qvtest::OpenedPackage package(bytes);
  if (package.status != 0) return out;
  for (int n = 1;; ++n) {
    const std::string target = "ppt/slides/slide" + std::to_string(n) + ".xml";
    const std::u16string wide(target.begin(), target.end());
    PKGPart *part = nullptr;
    if (PKGOpenFileByTarget(&part, W(wide), package.root) != 0) break;
    UTXMLReader reader{};
    if (UTXMLInit(&reader, PKGGetHIOFILE(part)) == 0 && Oa12AddTagMaps(&reader) == 0 &&
        HostAddPresentationTagMaps(&reader) == 0) {
      out["/" + target] = slideParagraphs(&reader);
    }
    UTXMLDeInit(&reader);
    PKGCloseFile(part);
  }
  return out;
}

// The "paragraph" lines of qvdump --json, by part.
Paragraphs dumpedParagraphs(const std::string &path) {
  Paragraphs out;
  FILE *p = popen((std::string(QVDUMP_PATH) + " --json '" + path + "' 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  std::string line;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, p)) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    const std::string kPrefix = "{\"type\":\"paragraph\",\"part\":\"";
    if (line.compare(0, kPrefix.size(), kPrefix) == 0) {
      const size_t partEnd = line.find('"', kPrefix.size());
      const size_t text = line.find(",\"text\":", partEnd);
      if (partEnd != std::string::npos && text != std::string::npos) {
        const size_t from = text + 8;
        out[line.substr(kPrefix.size(), partEnd - kPrefix.size())].push_back(line.substr(from, line.size() - 2 - from));
      }
    }
    line.clear();
  }
  pclose(p);
  return out;
}

TEST(TextCorpus, QvdumpParagraphsAreTheSlidesParagraphs) {
  const std::vector<std::string> files = corpusPresentations();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  size_t compared = 0;
  for (const std::string &name : files) {
    std::string bytes;
    hostReadFile(corpusPath(name), bytes);  // an unreadable file stays empty
    const Paragraphs expected = expectedParagraphs(bytes);
    if (expected.empty()) continue;  // not a package the reader opens
    const Paragraphs dumped = dumpedParagraphs(corpusPath(name));
    for (const auto &[part, paragraphs] : expected) {
      const auto found = dumped.find(part);
      EXPECT_EQ(found != dumped.end() ? found->second : std::vector<std::string>{}, paragraphs) << name << " " << part;
      compared += paragraphs.size();
    }
  }
  EXPECT_GT(compared, 0u) << "the corpus has presentations with text";
}

}  // namespace
