// The tolerant pass over a part's bytes: the line breaks and conditional
// markers of HTML-like content made well-formed before the strict parse.
#include "xml/xml_tolerant.h"

#include <cstdlib>
#include <cstring>

namespace qvxml {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

class Scanner {
 public:
  Scanner(const char *text, size_t size) : s_(text), n_(size) {}

  bool StartsWith(size_t at, const char *word) const {
    const size_t length = std::strlen(word);
    return at <= n_ && n_ - at >= length && std::memcmp(s_ + at, word, length) == 0;
  }

  // Where `word` next begins at or after `at`; n_ when it does not.
  size_t Find(size_t at, const char *word) const {
    for (; at < n_; ++at)
      if (StartsWith(at, word)) return at;
    return n_;
  }

  // Just after the first '>' from `at` that no quoted value holds; n_ when there is none.
  size_t TagEnd(size_t at) const {
    char quote = 0;
    for (; at < n_; ++at) {
      const char c = s_[at];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return at + 1;
      }
    }
    return n_;
  }

  // A name or '/' follows the '<': markup, not a stray character of text.
  bool StartsTag(size_t at) const {
    if (at >= n_) return false;
    const unsigned char c = static_cast<unsigned char>(s_[at]);
    return c == '/' || c == '!' || c == '_' || c == ':' || c >= 0x80 ||
           (Lower(static_cast<char>(c)) >= 'a' && Lower(static_cast<char>(c)) <= 'z');
  }

  size_t SkipSpace(size_t at) const {
    while (at < n_ && IsSpace(s_[at])) ++at;
    return at;
  }

  // After `<br` or `</br` at `at` (`slash` for the end tag), white space and
  // '>': where the tag ends, or 0 when there is no such tag.
  size_t BreakTag(size_t at, bool slash) const {
    const char *name = slash ? "</br" : "<br";
    const size_t length = slash ? 4 : 3;
    if (at > n_ || n_ - at < length + 1) return 0;
    for (size_t i = 0; i < length; ++i)
      if (Lower(s_[at + i]) != name[i]) return 0;
    const size_t close = SkipSpace(at + length);
    return close < n_ && s_[close] == '>' ? close + 1 : 0;
  }

 private:
  const char *s_;
  size_t n_;
};

// UTF-16 and UTF-32 text begins with a byte-order mark or holds a NUL among
// the bytes of its first character.
bool IsEightBit(const unsigned char *s, size_t n) {
  if (n >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF))) return false;
  for (size_t i = 0; i < n && i < 4; ++i)
    if (s[i] == 0) return false;
  return true;
}

}  // namespace

bool TolerateHtmlMarkup(void **bytes, size_t *size) {
  const char *s = static_cast<const char *>(*bytes);
  const size_t n = *size;
  if (!IsEightBit(reinterpret_cast<const unsigned char *>(s), n)) return true;
  // Each "<br>" of four bytes grows by one.
  char *out = static_cast<char *>(std::malloc(n + n / 4 + 1));
  if (!out) return false;
  const Scanner scan(s, n);
  size_t used = 0;
  bool changed = false;
  const auto copy = [&](size_t from, size_t to) {
    std::memcpy(out + used, s + from, to - from);
    used += to - from;
  };
  size_t at = 0;
  while (at < n) {
    const void *found = std::memchr(s + at, '<', n - at);
    if (!found) {
      copy(at, n);
      break;
    }
    const size_t open = static_cast<size_t>(static_cast<const char *>(found) - s);
    copy(at, open);
    size_t next;
    if (scan.StartsWith(open, "<!--")) {
      const size_t end = scan.Find(open + 4, "-->");
      next = end < n ? end + 3 : n;
    } else if (scan.StartsWith(open, "<![CDATA[")) {
      const size_t end = scan.Find(open + 9, "]]>");
      next = end < n ? end + 3 : n;
    } else if (scan.StartsWith(open, "<![")) {
      const size_t end = scan.Find(open + 3, "]>");
      if (end < n) {
        // A conditional marker: dropped with its condition.
        at = end + 2;
        changed = true;
        continue;
      }
      next = n;
    } else if (scan.StartsWith(open, "<?")) {
      const size_t end = scan.Find(open + 2, "?>");
      next = end < n ? end + 2 : n;
    } else if (const size_t end = scan.BreakTag(open, false)) {
      // A line break that an end tag closes is well-formed already.
      if (scan.BreakTag(scan.SkipSpace(end), true) == 0) {
        std::memcpy(out + used, "<br/>", 5);
        used += 5;
        at = end;
        changed = true;
        continue;
      }
      next = end;
    } else if (scan.StartsTag(open + 1)) {
      next = scan.TagEnd(open + 1);
    } else {
      next = open + 1;
    }
    copy(open, next);
    at = next;
  }
  if (!changed) {
    std::free(out);
    return true;
  }
  std::free(*bytes);
  *bytes = out;
  *size = used;
  return true;
}

}  // namespace qvxml
