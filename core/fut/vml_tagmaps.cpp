// The five VML tag maps: the VML namespace and its Office, Word, Excel and
// PowerPoint extensions.
#include "oa12_tagmaps.h"
#include "vml_internal.h"

namespace {

// Each table is sorted by name in byte order (capitals first), as the reader's
// lookup needs; the ids are the family's own and need not follow that order.
const XmlTagMapEntry kVmlTags[27] = {
    {1, 0, "Action"},     {4, 0, "Behavior"},  {20, 0, "Sequence"}, {27, 0, "VMLFrame"},  {2, 0, "arc"},
    {3, 0, "background"}, {5, 0, "curve"},     {6, 0, "f"},         {7, 0, "fill"},       {8, 0, "formulas"},
    {9, 0, "group"},      {10, 0, "h"},        {11, 0, "handles"},  {12, 0, "image"},     {13, 0, "imagedata"},
    {14, 0, "line"},      {15, 0, "oval"},     {16, 0, "path"},     {17, 0, "polyline"},  {18, 0, "rect"},
    {19, 0, "roundrect"}, {21, 0, "shadow"},   {22, 0, "shape"},    {23, 0, "shapetype"}, {24, 0, "stroke"},
    {25, 0, "textbox"},   {26, 0, "textpath"},
};

// The ids are 0x2001 to 0x2009 and 0x2010 to 0x2018, so the highest one does not tell the number
// of rows. A new name goes in at its byte-order place, takes an unused id, and raises the count
// both here and in kOfficeMap.
const XmlTagMapEntry kOfficeTags[18] = {
    {0x2016, 0, "OLEObject"},   {0x2017, 0, "WordFieldCodes"}, {0x2004, 0, "callout"}, {0x2007, 0, "colormenu"},
    {0x2006, 0, "colormru"},    {0x2008, 0, "colors"},         {0x2018, 0, "complex"}, {0x2013, 0, "entry"},
    {0x2003, 0, "extrusion"},   {0x2010, 0, "idmap"},          {0x2005, 0, "lock"},    {0x2015, 0, "proxy"},
    {0x2014, 0, "r"},           {0x2011, 0, "regrouptable"},   {0x2012, 0, "rules"},   {0x2001, 0, "shapedefaults"},
    {0x2009, 0, "shapelayout"}, {0x2002, 0, "skew"},
};

// Name order and id order part here: "borderbottom" is the first of the four borders but has id
// 0x1004, while "bordertop" is the last and has 0x1001. Sorting the rows by id would break the
// lookup.
const XmlTagMapEntry kWordTags[6] = {
    {0x1006, 0, "anchorlock"},  {0x1004, 0, "borderbottom"}, {0x1002, 0, "borderleft"},
    {0x1003, 0, "borderright"}, {0x1001, 0, "bordertop"},    {0x1005, 0, "wrap"},
};

// In this table the ids do follow the names, 0x3001 to 0x3044 for 68 rows, so a name inserted in
// the middle either takes an id past 0x3044 or shifts the ids after it. Byte order puts "CF"
// before "Camera" and "VTEdit" before "Val", because 'F' and 'T' are less than 'a'.
const XmlTagMapEntry kExcelTags[68] = {
    {0x3001, 0, "Accel"},
    {0x3002, 0, "Accel2"},
    {0x3003, 0, "Anchor"},
    {0x3004, 0, "AutoFill"},
    {0x3005, 0, "AutoLine"},
    {0x3006, 0, "AutoPict"},
    {0x3007, 0, "AutoScale"},
    {0x3008, 0, "CF"},
    {0x3009, 0, "Camera"},
    {0x300A, 0, "Cancel"},
    {0x300B, 0, "Checked"},
    {0x300C, 0, "ClientData"},
    {0x300D, 0, "ColHidden"},
    {0x300E, 0, "Colored"},
    {0x300F, 0, "Column"},
    {0x3010, 0, "DDE"},
    {0x3011, 0, "Default"},
    {0x3012, 0, "DefaultSize"},
    {0x3013, 0, "Disabled"},
    {0x3014, 0, "Dismiss"},
    {0x3015, 0, "DropLines"},
    {0x3016, 0, "DropStyle"},
    {0x3017, 0, "Dx"},
    {0x3018, 0, "FirstButton"},
    {0x3019, 0, "FmlaGroup"},
    {0x301A, 0, "FmlaLink"},
    {0x301B, 0, "FmlaMacro"},
    {0x301C, 0, "FmlaPict"},
    {0x301D, 0, "FmlaRange"},
    {0x301E, 0, "FmlaTxbx"},
    {0x301F, 0, "Help"},
    {0x3020, 0, "Horiz"},
    {0x3021, 0, "Inc"},
    {0x3022, 0, "JustLastX"},
    {0x3023, 0, "LCT"},
    {0x3024, 0, "ListItem"},
    {0x3025, 0, "LockText"},
    {0x3026, 0, "Locked"},
    {0x3027, 0, "MapOCX"},
    {0x3028, 0, "Max"},
    {0x3029, 0, "Min"},
    {0x302A, 0, "MoveWithCells"},
    {0x302B, 0, "MultiLine"},
    {0x302C, 0, "MultiSel"},
    {0x302D, 0, "NoThreeD"},
    {0x302E, 0, "NoThreeD2"},
    {0x302F, 0, "Page"},
    {0x3030, 0, "PrintObject"},
    {0x3031, 0, "RecalcAlways"},
    {0x3032, 0, "Row"},
    {0x3033, 0, "RowHidden"},
    {0x3034, 0, "ScriptExtended"},
    {0x3035, 0, "ScriptLanguage"},
    {0x3036, 0, "ScriptLocation"},
    {0x3037, 0, "ScriptText"},
    {0x3038, 0, "SecretEdit"},
    {0x3039, 0, "Sel"},
    {0x303A, 0, "SelType"},
    {0x303B, 0, "SizeWithCells"},
    {0x303C, 0, "TextHAlign"},
    {0x303D, 0, "TextVAlign"},
    {0x303E, 0, "UIObj"},
    {0x303F, 0, "VScroll"},
    {0x3040, 0, "VTEdit"},
    {0x3041, 0, "Val"},
    {0x3042, 0, "ValidIds"},
    {0x3043, 0, "Visible"},
    {0x3044, 0, "WidthMin"},
};

// The ids start at 0x4001, clear of the other tables: 1 to 27 for VML, then 0x1001, 0x2001 and
// 0x3001 upwards for Word, Office and Excel. An id therefore belongs to one table only.
const XmlTagMapEntry kPowerPointTags[2] = {
    {0x4001, 0, "iscomment"},
    {0x4002, 0, "textdata"},
};

// The last field of each map repeats its table's length by hand, and nothing ties it to the array.
// When a row is added, change it together with the array bound, or the two disagree about where
// the table ends.
const Oa12NamespaceMap kVmlMap = {"urn:schemas-microsoft-com:vml", 0xD0000, kVmlGroupVml, kVmlTags, 27};
const Oa12NamespaceMap kOfficeMap = {"urn:schemas-microsoft-com:office:office", 0xF0000, kVmlGroupOffice, kOfficeTags,
                                     18};
const Oa12NamespaceMap kWordMap = {"urn:schemas-microsoft-com:office:word", 0xE0000, kVmlGroupWord, kWordTags, 6};
const Oa12NamespaceMap kExcelMap = {"urn:schemas-microsoft-com:office:excel", 0x110000, kVmlGroupExcel, kExcelTags, 68};
const Oa12NamespaceMap kPowerPointMap = {"urn:schemas-microsoft-com:office:powerpoint", 0x120000, kVmlGroupPowerPoint,
                                         kPowerPointTags, 2};

}  // namespace

// A null reader is refused with kVmlBadArgument; otherwise the status is the one Oa12RegisterMaps
// returns.
extern "C" int16_t VMLAddTagMaps(UTXMLReader *reader) {
  if (!reader) return kVmlBadArgument;
  static const Oa12NamespaceMap *const kMaps[] = {&kVmlMap, &kOfficeMap, &kWordMap, &kExcelMap, &kPowerPointMap};
  // The 5 is the number of pointers in kMaps and has to change with it.
  return Oa12RegisterMaps(reader, kMaps, 5);
}
