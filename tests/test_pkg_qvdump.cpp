/*
 * Runs the qvdump program as a separate process on small packages built in memory and checks its
 * exit status and printed text. Each test assembles a zip with qvtest::ZipBuilder, or bytes that
 * are no usable package, and hands it to qvdump(), which writes a temporary file and captures both
 * output streams. The JSON tests then narrow that output with linesWith() and count the matching
 * lines, so a missing line and a repeated one both fail. Relationship ids tie the pieces together:
 * picture() embeds rIdImg, which the enclosing part's relationships must define.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support_zip.h"

namespace {

// Runs qvdump with the options on a file holding the bytes; the exit status and what it printed on
// both streams.
int qvdump(const std::string &bytes, std::string *output, const std::string &options = "") {
  // A writable array, because mkstemp replaces the six X characters in place with the name it
  // chose.
  char path[] = "/tmp/qvdump-pkg-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the process below reads it.
  std::ofstream(path, std::ios::binary) << bytes;
  // The options go into the shell command unquoted, so several can be passed in one string.
  // Redirecting stderr lets the tests look for error messages in the same text as the normal
  // output.
  FILE *p = popen((std::string(QVDUMP_PATH) + " " + options + " " + path + " 2>&1").c_str(), "r");
  output->clear();
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) *output += buf;
  // pclose waits for the process to end, so the file must not be unlinked before this.
  int status = p ? pclose(p) : -1;
  unlink(path);
  // A failed popen or an end by signal yields -1, which matches neither the 0 nor the 1 that the
  // tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(PkgQvdump, SaysWhyAPackageCannotBeOpened) {
  const std::string good = qvtest::minimalPackage();
  std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The zero fill leaves room for the name written at offset 1024 and supplies the high byte of
  // each of its characters.
  compound.resize(2048, '\0');
  std::string encrypted = compound;
  const char16_t name[] = u"EncryptedPackage";
  // Writes the name as little-endian UTF-16: the 16 characters land on the even offsets 1024 to
  // 1054, and the odd ones stay zero. This name is the sole difference between the encrypted and
  // the compound case.
  for (size_t i = 0; name[i]; ++i) encrypted[1024 + 2 * i] = static_cast<char>(name[i]);
  std::string rels = qvtest::relsXml({{"rId1", "officeDocument", "word/document.xml"}});
  // Stored, so that a byte of its data can be changed and the entry fails its checksum.
  std::string badChecksum = qvtest::ZipBuilder().stored("_rels/.rels", rels).add("word/document.xml", "<d/>").finish();
  // The closing quote in the search text picks the Target attribute inside the stored XML, not the
  // entry name in a zip header. Swapping one letter keeps every length and offset intact, so
  // nothing but the checksum disagrees.
  badChecksum[badChecksum.find("word/document.xml\"")] = 'W';
  // Each reason is a fragment of the expected message. Halving the good package cuts off the
  // directory at a zip's end, while the relationships cut to 100 characters are shortened before
  // zipping, so there the XML is at fault and not the checksum.
  struct Case {
    std::string bytes;
    const char *reason;
  } cases[] = {
      {"plain text", "not a zip package"},
      {good.substr(0, good.size() / 2), "damaged (its directory cannot be read)"},
      {qvtest::ZipBuilder().add("word/document.xml", "<d/>").finish(), "no package relationships"},
      {qvtest::ZipBuilder().finish(), "the zip archive is empty"},
      {badChecksum, "relationships (_rels/.rels) are damaged (their zip entry fails its checksum"},
      {qvtest::ZipBuilder().add("_rels/.rels", rels.substr(0, 100)).finish(),
       "relationships (_rels/.rels) are damaged"},
      {encrypted, "encrypted"},
      {compound, "compound file"},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(qvdump(c.bytes, &out), 1) << c.reason;
    EXPECT_NE(out.find("cannot open the package: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
  }
  std::string out;
  // The control case: the same package that fails when halved opens when whole.
  EXPECT_EQ(qvdump(good, &out), 0) << out;
}

namespace {

// Starts with a space so that it can follow an element name directly, as in "<w:document" +
// kWordNs.
const char kWordNs[] =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// The element argument is the namespace prefix, "p" on a slide and "pic" in a document, and cNvPr
// is raw attribute text. The caller's root element must declare the prefixes used here.
std::string picture(const std::string &cNvPr, const char *element) {
  return std::string("<") + element + ":pic><" + element + ":nvPicPr><" + element + ":cNvPr " + cNvPr + "/><" +
         element + ":cNvPicPr/></" + element + ":nvPicPr><" + element +
         ":blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch/></" + element + ":blipFill><" + element +
         ":spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"6350\" cy=\"6350\"/></a:xfrm><a:prstGeom "
         "prst=\"rect\"/></" +
         element + ":spPr></" + element + ":pic>";
}

// The JSON lines of qvdump's output that hold every one of the texts.
std::vector<std::string> linesWith(const std::string &output, const std::vector<std::string> &texts) {
  std::vector<std::string> found;
  size_t from = 0;
  while (from < output.size()) {
    size_t end = output.find('\n', from);
    // A last line without a newline still counts. For "a\nb" the first round takes 0 to 1 and
    // continues at 2; the second ends at 3, the size, and the loop stops.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(from, end - from);
    bool all = true;
    for (const std::string &t : texts) all = all && line.find(t) != std::string::npos;
    if (all) found.push_back(line);
    from = end + 1;
  }
  return found;
}

}  // namespace

// Entry names written with backslashes as folder separators name the same parts.
TEST(PkgQvdump, BackslashedEntryNamesOpenAsParts) {
  const std::string ns = qvtest::kPresentationNamespaces;
  qvtest::ZipBuilder zip;
  zip.rels("_rels\\.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}});
  zip.add("ppt\\presentation.xml",
          "<p:presentation " + ns + "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst></p:presentation>");
  zip.rels("ppt\\_rels\\presentation.xml.rels", {{"rId2", "slide", "slides/slide1.xml"}});
  zip.add("ppt\\slides\\slide1.xml",
          "<p:sld " + ns +
              "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/></p:nvGrpSpPr><p:grpSpPr/>"
              "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Box\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>" +
              picture("id=\"3\" name=\"Logo\" descr=\"the logo\"", "p") + "</p:spTree></p:cSld></p:sld>");
  // The target keeps forward slashes while the entry is stored with backslashes, so the picture is
  // found only if both spellings lead to ppt/media/image1.png.
  zip.rels("ppt\\slides\\_rels\\slide1.xml.rels", {{"rIdImg", "image", "../media/image1.png"}});
  zip.stored("ppt\\media\\image1.png", "PNG");
  std::string out;
  ASSERT_EQ(qvdump(zip.finish(), &out, "--json"), 0) << out;
  EXPECT_EQ(linesWith(out, {"\"type\":\"part\",\"part\":\"/ppt/slides/slide1.xml\""}).size(), 1u) << out;
  // Every shape line has a descr, null when its cNvPr has none.
  EXPECT_EQ(linesWith(out, {"\"type\":\"shape\"", "\"id\":2,\"name\":\"Box\"", "\"descr\":null"}).size(), 1u) << out;
  EXPECT_EQ(linesWith(out, {"\"type\":\"shape\"", "\"id\":3,\"name\":\"Logo\"", "\"descr\":\"the logo\""}).size(), 1u)
      << out;
  // The link from image to shape is by id: 3 is the cNvPr id of the picture, not its position on
  // the slide.
  EXPECT_EQ(linesWith(out, {"\"type\":\"image\"", "\"shape\":3,\"target\":\"/ppt/media/image1.png\""}).size(), 1u)
      << out;
}

TEST(PkgQvdump, FirstEditionCorePropertiesRelationshipGivesTheProperties) {
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels",
           {{"rId1", "officeDocument", "word/document.xml"},
            {"rId2", "http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties",
             "docProps/core.xml"}});
  zip.add("word/document.xml", std::string("<w:document") + kWordNs + "/>");
  zip.add("docProps/core.xml",
          "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Report</dc:title><dc:creator>Ann</dc:creator>"
          "<dc:language>de-DE</dc:language></cp:coreProperties>");
  std::string out;
  ASSERT_EQ(qvdump(zip.finish(), &out, "--json"), 0) << out;
  // Each text is a complete JSON object, so name, value, kind and field order are all fixed, and a
  // count of one rules out a property listed twice.
  for (const char *line : {"{\"type\":\"property\",\"name\":\"title\",\"value\":\"Report\",\"kind\":\"text\"}",
                           "{\"type\":\"property\",\"name\":\"creator\",\"value\":\"Ann\",\"kind\":\"text\"}",
                           "{\"type\":\"property\",\"name\":\"language\",\"value\":\"de-DE\",\"kind\":\"text\"}"})
    EXPECT_EQ(linesWith(out, {line}).size(), 1u) << out;
}

// wp:docPr names the drawing; the picture's own cNvPr only fills what docPr leaves empty.
TEST(PkgQvdump, DocumentDrawingsTakeTheirIdentityFromDocPr) {
  // The trailing underscore avoids the keyword inline. The first argument fills the drawing's
  // docPr and the second the cNvPr of the picture inside it, so that the two can disagree.
  auto inline_ = [](const std::string &docPr, const std::string &cNvPr) {
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"6350\" cy=\"6350\"/><wp:docPr " + docPr +
           "/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">" +
           picture(cNvPr, "pic") + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  };
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"}});
  zip.add("word/document.xml",
          std::string("<w:document") + kWordNs + "><w:body>" +
              inline_("id=\"7\" name=\"Bild 3\" descr=\"Alt text\"", "id=\"0\" name=\"Picture 1\" descr=\"inner\"") +
              inline_("id=\"0\" name=\"\"", "id=\"5\" name=\"logo.png\" descr=\"from the picture\"") +
              "</w:body></w:document>");
  zip.rels("word/_rels/document.xml.rels", {{"rIdImg", "image", "media/image1.png"}});
  zip.stored("word/media/image1.png", "PNG");
  std::string out;
  ASSERT_EQ(qvdump(zip.finish(), &out, "--json"), 0) << out;
  EXPECT_EQ(linesWith(out, {"\"type\":\"shape\"", "\"id\":7,\"name\":\"Bild 3\",\"element\":\"inline\"",
                            "\"descr\":\"Alt text\""})
                .size(),
            1u)
      << out;
  EXPECT_EQ(
      linesWith(out, {"\"type\":\"shape\"", "\"id\":5,\"name\":\"logo.png\"", "\"descr\":\"from the picture\""}).size(),
      1u)
      << out;
  // The image line carries the id from docPr as well, not the 0 of the picture's own cNvPr.
  EXPECT_EQ(linesWith(out, {"\"type\":\"image\"", "\"shape\":7,"}).size(), 1u) << out;
  // Searches the whole output, so the overridden name may not turn up in any other kind of line
  // either.
  EXPECT_TRUE(linesWith(out, {"Picture 1"}).empty()) << out;
}
