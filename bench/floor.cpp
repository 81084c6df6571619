#include "floor.h"

#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <vector>

namespace {

const char kRelBase[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char kPackageRelBase[] = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/";
const char kOfficeRelBase[] = "http://schemas.microsoft.com/office/2007/relationships/";

// The chain of parts each package kind's driver reads: for a part reached by
// a relationship of one of the first names ("" for the package), the
// relationships it follows out of it. A part not in the chain is read, but
// not its relationships.
using Chain = std::map<std::string, std::set<std::string>>;
const Chain *chainOf(const std::string &kind) {
  static const std::map<std::string, Chain> chains = {
      {"pptx",
       {{"", {"officeDocument"}},
        {"officeDocument", {"slide", "tableStyles"}},
        {"slide",
         {"slideLayout", "diagramData", "diagramLayout", "diagramQuickStyle", "diagramColors", "diagramDrawing",
          "vmlDrawing"}},
        {"slideLayout", {"slideMaster"}},
        {"slideMaster", {"theme"}},
        {"diagramData", {}},
        {"diagramDrawing", {}},
        {"vmlDrawing", {}}}},
      {"xlsx",
       {{"", {"officeDocument"}},
        {"officeDocument", {"worksheet", "chartsheet", "theme"}},
        {"worksheet", {"drawing", "vmlDrawing"}},
        {"chartsheet", {"drawing"}},
        {"drawing", {"chart"}}}},
      {"docx", {{"", {"officeDocument"}}, {"officeDocument", {"theme", "header", "footer", "footnotes", "endnotes"}}}},
  };
  const auto chain = chains.find(kind);
  return chain == chains.end() ? nullptr : &chain->second;
}

// The name of a relationship type: what follows the base of its namespace.
std::string relationOf(const std::string &type) {
  for (const char *base : {kRelBase, kOfficeRelBase})
    if (type.rfind(base, 0) == 0) return type.substr(std::strlen(base));
  return "";
}

// Whether the qvdump walk follows a relationship of `type` out of a part that
// was itself reached by one of `from`: the property parts, and the chain.
bool followed(const std::string &from, const std::string &type, const Chain &chain) {
  if (from.empty() &&
      (type == std::string(kPackageRelBase) + "core-properties" ||
       type == std::string(kRelBase) + "extended-properties" || type == std::string(kRelBase) + "custom-properties"))
    return true;
  const auto next = chain.find(from);
  return next != chain.end() && next->second.count(relationOf(type));
}

// `target` of a relationship of the part `source` ("" for the package), as a zip entry name.
std::string resolve(const std::string &source, const std::string &target) {
  std::string path = target[0] == '/' ? target.substr(1) : source.substr(0, source.rfind('/') + 1) + target;
  std::vector<std::string> segments;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string s = path.substr(at, end - at);
    if (s == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!s.empty() && s != ".") {
      segments.push_back(s);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string &s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

std::string relsOf(const std::string &part) {
  const size_t slash = part.rfind('/') + 1;
  return part.substr(0, slash) + "_rels/" + part.substr(slash) + ".rels";
}

// minizip over the package's bytes in memory.
struct MemoryFile {
  const std::string *bytes;
  uint64_t pos;
};

voidpf memOpen(voidpf opaque, const void *, int) {
  static_cast<MemoryFile *>(opaque)->pos = 0;
  return opaque;
}
uLong memRead(voidpf, voidpf stream, void *buf, uLong size) {
  auto *f = static_cast<MemoryFile *>(stream);
  const uint64_t left = f->bytes->size() - f->pos;
  const uLong n = static_cast<uLong>(size < left ? size : left);
  std::memcpy(buf, f->bytes->data() + f->pos, n);
  f->pos += n;
  return n;
}
uLong memWrite(voidpf, voidpf, const void *, uLong) {
  return 0;
}
ZPOS64_T memTell(voidpf, voidpf stream) {
  return static_cast<MemoryFile *>(stream)->pos;
}
long memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto *f = static_cast<MemoryFile *>(stream);
  const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                        : origin == ZLIB_FILEFUNC_SEEK_CUR ? f->pos
                                                           : f->bytes->size();
  if (base + offset > f->bytes->size()) return -1;
  f->pos = base + offset;
  return 0;
}
int memClose(voidpf, voidpf) {
  return 0;
}
int memError(voidpf, voidpf) {
  return 0;
}

std::string readFile(const std::string &path) {
  std::string bytes;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, got);
    std::fclose(f);
  }
  return bytes;
}

// The package read whole into memory (one read of a file of some tens of
// kilobytes costs less than seeking about in it), its directory read once
// into a map of the entries, then each part the walk reaches inflated and parsed.
class Floor {
 public:
  Floor(const std::string &path, const std::string &kind)
      : chain_(chainOf(kind)), bytes_(readFile(path)), file_{&bytes_, 0} {
    zlib_filefunc64_def io{memOpen, memRead, memWrite, memTell, memSeek, memClose, memError, &file_};
    zip_ = unzOpen2_64("package", &io);
    for (int more = zip_ != nullptr ? unzGoToFirstFile(zip_) : UNZ_END_OF_LIST_OF_FILE; more == UNZ_OK;
         more = unzGoToNextFile(zip_)) {
      char name[512];
      unz64_file_pos pos{};
      if (unzGetCurrentFileInfo64(zip_, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
          unzGetFilePos64(zip_, &pos) != UNZ_OK)
        break;
      entries_.emplace(name, pos);
    }
  }
  ~Floor() {
    if (zip_ != nullptr) unzClose(zip_);
  }

  size_t run() {
    if (zip_ == nullptr) return 0;
    walkRels("", "", "_rels/.rels");
    return parsed_;
  }

 private:
  bool parse(const std::string &name, pugi::xml_document *doc) {
    auto entry = entries_.find(name);
    if (entry == entries_.end() || unzGoToFilePos64(zip_, &entry->second) != UNZ_OK ||
        unzOpenCurrentFile(zip_) != UNZ_OK)
      return false;
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    buffer_.resize(info.uncompressed_size);
    const int got = unzReadCurrentFile(zip_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
    unzCloseCurrentFile(zip_);
    if (got < 0) return false;
    parsed_ += static_cast<size_t>(got);
    return doc->load_buffer(buffer_.data(), static_cast<size_t>(got));
  }

  // `sheet`: the workbook's sheet whose drawing `source` is, or "".
  void walkRels(const std::string &source, const std::string &from, const std::string &relsName,
                const std::string &sheet = "") {
    pugi::xml_document rels;
    if (chain_ == nullptr || !chain_->count(from) || !parse(relsName, &rels)) return;
    for (const pugi::xml_node rel : rels.first_child().children("Relationship")) {
      if (std::strcmp(rel.attribute("TargetMode").value(), "External") == 0) continue;
      const std::string type = rel.attribute("Type").value();
      if (!followed(from, type, *chain_)) continue;
      const std::string target = resolve(source, rel.attribute("Target").value());
      if (!seen_.insert(target).second) continue;
      pugi::xml_document part;
      // The workbook driver looks at a sheet's relationships, for its drawing,
      // and reads the sheet itself only for the charts of that drawing.
      const std::string relation = relationOf(type);
      const bool isSheet = relation == "worksheet" || relation == "chartsheet";
      if (relation == "chart" && !sheet.empty() && seen_.insert(sheet + "#read").second) parse(sheet, &part);
      if (isSheet || parse(target, &part))
        walkRels(target, relation, relsOf(target), isSheet ? target : relation == "drawing" ? sheet : "");
    }
  }

  const Chain *chain_;
  std::string bytes_;
  MemoryFile file_;
  unzFile zip_ = nullptr;
  std::map<std::string, unz64_file_pos> entries_;
  std::set<std::string> seen_;
  std::vector<char> buffer_;
  size_t parsed_ = 0;
};

}  // namespace

size_t floorWork(const std::string &path, const std::string &kind) {
  return Floor(path, kind).run();
}
