// Element ids of the DrawingML main tag map that the shape and colour readers dispatch on.
#ifndef QV_OA12_PARSE_IDS_H
#define QV_OA12_PARSE_IDS_H

#include <cstdint>

// Element ids that the readers compare with the elementId of a tag. An id alone does not settle
// which element it is: Oa12IsMain also checks the namespace group, and the readers of cNvPr, spPr
// and xfrm accept their id in several groups. The values have to agree with those that the XML
// reader delivers.
enum : uint32_t {
  kOa12TagAlpha = 7,
  kOa12TagAvLst = 10,
  kOa12TagBlipFill = 0x10014,
  kOa12TagCNvPr = 0x10023,
  kOa12TagCNvSpPr = 0x10024,
  kOa12TagChExt = 37,
  kOa12TagChOff = 38,
  kOa12TagCustGeom = 46,
  kOa12TagEffectLst = 53,
  kOa12TagExt = 55,
  kOa12TagGd = 70,
  kOa12TagGradFill = 72,
  kOa12TagGrpFill = 77,
  kOa12TagHlinkClick = 84,
  kOa12TagHslClr = 85,
  kOa12TagHueMod = 86,
  kOa12TagHueOff = 87,
  kOa12TagLn = 95,
  kOa12TagLumMod = 110,
  kOa12TagLumOff = 111,
  kOa12TagNoFill = 127,
  kOa12TagOff = 132,
  kOa12TagPattFill = 138,
  kOa12TagPrstClr = 140,
  kOa12TagPrstGeom = 142,
  kOa12TagSatMod = 149,
  kOa12TagSatOff = 150,
  kOa12TagSchemeClr = 152,
  kOa12TagScrgbClr = 153,
  kOa12TagShade = 155,
  kOa12TagSoftEdge = 156,
  kOa12TagSolidFill = 157,
  kOa12TagSpPr = 0x100A0,
  kOa12TagSrgbClr = 166,
  kOa12TagSysClr = 171,
  kOa12TagTint = 192,
  kOa12TagXfrm = 0x100C8,
};

#endif
