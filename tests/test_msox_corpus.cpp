// The document properties qvdump prints for the corpus packages equal the
// values in their property parts, with their types.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support_paths.h"

namespace {

// Compares what qvdump prints as document properties with what the packages' own XML holds. For a
// corpus file, entry unpacks the core and app parts, leaves finds their text elements, and
// expectedNameKind and expectedValue turn these into the names, kinds and values that qvdump
// should show. qvdumpProperties runs the program and parses its JSON lines into the same form.
// Both sides are multimaps keyed by printed name, so repeated properties can be compared one by
// one in order.
struct Printed {
  std::string value, kind;
};

// Returns an empty string when the zip cannot be opened or the entry is not there, so a caller
// cannot tell these from an empty part.
std::string entry(const std::string &zip, const std::string &name) {
  std::string data;
  unzFile z = unzOpen64(zip.c_str());
  if (!z) return data;
  if (unzLocateFile(z, name.c_str(), 0) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    char buffer[4096];
    // A read returns 0 at the end of the entry and a negative value on an error; both end the
    // loop.
    int n;
    while ((n = unzReadCurrentFile(z, buffer, sizeof buffer)) > 0) data.append(buffer, n);
    unzCloseCurrentFile(z);
  }
  unzClose(z);
  return data;
}

std::string decodeEntities(const std::string &text) {
  static const std::map<std::string, std::string> named = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An ampersand with no semicolon after it is no entity and is copied as it stands.
    size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
    if (end == std::string::npos) {
      out += text[i];
      continue;
    }
    std::string name = text.substr(i + 1, end - i - 1);
    auto it = named.find(name);
    if (it != named.end())
      out += it->second;
    else if (!name.empty() && name[0] == '#') {
      // &#233; and &#xE9; both give 0xE9, which the branches below write as the UTF-8 bytes C3 A9.
      unsigned long c = name[1] == 'x' ? std::stoul(name.substr(2), nullptr, 16) : std::stoul(name.substr(1));
      if (c < 0x80)
        out += static_cast<char>(c);
      else if (c < 0x800)
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      else
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    }
    // Goes on after the semicolon, so decoded text is not decoded again: &amp;lt; becomes &lt; and
    // not a bracket.
    i = end;
  }
  return out;
}

// Leaf elements with text of a property part, by local name.
std::multimap<std::string, std::string> leaves(const std::string &xml) {
  std::multimap<std::string, std::string> out;
  // Group 2 is the local name, which the closing tag must repeat, and group 3 the text. Since the
  // text may not contain "<" or be empty, parents and empty elements do not match.
  // <dc:title>Plan</dc:title> yields title and Plan.
  static const std::regex leaf("<(?:([A-Za-z0-9]+):)?([A-Za-z]+)(?:\\s[^>]*)?>([^<]+)</(?:[A-Za-z0-9]+:)?\\2>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), leaf), end; it != end; ++it)
    out.emplace((*it)[2].str(), decodeEntities((*it)[3].str()));
  return out;
}

// qvdump's name and kind of a leaf element, or an empty name for elements
// that carry no property.
std::pair<std::string, std::string> expectedNameKind(const std::string &local) {
  // Holds just the elements that are printed under another name; the others keep their local name.
  static const std::map<std::string, std::string> named = {{"LinksUpToDate", "links up to date"},
                                                           {"SharedDoc", "shared doc"},
                                                           {"HiddenSlides", "hidden slides"},
                                                           {"HyperlinkBase", "relative hyperlink base"},
                                                           {"MMClips", "multimedia clips"},
                                                           {"Manager", "manager"},
                                                           {"Notes", "slide notes"},
                                                           {"PresentationFormat", "presentation format"},
                                                           {"Slides", "slides"}};
  static const std::set<std::string> integers = {
      "revision",  "Characters", "CharactersWithSpaces", "DocSecurity", "Lines", "Pages", "Paragraphs",
      "TotalTime", "Words",      "HiddenSlides",         "MMClips",     "Notes", "Slides"};
  static const std::set<std::string> booleans = {"HyperlinksChanged", "LinksUpToDate", "ScaleCrop", "SharedDoc"};
  static const std::set<std::string> dates = {"created", "modified", "lastPrinted"};
  static const std::set<std::string> texts = {
      "title",         "subject",     "creator",       "keywords", "description",       "lastModifiedBy", "category",
      "contentStatus", "contentType", "version",       "language", "identifier",        "AppVersion",     "Application",
      "Company",       "Template",    "HyperlinkBase", "Manager",  "PresentationFormat"};
  std::string kind = integers.count(local)   ? "integer"
                     : booleans.count(local) ? "boolean"
                     : dates.count(local)    ? "date"
                     : texts.count(local)    ? "text"
                                             : "";
  // Elements in none of the four sets, such as those nested in lists, are no property. The caller
  // recognises them by the empty name.
  if (kind.empty()) return {"", ""};
  auto it = named.find(local);
  return {it != named.end() ? it->second : local, kind};
}

std::string expectedValue(const std::string &kind, const std::string &text) {
  // The round trip through a number drops leading zeros, so "007" is expected as "7". Text that is
  // no number throws and fails the test.
  if (kind == "integer") return std::to_string(std::stol(text));
  if (kind == "boolean") return text == "true" || text == "1" ? "true" : "false";
  if (kind == "date") {
    std::smatch m;
    static const std::regex iso("(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)(\\.\\d+)?Z");
    // Only a fraction of a second is dropped, so "05.678Z" is expected as "05Z". A date in another
    // form, such as one with an offset, is expected unchanged.
    return std::regex_match(text, m, iso) ? m[1].str() + "Z" : text;
  }
  return text;
}

// The JSON string at `at` (just past its opening quote), unescaped.
std::string jsonString(const std::string &line, size_t &at) {
  std::string s;
  for (; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] != '\\') {
      s += line[at];
      continue;
    }
    char c = line[++at];
    if (c == 'u') {
      unsigned v = std::stoul(line.substr(at + 1, 4), nullptr, 16);
      s += static_cast<char>(v);
      // The position stands on the "u"; four more steps reach the last digit, and the loop's own
      // step leaves it.
      at += 4;
    } else {
      s += c;
    }
  }
  ++at;
  return s;
}

std::multimap<std::string, Printed> qvdumpProperties(const std::string &path, int *exitCode) {
  std::multimap<std::string, Printed> out;
  std::string command = std::string(QVDUMP_PATH) + " --json '" + path + "' 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  // An empty result makes the comparison fail for a file that has properties, so this case is not
  // lost.
  if (!pipe) return out;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  *exitCode = pclose(pipe);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line feed.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // The parser relies on this exact spelling and order of the fields; lines of other types are
    // skipped.
    const std::string head = "{\"type\":\"property\",\"name\":\"";
    if (line.compare(0, head.size(), head) != 0) continue;
    size_t at = head.size();
    std::string name = jsonString(line, at);
    at += std::string(",\"value\":").size();
    std::string value;
    if (line[at] == '"') {
      ++at;
      value = jsonString(line, at);
    } else {
      // Numbers and booleans stand without quotes, so their text runs up to the next field.
      size_t stop = line.find(",\"kind\"", at);
      value = line.substr(at, stop - at);
      at = stop;
    }
    // 8 is the length of "kind":" with its quotes, which puts the position just past the opening
    // quote, as jsonString needs.
    at = line.find("\"kind\":\"", at) + 8;
    out.emplace(name, Printed{value, jsonString(line, at)});
  }
  return out;
}

TEST(DocPropsCorpus, PrintedPropertiesEqualThePartValues) {
  if (!std::filesystem::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus";
  int checked = 0;
  for (const auto &file : std::filesystem::directory_iterator(QV_CORPUS)) {
    std::string path = file.path().string();
    std::string core = entry(path, "docProps/core.xml"), app = entry(path, "docProps/app.xml"),
                custom = entry(path, "docProps/custom.xml");
    // Files with neither part have nothing to compare, which also passes over entries that are no
    // packages.
    if (core.empty() && app.empty()) continue;
    SCOPED_TRACE(path);
    int exitCode = 0;
    auto printed = qvdumpProperties(path, &exitCode);
    std::multimap<std::string, Printed> expected;
    for (const std::string *part : {&core, &app})
      for (const auto &[local, text] : leaves(*part)) {
        auto [name, kind] = expectedNameKind(local);
        if (!name.empty()) expected.emplace(name, Printed{expectedValue(kind, text), kind});
      }
    std::set<std::string> names;
    for (const auto &item : expected) names.insert(item.first);
    for (const std::string &name : names) {
      auto want = expected.equal_range(name);
      auto got = printed.equal_range(name);
      // ASSERT rather than EXPECT: the loop below moves both iterators but tests only one, so the
      // counts must be equal.
      ASSERT_EQ(std::distance(want.first, want.second), std::distance(got.first, got.second)) << name;
      // Equal keys of a multimap keep their insertion order, so the first element in the parts
      // meets the first one printed.
      for (auto w = want.first, g = got.first; w != want.second; ++w, ++g) {
        EXPECT_EQ(g->second.value, w->second.value) << name;
        EXPECT_EQ(g->second.kind, w->second.kind) << name;
      }
      ++checked;
    }
    // Nothing printed that the parts do not hold (custom parts aside).
    if (custom.empty()) {
      for (const auto &item : printed) EXPECT_TRUE(expected.count(item.first)) << item.first;
    }
  }
  // A corpus directory in which no property was compared must not count as a pass.
  EXPECT_GT(checked, 0);
}

}  // namespace
