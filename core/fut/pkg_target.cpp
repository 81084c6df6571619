// Part names and targets: resolving a relationship's target to a part name inside the archive, and
// turning that name into the archive's entry name.
#include <cstring>

#include "fut_numbers.h"
#include "pkg_internal.h"

namespace {

// Turns relationship targets into part names and part names into open archive entries. A target is
// joined to the folder of its source part, freed of dot segments and kept as UTF-16; to open it,
// the name becomes UTF-8 with its percent escapes decoded. Bytes of an archive name that are not
// valid UTF-8 pass through the UTF-16 form as escapes, so the two conversions have to stay
// matched. An entry that cannot be opened directly may still be put together from pieces.
constexpr char16_t kSlash = u'/';
constexpr char16_t kBackslash = u'\\';

void putUtf8(std::string *out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For example U+00E9 gives 0xC3 here and 0xA9 from the next line.
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-16 to UTF-8; with `decode`, %XX escapes become the bytes they name. A lone surrogate becomes
// U+FFFD, which names no entry.
std::string entryName(const uint16_t *t, uint32_t n, bool decode) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t c = t[i];
    // Both digits must lie inside the text; a '%' without two hex digits after it stays an
    // ordinary character.
    if (decode && c == '%' && i + 2 < n && futHexDigit(t[i + 1]) >= 0 && futHexDigit(t[i + 2]) >= 0) {
      // The byte goes out as it is, not through putUtf8, so "%C3%A9" gives the two bytes of one
      // character.
      out.push_back(static_cast<char>(futHexDigit(t[i + 1]) * 16 + futHexDigit(t[i + 2])));
      i += 2;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      // For example 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    putUtf8(&out, c);
  }
  return out;
}

// UTF-8 to UTF-16 without loss: a byte that starts no valid sequence becomes the escape %XX, which
// entryName() turns back into that byte.
std::u16string fromUtf8(const char *s, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  const auto *b = reinterpret_cast<const unsigned char *>(s);
  for (size_t i = 0; i < n;) {
    unsigned char c = b[i];
    uint32_t cp = 0;
    // The length follows from the leading bits. A continuation byte, or one from 0xF8 up, starts
    // no sequence and gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    if (ok) {
      // The shift leaves just the payload bits of the first byte: for a length of 3 the mask is
      // 0x0F, so 0xE2 gives 2.
      cp = len == 1 ? c : c & (0x7F >> len);
      for (size_t k = 1; k < len && ok; ++k) {
        ok = (b[i + k] & 0xC0) == 0x80;
        cp = (cp << 6) | (b[i + k] & 0x3F);
      }
      static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      // The minimum for each length rejects overlong forms: 0xC0 0xAF would decode to 0x2F, a
      // slash, but is below 0x80.
      ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) {
      out += u'%';
      out += static_cast<char16_t>(kHex[c >> 4]);
      out += static_cast<char16_t>(kHex[c & 15]);
      // Only one byte is given up, so a valid character right after a broken start is still read.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

// `path` with its dot segments resolved, into `out`: "." segments go, ".."
// takes the segment before it away; nothing climbs above the package root.
void removeDotSegments(const std::u16string &path, std::u16string *out) {
  out->clear();
  out->reserve(path.size());
  const char16_t *text = path.data();
  const size_t length = path.size();
  size_t segments = 0;  // in `out`, one slash between two
  for (size_t from = 0;;) {
    size_t to = from;
    while (to < length && text[to] != kSlash) ++to;
    const size_t n = to - from;
    const char16_t *seg = text + from;
    if (n == 2 && seg[0] == u'.' && seg[1] == u'.') {
      // A single segment has no slash before it for rfind to find, so it is cleared instead. With
      // "word/../media/./a.png" this drops "word", and the result is "media/a.png".
      if (segments == 1) {
        out->clear();
      } else if (segments > 1) {
        out->resize(out->rfind(kSlash));
      }
      if (segments > 0) --segments;
    } else if (!(n == 1 && seg[0] == u'.')) {
      // Empty segments count as well, so "a//b" keeps both slashes.
      if (segments > 0) out->push_back(kSlash);
      out->append(seg, n);
      ++segments;
    }
    if (to == length) break;
    from = to + 1;
  }
}

}  // namespace

namespace pkg {

int16_t partName(PKGPart *part, char (&name)[IO_ZIP_NAME_BYTES]) {
  HIOFILE s = part ? part->stream : nullptr;
  if (s == nullptr || s->getInfo == nullptr) return PKG_E_NO_INFO;
  IOINFONAME info{name, IO_ZIP_NAME_BYTES};
  int32_t st = s->getInfo(s, IO_INFO_NAME_BOUNDED, &info);
  if (st == IO_ERR_UNSUPPORTED) {
    // A stream of another kind knows only the short name item.
    char shortName[256] = {};
    // This item is given no buffer size, so it writes to a 256-byte buffer of its own, and the
    // name is cut off with a NUL at that length.
    st = s->getInfo(s, IO_INFO_NAME, shortName);
    if (st == 0) std::memcpy(name, shortName, sizeof shortName);
    name[255] = 0;
  }
  return st == 0 ? 0 : PKG_E_NO_INFO;
}

int16_t resolveTarget(const uint16_t *target, uint32_t units, PKGPart *source, std::u16string *out) {
  TargetBase base;
  return resolveTarget(target, units, source, &base, out);
}

int16_t resolveTarget(const uint16_t *target, uint32_t units, PKGPart *source, TargetBase *base, std::u16string *out) {
  uint32_t i = 0;
  std::u16string path;
  // A target from the package root needs no source name, so it resolves even when the source part
  // cannot give one.
  if (units > 0 && (target[0] == kSlash || target[0] == kBackslash)) {
    i = 1;
  } else {
    if (!base->known) {
      // Set before the name is asked for, so a failure is remembered too and not repeated for each
      // target.
      base->known = true;
      char name[IO_ZIP_NAME_BYTES];
      base->status = partName(source, name);
      const char *slash = base->status == 0 ? std::strrchr(name, '/') : nullptr;
      // The slash is kept so that the target can follow directly. A name without a slash leaves
      // the folder empty, which is the root.
      if (slash) base->folder = fromUtf8(name, size_t(slash - name) + 1);
    }
    if (base->status != 0) return PKG_E_NO_INFO;
    path.reserve(base->folder.size() + units);
    path = base->folder;
  }
  // Backslashes must become slashes before the dot segments are removed, which splits at slashes
  // only.
  for (; i < units; ++i) path += target[i] == kBackslash ? kSlash : static_cast<char16_t>(target[i]);
  removeDotSegments(path, out);
  return 0;
}

int16_t openEntry(HIOFILE archive, const char *name, HIOFILE *out, bool anyFailureTriesPieces) {
  *out = nullptr;
  if (archive == nullptr || archive->openSub == nullptr) return PKG_E_OPEN;
  IOSPECZIPNODEtag spec;
  std::memset(&spec, 0, sizeof spec);
  spec.archive = archive;
  size_t n = std::strlen(name);
  if (n >= sizeof spec.name) return PKG_E_TOO_LONG;
  std::memcpy(spec.name, name, n + 1);
  spec.index = -1;
  HIOFILE h = nullptr;
  int32_t st = archive->openSub(&h, IO_SUB_ZIP_ENTRY, &spec, 0);
  if (st == 0 && h) {
    *out = h;
    return 0;
  }
  // A zero status without a handle also gets this far and counts as a failure.
  if (st == IO_ERR_PIECES || anyFailureTriesPieces) {
    if (PKGOpenPieceFile(spec, out) == 0) return 0;
    return anyFailureTriesPieces ? PKG_E_OPEN : PKG_E_NOT_FOUND;
  }
  // An entry that is not there is "not found", like a missing piece set.
  return st == IO_ERR_NOTFOUND ? PKG_E_NOT_FOUND : PKG_E_OPEN;
}

int16_t openTarget(HIOFILE archive, const uint16_t *target, uint32_t units, HIOFILE *out) {
  *out = nullptr;
  if (units >= PKG_MAX_TARGET_UNITS) return PKG_E_TOO_LONG;
  std::string decoded = entryName(target, units, true);
  if (decoded.size() >= IO_ZIP_NAME_BYTES) return PKG_E_TOO_LONG;
  int16_t st = openEntry(archive, decoded.c_str(), out, false);
  // Only "not found" leads to the second name; other errors return at once. An entry stored as
  // "a%20b.xml" is first looked for as "a b.xml", then as written.
  if (st == PKG_E_NOT_FOUND) {
    // An entry whose stored name itself holds '%' escapes.
    std::string raw = entryName(target, units, false);
    if (raw != decoded && raw.size() < IO_ZIP_NAME_BYTES) st = openEntry(archive, raw.c_str(), out, false);
  }
  return st;
}

}  // namespace pkg

extern "C" {

int16_t PKGOpenPieceFile(IOSPECZIPNODEtag spec, HIOFILE *out) {
  if (out == nullptr) return PKG_E_ARG;
  *out = nullptr;
  HIOFILE h = nullptr;
  int32_t st = IOOpen(&h, IO_OPEN_ZIP_PIECES, &spec, 0);
  if (st == 0 && h == nullptr) st = IO_ERR_NOTFOUND;
  if (st == 0) *out = h;
  // This is the status of the I/O layer, not a package status, so openEntry only tests it for
  // zero.
  return static_cast<int16_t>(st);
}

int16_t PKGTargetToEntryName(const uint16_t *target, uint32_t units, char *name, uint32_t capacity) {
  if (target == nullptr || name == nullptr || capacity == 0) return PKG_E_ARG;
  std::string s = entryName(target, units, true);
  // The capacity includes the NUL, so a name of exactly that many bytes is too long, and the
  // buffer is left untouched.
  if (s.size() >= capacity) return PKG_E_TOO_LONG;
  std::memcpy(name, s.c_str(), s.size() + 1);
  return 0;
}

}  // extern "C"
