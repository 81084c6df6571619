// qvdump's work in process (the package opened, its document properties and
// every shape read through the host's package drivers, printed to a null
// sink) against a baseline that only inflates and parses with pugixml the XML
// parts that work reads: the package relationships, the property parts and
// the parts the package driver walks (a presentation's slides, layouts,
// masters, theme and table styles; a workbook's sheets, their drawings and
// the theme; a document with its theme and stories), each with its
// relationships part. Reported per package kind as the ratio of their CPU
// times in one run. Packages: ../shared/corpus when present (the
// encrypted and damaged ones left out), else samples/ and tests/data.
#include <benchmark/benchmark.h>
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "dump_props.h"
#include "dump_shapes.h"
#include "host_files.h"
#include "host_recorder.h"
#include "qvdump_package.h"

namespace {

namespace fs = std::filesystem;

struct Package {
  std::string name, path, bytes;
};

std::string kindOf(const fs::path &path) {
  const std::string ext = path.extension().string();
  return ext.size() > 1 ? ext.substr(1) : "";
}

// The packages of each kind that open (an encrypted or damaged one does not).
std::map<std::string, std::vector<Package>> &packages() {
  static std::map<std::string, std::vector<Package>> byKind = [] {
    std::map<std::string, std::vector<Package>> found;
    std::vector<fs::path> roots;
    if (fs::is_directory(QV_CORPUS)) {
      roots = {QV_CORPUS};
    } else {
      roots = {fs::path(QV_SOURCE_DIR) / "samples", fs::path(QV_SOURCE_DIR) / "tests" / "data"};
    }
    for (const fs::path &root : roots) {
      for (const auto &file : fs::recursive_directory_iterator(root)) {
        const std::string kind = kindOf(file.path());
        if (kind != "pptx" && kind != "xlsx" && kind != "docx") continue;
        Package p{file.path().filename().string(), file.path().string(), {}};
        QvPackage opened;
        std::string why;
        if (!hostReadFile(p.path, p.bytes) || !qvOpenPackage(p.path.c_str(), nullptr, &opened, &why)) continue;
        qvClosePackage(&opened);
        found[kind].push_back(std::move(p));
      }
    }
    return found;
  }();
  return byKind;
}

FILE *nullSink() {
  static FILE *sink = std::fopen("/dev/null", "w");
  return sink;
}

void qvdumpWork(const Package &p) {
  QvPackage package;
  std::string why;
  if (!qvOpenPackage(p.path.c_str(), nullptr, &package, &why)) return;
  HostRecorder host;
  dumpDocProps(package.root, host.table(), host.word1(), host.word2(), false, nullSink());
  dumpShapes(package.root, host, false, nullSink());
  qvClosePackage(&package);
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

const char kRelBase[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char kPackageRelBase[] = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/";

// Whether the qvdump walk follows a relationship of `type` out of a part that
// was itself reached by one of `from` ("" for the package): the property
// parts, and the chain of parts each package kind's driver reads.
bool followed(const std::string &from, const std::string &type, const std::string &kind) {
  using Chain = std::map<std::string, std::set<std::string>>;
  static const std::map<std::string, Chain> chains = {
      {"pptx",
       {{"", {"officeDocument"}},
        {"officeDocument", {"slide", "tableStyles"}},
        {"slide", {"slideLayout"}},
        {"slideLayout", {"slideMaster"}},
        {"slideMaster", {"theme"}}}},
      {"xlsx",
       {{"", {"officeDocument"}},
        {"officeDocument", {"worksheet", "chartsheet", "theme"}},
        {"worksheet", {"drawing"}},
        {"chartsheet", {"drawing"}}}},
      {"docx", {{"", {"officeDocument"}}, {"officeDocument", {"theme", "header", "footer", "footnotes", "endnotes"}}}},
  };
  if (from.empty() &&
      (type == std::string(kPackageRelBase) + "core-properties" ||
       type == std::string(kRelBase) + "extended-properties" || type == std::string(kRelBase) + "custom-properties"))
    return true;
  const auto chain = chains.find(kind);
  if (chain == chains.end() || type.rfind(kRelBase, 0) != 0) return false;
  const auto next = chain->second.find(from);
  return next != chain->second.end() && next->second.count(type.substr(sizeof kRelBase - 1));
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

class Baseline {
 public:
  Baseline(const Package &p, const std::string &kind) : kind_(kind), file_{&p.bytes, 0} {
    zlib_filefunc64_def io{memOpen, memRead, memWrite, memTell, memSeek, memClose, memError, &file_};
    zip_ = unzOpen2_64("package", &io);
  }
  ~Baseline() {
    if (zip_ != nullptr) unzClose(zip_);
  }

  // Parses every part the walk reaches; the number of bytes parsed.
  size_t run() {
    if (zip_ == nullptr) return 0;
    walkRels("", "", "_rels/.rels");
    return parsed_;
  }

 private:
  bool parse(const std::string &name, pugi::xml_document *doc) {
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK || unzOpenCurrentFile(zip_) != UNZ_OK) return false;
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    buffer_.resize(info.uncompressed_size);
    const int got = unzReadCurrentFile(zip_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
    unzCloseCurrentFile(zip_);
    if (got < 0) return false;
    parsed_ += static_cast<size_t>(got);
    return doc->load_buffer(buffer_.data(), static_cast<size_t>(got));
  }

  void walkRels(const std::string &source, const std::string &from, const std::string &relsName) {
    pugi::xml_document rels;
    if (!parse(relsName, &rels)) return;
    for (const pugi::xml_node rel : rels.first_child().children("Relationship")) {
      if (std::strcmp(rel.attribute("TargetMode").value(), "External") == 0) continue;
      const std::string type = rel.attribute("Type").value();
      if (!followed(from, type, kind_)) continue;
      const std::string target = resolve(source, rel.attribute("Target").value());
      if (!seen_.insert(target).second) continue;
      pugi::xml_document part;
      // The workbook driver looks only at a sheet's relationships, for its drawing.
      const std::string relation = type.substr(type.rfind('/') + 1);
      const bool relsOnly = relation == "worksheet" || relation == "chartsheet";
      if (relsOnly || parse(target, &part)) walkRels(target, relation, relsOf(target));
    }
  }

  std::string kind_;
  MemoryFile file_;
  unzFile zip_ = nullptr;
  std::set<std::string> seen_;
  std::vector<char> buffer_;
  size_t parsed_ = 0;
};

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each iteration does qvdump's work and then the baseline over every package
// of the kind, so that a busy machine slows both alike; the ratio is of their
// CPU times.
void BM_QvdumpVsBaseline(benchmark::State &state, std::string kind) {
  const std::vector<Package> &list = packages()[kind];
  double qvdump = 0, baseline = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const double start = threadCpuSeconds();
    for (const Package &p : list) qvdumpWork(p);
    const double middle = threadCpuSeconds();
    bytes = 0;
    for (const Package &p : list) bytes += Baseline(p, kind).run();
    benchmark::DoNotOptimize(bytes);
    qvdump += middle - start;
    baseline += threadCpuSeconds() - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["packages"] = static_cast<double>(list.size());
  state.counters["xml_bytes"] = static_cast<double>(bytes);
  state.counters["qvdump_ms"] = qvdump / n * 1e3;
  state.counters["baseline_ms"] = baseline / n * 1e3;
  state.counters["ratio"] = baseline > 0 ? qvdump / baseline : 0;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  for (const auto &[kind, list] : packages())
    benchmark::RegisterBenchmark(("qvdump_vs_baseline/" + kind).c_str(), BM_QvdumpVsBaseline, kind)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
