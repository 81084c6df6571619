// Every table of the corpus presentations, read by the package driver, against
// a plain walk of the slide's XML: the same rows and cells, each cell with the
// text of its a:txBody and its spans and merges as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_files.h"
#include "host_recorder.h"
#include "oa12_table.h"
#include "pkg.h"
#include "support_zip.h"

namespace {

// Holds what both readers can give for a cell, so that their results compare with ==. A span of 0
// stands for an absent one, the value Span() gives for a missing attribute.
struct CellSeen {
  std::u16string text;
  int32_t gridSpan = 0;
  int32_t rowSpan = 0;
  bool hMerge = false;
  bool vMerge = false;
  bool operator==(const CellSeen &o) const {
    return text == o.text && gridSpan == o.gridSpan && rowSpan == o.rowSpan && hMerge == o.hMerge && vMerge == o.vMerge;
  }
};
using TableSeen = std::vector<std::vector<CellSeen>>;

// gtest calls this when two tables differ. Units are cut to char for the message, so text outside
// ASCII prints wrongly there, while the comparison itself uses the full units.
std::ostream &operator<<(std::ostream &out, const CellSeen &c) {
  return out << '"' << std::string(c.text.begin(), c.text.end()) << "\" span " << c.gridSpan << "x" << c.rowSpan
             << (c.hMerge ? " h" : "") << (c.vMerge ? " v" : "");
}

// Joins the runs of a paragraph, with a newline for a break run, the same mark that WalkTables
// writes for a:br.
std::u16string RunsText(const Oa12Para &para) {
  std::u16string text;
  const auto *runs = static_cast<const Oa12Run *>(para.runs.items);
  for (uint32_t r = 0; runs != nullptr && r < para.runs.count; ++r) {
    if (runs[r].runKind == OA12_RUN_BREAK) text += u'\n';
    // The text is counted, so its length decides where it ends and no terminator is looked for.
    if (runs[r].runText.text != nullptr)
      text.append(reinterpret_cast<const char16_t *>(runs[r].runText.text), runs[r].runText.textLength);
  }
  return text;
}

// The tables of each part as the library read them.
class Tables : public HostDriverObserver {
 public:
  // Opens the list for a new part, which keeps tables[i] matched to parts[i]. It has to come
  // before the part's shapes, because shapeDone appends to the last list.
  void part(const std::string &name) override {
    parts.push_back(name);
    tables.emplace_back();
  }
  void shapeDone(const HostShapeInfo &, const Oa12Shape &shape) override {
    if (shape.shapeKind != OA12_KIND_TABLE || shape.kindBlock == 0) return;
    // The pointer is used between the lock and the unlock below. Texts, spans and flags are copied
    // into CellSeen, so nothing in the result points into the block.
    const auto *table = static_cast<const Oa12Table *>(SYSNativeLock(shape.kindBlock));
    TableSeen seen;
    const auto *rows = static_cast<const Oa12TableRow *>(table->rows.items);
    // A null array gives a table without rows, which is still added, so the count of tables stays
    // comparable.
    for (uint32_t r = 0; rows != nullptr && r < table->rows.count; ++r) {
      seen.emplace_back();
      const auto *cells = static_cast<const Oa12TableCell *>(rows[r].cells.items);
      for (uint32_t c = 0; cells != nullptr && c < rows[r].cells.count; ++c) {
        CellSeen cell;
        const Oa12TextData &body = cells[c].cellText;
        const auto *paras = static_cast<const Oa12Para *>(body.paragraphs.items);
        // The newline goes between paragraphs, not after them: "a" and "b" give "a\nb", and an
        // empty second paragraph gives "a\n".
        for (uint32_t p = 0; paras != nullptr && p < body.paragraphs.count; ++p)
          cell.text += (p > 0 ? u"\n" : u"") + RunsText(paras[p]);
        cell.gridSpan = cells[c].gridSpan;
        cell.rowSpan = cells[c].rowSpan;
        cell.hMerge = (cells[c].cellFlags & OA12_CELL_HMERGE) != 0;
        cell.vMerge = (cells[c].cellFlags & OA12_CELL_VMERGE) != 0;
        seen.back().push_back(cell);
      }
    }
    SYSNativeUnlock(shape.kindBlock);
    tables.back().push_back(seen);
  }
  // Problems are gathered instead of failing at once, so that the test can report them with the
  // name of the file.
  void problem(const std::string &part, const std::string &what, int16_t status) override {
    problems.push_back(part + ": " + what + " " + std::to_string(status));
  }
  std::vector<std::string> parts;
  std::vector<std::vector<TableSeen>> tables;
  std::vector<std::string> problems;
};

std::u16string Attribute(UTXMLReader *reader, const char *name) {
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  if (UTXMLGetAttribute(reader, 0, name, &value, &length) != UTXML_OK || length == 0) return u"";
  // The length counts one unit beyond the text: "1" comes back with length 2. The test for 0 above
  // keeps the subtraction from wrapping round.
  return std::u16string(reinterpret_cast<const char16_t *>(value), length - 1);
}

// An absent span and one below 1 both become 0: "3" gives 3, while "0" and "-2" give 0.
int32_t Span(const std::u16string &value) {
  if (value.empty()) return 0;
  const int32_t n = std::stoi(std::string(value.begin(), value.end()));
  return n >= 1 ? n : 0;
}

// The tables of a part by a plain walk of its elements by local name.
std::vector<TableSeen> WalkTables(PKGPart *part) {
  std::vector<TableSeen> tables;
  UTXMLReader reader{};
  if (UTXMLInit(&reader, PKGGetHIOFILE(part)) != 0) return tables;
  // The stack of open element names. Its top tells which element a piece of text belongs to.
  std::vector<std::u16string> open;
  int paragraphs = 0;
  bool inCell = false;
  for (;;) {
    XmlTagRecord tag{};
    const uint16_t *local = nullptr;
    const int16_t event = UTXMLReadNextTag(&reader, &tag, &local);
    if (event == UTXML_TEXT) {
      // Takes text directly inside a:t of a cell, so white space between the elements does not get
      // into the cell's text.
      if (inCell && !open.empty() && open.back() == u"t") {
        uint16_t buffer[1024];
        uint32_t read = 0;
        // Text longer than the buffer of 1024 units arrives in several rounds. A round that reads
        // nothing or reports an error ends the loop.
        while (UTXMLReadContent(&reader, 0, buffer, 1024, &read) == 0 && read > 0)
          tables.back().back().back().text.append(reinterpret_cast<const char16_t *>(buffer), read);
      }
      continue;
    }
    if (event != UTXML_TAG) break;
    const std::u16string name(reinterpret_cast<const char16_t *>(local));
    if (tag.flags & UTXML_FLAG_END) {
      if (!open.empty()) open.pop_back();
      if (name == u"tc") inCell = false;
      continue;
    }
    open.push_back(name);
    if (name == u"tbl") tables.emplace_back();
    if (tables.empty()) continue;
    if (name == u"tr") tables.back().emplace_back();
    // A cell needs a row to go into, so a tc met before the first tr of its table is passed over.
    if (name == u"tc" && !tables.back().empty()) {
      CellSeen cell;
      cell.gridSpan = Span(Attribute(&reader, "gridSpan"));
      cell.rowSpan = Span(Attribute(&reader, "rowSpan"));
      cell.hMerge = Attribute(&reader, "hMerge") == u"1";
      cell.vMerge = Attribute(&reader, "vMerge") == u"1";
      tables.back().back().push_back(cell);
      // The count restarts with the cell, so that the first paragraph adds no newline and later
      // ones add one before their text, as shapeDone does.
      paragraphs = 0;
      inCell = true;
    }
    if (!inCell) continue;
    if (name == u"p" && paragraphs++ > 0) tables.back().back().back().text += u'\n';
    if (name == u"br") tables.back().back().back().text += u'\n';
  }
  UTXMLDeInit(&reader);
  return tables;
}

TEST(TableCorpus, EveryTableComesOutAsWritten) {
  if (!std::filesystem::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus";
  int tablesSeen = 0;
  for (const auto &entry : std::filesystem::directory_iterator(QV_CORPUS)) {
    if (entry.path().extension() != ".pptx") continue;
    std::string bytes;
    ASSERT_TRUE(hostReadFile(entry.path().string(), bytes));
    qvtest::OpenedPackage package(bytes);
    // A file that does not open as a package is skipped, not counted as a failure.
    if (package.status != 0) continue;
    const std::string file = entry.path().filename().string();
    HostRecorder host;
    Oa12Context context{};
    ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
    Tables seen;
    EXPECT_EQ(HostDrivePresentation(package.root, &context, &seen), 0) << file;
    // front() is evaluated only when the check fails, and then the list has at least one entry.
    EXPECT_TRUE(seen.problems.empty()) << file << ": " << seen.problems.front();
    for (size_t i = 0; i < seen.parts.size(); ++i) {
      PKGPart *slide = nullptr;
      // The target is the recorded name without its first character, widened to UTF-16.
      const std::u16string target(seen.parts[i].begin() + 1, seen.parts[i].end());
      ASSERT_EQ(PKGOpenFileByTarget(&slide, reinterpret_cast<const uint16_t *>(target.c_str()), package.root), 0);
      const std::vector<TableSeen> written = WalkTables(slide);
      PKGCloseFile(slide);
      // The loop below indexes both lists up to the written count, so unequal sizes have to end
      // the test here.
      ASSERT_EQ(seen.tables[i].size(), written.size()) << file << " " << seen.parts[i];
      for (size_t t = 0; t < written.size(); ++t) {
        EXPECT_EQ(seen.tables[i][t], written[t]) << file << " " << seen.parts[i] << " table " << t;
        ++tablesSeen;
      }
    }
    Oa12DeInit(&context);
  }
  // Keeps the test from passing when the corpus is there but holds no table that was compared.
  EXPECT_GT(tablesSeen, 0);
}

}  // namespace
