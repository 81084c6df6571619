// Number-format codes of chart caches into host number-format objects.
//
// Streams as ChartStream renders them: "{n" begins object n (relative to the
// first id), "}" ends it with the id the host expects (0xFFFFFFFF), numbers are
// tokens, 'x' literal runs, $'x' currency text through the host's buffer,
// "condOP,FLAG,ID n0:VALUE" a section of the conditional wrapper.
//
// Elapsed times and upper-case time letters, which the format table leaves
// open, convert as follows:
//   "[h]"  -> 316 298        "[hh]" -> 316 297   (elapsed marker, then the hour)
//   "[m]"  -> 317            "[mm]" -> 317       (the elapsed-minutes token stands for the field)
//   "[s]"  -> 302            "[ss]" -> 301       (there is no elapsed-seconds token)
//   "H" "HH" "S" "SS" as "h" "hh" "s" "ss"; "MM" is minutes after an hour
//   or before seconds in either case ("HH:MM:SS" -> 297 ':' 299 ':' 301).
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "oa12_chart_internal.h"
#include "support_chart.h"
#include "support_recorder.h"
#include "support_wide.h"

namespace {

struct Row {
  const char16_t *code;
  const char *stream;
};

// Converts one code on a fresh context; the stream and the returned id.
std::string convert(const std::u16string &code, uint32_t *result = nullptr, bool noCharBuffer = false) {
  HostRecorder host;
  host.setCharBufferFails(noCharBuffer);
  Oa12Context context{};
  EXPECT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
  const uint32_t id =
      Oa12ChartDefineNumberFormat(static_cast<uint32_t>(code.size()), W(code), &context, &context.hostTable);
  if (result) *result = id;
  EXPECT_TRUE(NoHostViolations(host));
  Oa12DeInit(&context);
  return ChartStream(host);
}

const Row kBuiltIn[] = {
    {u"General", "{0 269 306 }"},
    {u"0", "{0 256 306 }"},
    {u"0.00", "{0 256 259 256 256 306 }"},
    {u"#,##0", "{0 257 266 257 257 256 306 }"},
    {u"#,##0.00", "{0 257 266 257 257 256 259 256 256 306 }"},
    {u"0%", "{0 256 260 306 }"},
    {u"0.00%", "{0 256 259 256 256 260 306 }"},
    {u"0.00E+00", "{0 256 259 256 256 267 256 256 306 }"},
    {u"# ?/?", "{0 257 ' ' 273 306 }"},
    {u"# \?\?/\?\?", "{0 257 ' ' 274 306 }"},
    {u"mm-dd-yy", "{0 291 '-' 289 '-' 296 306 }"},
    {u"d-mmm-yy", "{0 290 '-' 294 '-' 296 306 }"},
    {u"d-mmm", "{0 290 '-' 294 306 }"},
    {u"mmm-yy", "{0 294 '-' 296 306 }"},
    {u"h:mm AM/PM", "{0 298 ':' 299 ' ' 303 }"},
    {u"h:mm:ss AM/PM", "{0 298 ':' 299 ':' 301 ' ' 303 }"},
    {u"h:mm", "{0 298 ':' 299 306 }"},
    {u"h:mm:ss", "{0 298 ':' 299 ':' 301 306 }"},
    {u"m/d/yy h:mm", "{0 292 '/' 290 '/' 296 ' ' 298 ':' 299 306 }"},
    {u"#,##0 ;(#,##0)",
     "{0 cond5,1,1 n0:0 cond8,0,2 n0:0 } {1 257 266 257 257 256 ' ' 306 } {2 '(' 257 266 257 257 256 ')' 306 }"},
    {u"#,##0 ;[Red](#,##0)",
     "{0 cond5,1,1 n0:0 cond8,0,2 n0:0 } {1 257 266 257 257 256 ' ' 306 } "
     "{2 colour020000FF '(' 257 266 257 257 256 ')' 306 }"},
    {u"#,##0.00;(#,##0.00)",
     "{0 cond5,1,1 n0:0 cond8,0,2 n0:0 } {1 257 266 257 257 256 259 256 256 306 } "
     "{2 '(' 257 266 257 257 256 259 256 256 ')' 306 }"},
    {u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)",
     "{0 cond2,1,1 n0:0 cond1,0,2 n0:0 cond8,1,3 n0:0 cond8,0,4 n0:0 } "
     "{1 '$' 263 ' ' 257 266 257 257 256 259 256 256 306 } "
     "{2 '$' 263 ' (' 257 266 257 257 256 259 256 256 ')' 306 } {3 '$' 263 ' -' 258 258 306 } {4 261 306 }"},
    {u"mm:ss", "{0 299 ':' 301 306 }"},
    {u"[h]:mm:ss", "{0 316 298 ':' 299 ':' 301 306 }"},
    {u"mmss.0", "{0 299 301 259 256 306 }"},
    {u"##0.0E+0", "{0 257 257 256 259 256 267 256 306 }"},
    {u"@", "{0 261 306 }"},
};

const Row kWritten[] = {
    // Dates and times.
    {u"mm/dd/yyyy", "{0 291 '/' 289 '/' 295 306 }"},
    {u"dddd d mmmm yyyy", "{0 307 ' ' 290 ' ' 293 ' ' 295 306 }"},
    {u"ddd mmmmm", "{0 288 ' ' 314 306 }"},
    {u"DD/MM/YYYY", "{0 289 '/' 291 '/' 295 306 }"},
    {u"hh:mm AM/PM", "{0 297 ':' 299 ' ' 303 }"},
    {u"hh:mm AM/PM;@", "{0 cond5,1,1 n0:0 cond8,0,2 n0:0 } {1 297 ':' 299 ' ' 303 } {2 261 }"},
    {u"h:mm A/P", "{0 298 ':' 299 ' ' 303 }"},
    {u"yy rr e", "{0 296 ' ' 295 ' ' 295 306 }"},
    {u"[$-409]h:mm:ss AM/PM", "{0 $'' 298 ':' 299 ':' 301 ' ' 303 }"},
    // Elapsed times and upper-case letters (the choices stated above).
    {u"[m]:ss", "{0 317 ':' 301 306 }"},
    {u"[mm]:ss", "{0 317 ':' 301 306 }"},
    {u"[hh]:mm", "{0 316 297 ':' 299 306 }"},
    {u"[HH]:MM:SS", "{0 316 297 ':' 299 ':' 301 306 }"},
    {u"[MM]:SS", "{0 317 ':' 301 306 }"},
    {u"[ss]", "{0 301 306 }"},
    {u"HH:MM:SS", "{0 297 ':' 299 ':' 301 306 }"},
    {u"H:MM", "{0 298 ':' 299 306 }"},
    // Fractions.
    {u"# ?/2", "{0 257 ' ' 276 306 }"},
    {u"# ?/4", "{0 257 ' ' 277 306 }"},
    {u"# ?/8", "{0 257 ' ' 278 306 }"},
    {u"# \?\?/16", "{0 257 ' ' 279 306 }"},
    {u"# ?/10", "{0 257 ' ' 280 306 }"},
    {u"# \?\?/100", "{0 257 ' ' 281 306 }"},
    {u"# \?\?\?/\?\?\?", "{0 257 ' ' 275 306 }"},
    // Currency with locale.
    {u"#,##0.00 [$\u20AC-407]", "{0 257 266 257 257 256 259 256 256 ' ' $'\\u20AC' 306 }"},
    {u"[$$-409]#,##0.00", "{0 $'$' 257 266 257 257 256 259 256 256 306 }"},
    {u"[$USD] 0", "{0 $'USD' ' ' 256 306 }"},
    // Conditions.
    {u"[>=80]0", "{0 cond5,1,1 n0:80 } {1 256 306 }"},
    {u"[>=1.5]0", "{0 cond5,1,1 n0:15 } {1 256 306 }"},
    {u"[<-5]0", "{0 cond1,0,1 n0:-5 } {1 256 306 }"},
    {u"[<=0]0", "{0 cond4,1,1 n0:0 } {1 256 306 }"},
    {u"[<>3]0", "{0 cond6,1,1 n0:3 } {1 256 306 }"},
    {u"[=1]\"one\";[=2]\"two\";\"many\"",
     "{0 cond3,0,1 n0:1 cond3,0,2 n0:2 cond8,1,3 n0:0 } {1 'one' 306 } {2 'two' 306 } {3 'many' 306 }"},
    {u"[>0]0;0", "{0 cond2,1,1 n0:0 cond8,0,2 n0:0 } {1 256 306 } {2 256 306 }"},
    {u"[>10][<20]0", "{0 cond2,1,1 n0:10 } {1 256 306 }"},
    {u"[Red][>=10]0", "{0 cond5,1,1 n0:10 } {1 colour020000FF 256 306 }"},
    {u"0;-0;\"zero\"",
     "{0 cond2,1,1 n0:0 cond1,0,2 n0:0 cond8,1,3 n0:0 } {1 256 306 } {2 '-' 256 306 } {3 'zero' 306 }"},
    {u"0;-0;0;@",
     "{0 cond2,1,1 n0:0 cond1,0,2 n0:0 cond8,1,3 n0:0 cond8,0,4 n0:0 } {1 256 306 } {2 '-' 256 306 } "
     "{3 256 306 } {4 261 306 }"},
    {u"0;", "{0 cond5,1,1 n0:0 cond8,0,2 n0:0 } {1 256 306 } {2 306 }"},
    // Colours.
    {u"[Blue]0", "{0 colour02FF0000 256 306 }"},
    {u"[Black]0", "{0 colour02000000 256 306 }"},
    {u"[Cyan]0", "{0 colour02FFFF00 256 306 }"},
    {u"[Green]0", "{0 colour0200FF00 256 306 }"},
    {u"[Magenta]0", "{0 colour02FF00FF 256 306 }"},
    {u"[White]0", "{0 colour02FFFFFF 256 306 }"},
    {u"[Yellow]0", "{0 colour0200FFFF 256 306 }"},
    {u"[Color10]0", "{0 256 306 }"},
    {u"[red]0", "{0 295 290 256 306 }"},
    {u"[DBNum1]0", "{0 256 306 }"},
    // Scale factors and separators.
    {u"0,,", "{0 256 scale n4:1e-06 306 }"},
    {u"#,##0,", "{0 257 266 257 257 256 scale n4:0.001 306 }"},
    {u"0,;-0,", "{0 cond5,1,1 n0:0 cond8,0,2 n0:0 } {1 256 scale n4:0.001 306 } {2 '-' 256 scale n4:0.001 306 }"},
    // Text and literals.
    {u"\"Total: \"@", "{0 'Total: ' 261 306 }"},
    {u"0\" kg\"", "{0 256 ' kg' 306 }"},
    {u"\"a\\b\"0", "{0 'a\\u00A5b' 256 306 }"},
    {u"0 a", "{0 256 ' ' 306 }"},
    {u"*x0", "{0 263 'x' 256 306 }"},
    {u"0_)", "{0 256 306 }"},
};

// Codes that the format table would split or nest differently in its two
// passes, and codes that end inside a multi-unit element.
const Row kFaults[] = {
    // A ";" inside quotes, after "_", "*" or a backslash does not end a section.
    {u"\"a;b\"0", "{0 'a;b' 256 306 }"},
    {u"0_;0", "{0 256 256 306 }"},
    {u"*;0", "{0 263 ';' 256 306 }"},
    {u"\\;0", "{0 ';' 256 306 }"},
    {u"[$;-409]0", "{0 $';' 256 306 }"},
    // A section with only a condition still has its object, begun and ended.
    {u"[>100]", "{0 cond2,1,1 n0:100 } {1 306 }"},
    {u"[>100];0", "{0 cond2,1,1 n0:100 cond8,1,2 n0:0 } {1 306 } {2 256 306 }"},
    // An "a" that ends the code ends the first walk there too.
    {u"0 a;0", "{0 256 ' ' 306 }"},
    // Condition values saturate.
    {u"[>99999999999]0", "{0 cond2,1,1 n0:2147483647 } {1 256 306 }"},
    {u"[<-99999999999]0", "{0 cond1,0,1 n0:-2147483648 } {1 256 306 }"},
    // Look-ahead and fixed advances stay inside the code.
    {u"[B", "{0 colour02000000 306 }"},
    {u"[Mag", "{0 colour02FF00FF 306 }"},
    {u"[C", "{0 306 }"},
    {u"G", "{0 269 306 }"},
    {u"A", "{0 306 }"},
    {u"?/", "{0 258 '/' 306 }"},
    {u"\"abc", "{0 'abc' 306 }"},
    {u"\\", "{0 306 }"},
    {u"*", "{0 263 306 }"},
    {u"E-", "{0 267 306 }"},
    {u"[>5", "{0 cond2,1,1 n0:5 } {1 306 }"},
    {u"[$", "{0 $'' 306 }"},
};

void expectRows(const Row *rows, size_t n) {
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(convert(rows[i].code), rows[i].stream) << narrow(rows[i].code);
}

}  // namespace

TEST(ChartNumberFormat, BuiltInFormats) {
  expectRows(kBuiltIn, std::size(kBuiltIn));
}

TEST(ChartNumberFormat, WrittenFormats) {
  expectRows(kWritten, std::size(kWritten));
}

TEST(ChartNumberFormat, BothPassesSplitAndBalanceAlike) {
  expectRows(kFaults, std::size(kFaults));
}

TEST(ChartNumberFormat, TheResultNamesTheOutermostObject) {
  uint32_t id = 0;
  convert(u"0.00", &id);
  EXPECT_EQ(id, 0x10000u);
  convert(u"0;-0", &id);
  EXPECT_EQ(id, 0x10000u);  // the wrapper, taken before its sections
  convert(u"", &id);
  EXPECT_EQ(id, OA12_CHART_NONE);
  EXPECT_EQ(convert(u""), "");
}

TEST(ChartNumberFormat, SixteenSectionsAtMost) {
  std::u16string code = u"0";
  for (int i = 0; i < 20; ++i) code += u";0";
  const std::string stream = convert(code);
  size_t sections = 0, begins = 0, ends = 0;
  for (size_t at = 0; (at = stream.find("cond", at)) != std::string::npos; ++at) ++sections;
  for (char ch : stream) begins += ch == '{', ends += ch == '}';
  EXPECT_EQ(sections, 16u);
  EXPECT_EQ(begins, 17u);
  EXPECT_EQ(ends, 17u);
}

TEST(ChartNumberFormat, LongLiteralsGoInRuns) {
  const std::u16string code = u"\"" + std::u16string(3000, u'x') + u"\"0";
  HostRecorder host;
  Oa12Context context{};
  ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
  Oa12ChartDefineNumberFormat(static_cast<uint32_t>(code.size()), W(code), &context, &context.hostTable);
  const std::vector<HostCall> runs = host.callsOf(HOST_SLOT(HostPutChars));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].arg(1), 2048u);
  EXPECT_EQ(runs[1].arg(1), 952u);
  Oa12DeInit(&context);
}

TEST(ChartNumberFormat, WithoutAHostBufferCurrencyGoesAsLiteralWithoutItsLocale) {
  EXPECT_EQ(convert(u"#,##0.00 [$\u20AC-407]", nullptr, true),
            "{0 257 266 257 257 256 259 256 256 ' ' slot24:30 '\\u20AC' 306 }");
  EXPECT_EQ(convert(u"[$$-409]0", nullptr, true), "{0 slot24:30 '$' 256 306 }");
}
