// The floor the benchmarks measure qvdump against: what any reader of the
// package must do at least, inflating with minizip the XML parts that
// qvdump's walk reads and parsing each with pugixml, and nothing else.
#ifndef QV_BENCH_FLOOR_H
#define QV_BENCH_FLOOR_H

#include <cstddef>
#include <string>

// Inflates and parses the parts of the package file at `path` that the walk
// for its kind ("pptx", "xlsx" or "docx") reads: the package relationships,
// the property parts and the chain of parts the package driver reads (for a
// presentation its slides, their layouts, masters, theme, table styles,
// diagrams and legacy drawings; a workbook's theme, sheet relationships,
// drawings, their charts with the sheets that hold them, and legacy
// drawings; a document with its theme and stories), with the relationships
// parts the walk reads. The number of XML
// bytes parsed.
size_t floorWork(const std::string &path, const std::string &kind);

#endif
