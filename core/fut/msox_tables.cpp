/*
 * Supplies the constant data that drives the property readers. For each part kind, readPart first
 * tries the relationship types to open the part, then registers the namespaces, whose maps turn
 * tag names into element ids. putElement looks up such an id to get the host property and its
 * starting value type, and nested variant tags may then replace that type. The ids tie the tables
 * together, so a new property needs the same id in a map and in a row. Everything returned points
 * into static tables, so callers have nothing to free.
 */
#include "msox_tables.h"

#include "msox.h"

namespace {

// Sorted by name (byte order), as the reader's lookup needs.
const XmlTagMapEntry kCoreMap[] = {
    {0x1000B, 0, "Catagory"},       {0x1000E, 0, "ContentStatus"}, {0x1000D, 0, "ContentType"},
    {0x10001, 0, "CoreProperties"}, {0x10002, 0, "Creator"},       {0x10003, 0, "DateCreated"},
    {0x10004, 0, "DateModified"},   {0x10005, 0, "Description"},   {0x10011, 0, "Identifier"},
    {0x10006, 0, "Keywords"},       {0x1000F, 0, "Language"},      {0x10007, 0, "LastModifiedBy"},
    {0x10010, 0, "LastPrinted"},    {0x10008, 0, "Revision"},      {0x10009, 0, "Subject"},
    {0x1000A, 0, "Title"},          {0x1000C, 0, "Version"},       {0x1000B, 0, "category"},
    {0x1000E, 0, "contentStatus"},  {0x1000D, 0, "contentType"},   {0x10006, 0, "keywords"},
    {0x10007, 0, "lastModifiedBy"}, {0x10010, 0, "lastPrinted"},   {0x10008, 0, "revision"},
    {0x1000C, 0, "version"},
};

// These ids repeat those of kCoreMap, so a title reaches the row for 0x1000A whether it comes from
// this namespace or from the core one.
const XmlTagMapEntry kDublinCoreMap[] = {
    {0x10002, 0, "creator"},  {0x10005, 0, "description"}, {0x10011, 0, "identifier"},
    {0x1000F, 0, "language"}, {0x10009, 0, "subject"},     {0x1000A, 0, "title"},
};

// Both ids lead to date rows: created becomes host property 23 and modified becomes 62.
const XmlTagMapEntry kTermsMap[] = {{0x10003, 0, "created"}, {0x10004, 0, "modified"}};

// Byte order puts capitals before small letters, hence HLinks before HeadingPairs. The ids do not
// follow the name order. Properties, DigSig, HLinks, HeadingPairs and TitlesOfParts have no row in
// kProperties, so putElement returns for them without opening a record.
const XmlTagMapEntry kExtendedMap[] = {
    {0x20001, 0, "AppVersion"},    {0x20002, 0, "Application"},
    {0x20003, 0, "Characters"},    {0x20004, 0, "CharactersWithSpaces"},
    {0x20005, 0, "Company"},       {0x20012, 0, "DigSig"},
    {0x20006, 0, "DocSecurity"},   {0x20013, 0, "HLinks"},
    {0x20014, 0, "HeadingPairs"},  {0x20015, 0, "HiddenSlides"},
    {0x20016, 0, "HyperlinkBase"}, {0x20007, 0, "HyperlinksChanged"},
    {0x20008, 0, "Lines"},         {0x20009, 0, "LinksUpToDate"},
    {0x20017, 0, "MMClips"},       {0x20018, 0, "Manager"},
    {0x20019, 0, "Notes"},         {0x2000A, 0, "Pages"},
    {0x2000B, 0, "Paragraphs"},    {0x2001A, 0, "PresentationFormat"},
    {0x2000C, 0, "Properties"},    {0x2000D, 0, "ScaleCrop"},
    {0x2000E, 0, "SharedDoc"},     {0x2001B, 0, "Slides"},
    {0x2000F, 0, "Template"},      {0x2001C, 0, "TitlesOfParts"},
    {0x20010, 0, "TotalTime"},     {0x20011, 0, "Words"},
};

// Properties is only the wrapper and has no row; property carries the id kMsoxCustomProperty,
// which makes copyName take the name from an attribute.
const XmlTagMapEntry kCustomMap[] = {{0x30001, 0, "Properties"}, {0x30002, 0, "property"}};

// The ids for variant and vector get 0 from msoxVariantType, so these containers leave the type
// alone and an element inside them, such as lpwstr, sets it.
const XmlTagMapEntry kVariantMap[] = {
    {0x40002, 0, "bool"}, {0x40003, 0, "filetime"}, {0x40005, 0, "i4"},     {0x40001, 0, "lpwstr"},
    {0x40004, 0, "r8"},   {0x40007, 0, "variant"},  {0x40006, 0, "vector"},
};

// Expands to the last two initializers of MsoxNamespace, map and count. The argument must be an
// array, since sizeof on a pointer would give a wrong count.
#define MAP(table) table, sizeof(table) / sizeof(table[0])

// Both core-properties URIs share group 1 and one map, while each entry has a key of its own. The
// keys run from 1 to 10 across the three part kinds without a repeat.
const MsoxNamespace kCoreNamespaces[] = {
    {"http://schemas.microsoft.com/package/2005/06/metadata/core-properties", 1, 1, MAP(kCoreMap)},
    {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", 2, 1, MAP(kCoreMap)},
    {"http://purl.org/dc/elements/1.1/", 9, 5, MAP(kDublinCoreMap)},
    {"http://purl.org/dc/terms/", 10, 6, MAP(kTermsMap)},
};

// Both editions use one map, so the same element gets the same id whichever URI the part declares.
const MsoxNamespace kExtendedNamespaces[] = {
    {"http://schemas.microsoft.com/office/2006/extended-properties", 3, 2, MAP(kExtendedMap)},
    {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", 4, 2, MAP(kExtendedMap)},
};

// Group 3 must agree with kCustomGroup in msox_props.cpp, which putElement's helper copyName
// passes when it asks for the name attribute. The value types need their own namespaces here
// because their tags sit inside each property.
const MsoxNamespace kCustomNamespaces[] = {
    {"http://schemas.microsoft.com/office/2006/custom-properties", 5, 3, MAP(kCustomMap)},
    {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", 6, 3, MAP(kCustomMap)},
    {"http://schemas.microsoft.com/office/2006/docPropsVTypes", 7, 4, MAP(kVariantMap)},
    {"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", 8, 4, MAP(kVariantMap)},
};

#undef MAP

// The first edition of the standard named the core-properties relationship under "officedocument"
// in lower case, and some writers still use that spelling; it is tried last.
const char *const kCoreRelTypes[] = {
    "http://schemas.microsoft.com/package/2005/06/relationships/metadata/core-properties",
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
    "http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties",
    nullptr,
};
// readPart stops at the first type that opens, so a package offering both forms has just one of
// them read. The null ends its loop and must stay last.
const char *const kExtendedRelTypes[] = {
    "http://schemas.microsoft.com/office/2006/relationships/docPropsApp",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
    nullptr,
};
const char *const kCustomRelTypes[] = {
    "http://schemas.microsoft.com/office/2006/relationships/docPropsCustom",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
    nullptr,
};

// By element id; the draft, ECMA-376 and Dublin Core forms of a property
// share one id and so one row.
const MsoxPropertyRow kProperties[] = {
    {0x10002, 4, MSOX_TYPE_TEXT, nullptr},
    {0x10003, 23, MSOX_TYPE_DATE, nullptr},
    {0x10004, 62, MSOX_TYPE_DATE, nullptr},
    {0x10005, 1, MSOX_TYPE_TEXT, nullptr},
    {0x10006, 2, MSOX_TYPE_TEXT, nullptr},
    {0x10007, 3, MSOX_TYPE_TEXT, nullptr},
    {0x10008, 48, MSOX_TYPE_INTEGER, nullptr},
    {0x10009, 5, MSOX_TYPE_TEXT, nullptr},
    {0x1000A, 6, MSOX_TYPE_TEXT, nullptr},
    {0x1000B, 16, MSOX_TYPE_TEXT, nullptr},
    {0x1000C, 58, MSOX_TYPE_TEXT, nullptr},
    {0x1000D, 54, MSOX_TYPE_TEXT, nullptr},
    {0x1000E, 53, MSOX_TYPE_TEXT, nullptr},
    {0x1000F, 32, MSOX_TYPE_TEXT, nullptr},
    {0x10010, 33, MSOX_TYPE_DATE, nullptr},
    {0x10011, 0, MSOX_TYPE_TEXT, "identifier"},
    {0x20001, 162, MSOX_TYPE_TEXT, nullptr},
    {0x20002, 52, MSOX_TYPE_TEXT, nullptr},
    {0x20003, 20, MSOX_TYPE_INTEGER, nullptr},
    {0x20004, 71, MSOX_TYPE_INTEGER, nullptr},
    {0x20005, 61, MSOX_TYPE_TEXT, nullptr},
    {0x20006, 51, MSOX_TYPE_INTEGER, nullptr},
    {0x20007, 73, MSOX_TYPE_BOOLEAN, nullptr},
    {0x20008, 65, MSOX_TYPE_INTEGER, nullptr},
    {0x20009, 0, MSOX_TYPE_BOOLEAN, "links up to date"},
    {0x2000A, 21, MSOX_TYPE_INTEGER, nullptr},
    {0x2000B, 66, MSOX_TYPE_INTEGER, nullptr},
    {0x2000D, 72, MSOX_TYPE_BOOLEAN, nullptr},
    {0x2000E, 0, MSOX_TYPE_BOOLEAN, "shared doc"},
    {0x2000F, 234, MSOX_TYPE_TEXT, nullptr},
    {0x20010, 28, MSOX_TYPE_INTEGER, nullptr},
    {0x20011, 22, MSOX_TYPE_INTEGER, nullptr},
    {0x20015, 0, MSOX_TYPE_INTEGER, "hidden slides"},
    {0x20016, 0, MSOX_TYPE_TEXT, "relative hyperlink base"},
    {0x20017, 0, MSOX_TYPE_INTEGER, "multimedia clips"},
    {0x20018, 0, MSOX_TYPE_TEXT, "manager"},
    {0x20019, 0, MSOX_TYPE_INTEGER, "slide notes"},
    {0x2001A, 0, MSOX_TYPE_TEXT, "presentation format"},
    {0x2001B, 0, MSOX_TYPE_INTEGER, "slides"},
    {kMsoxCustomProperty, 0, MSOX_TYPE_UNKNOWN, nullptr},
};

}  // namespace

// Binary search for the first row whose id is not below the one sought, which needs kProperties in
// ascending id order; a row out of place could be missed. For 0x2000C, which has no row, the
// search stops at the row for 0x2000D, the ids differ and the result is null.
const MsoxPropertyRow *msoxFindProperty(uint32_t elementId) {
  size_t lo = 0, hi = sizeof(kProperties) / sizeof(kProperties[0]);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kProperties[mid].elementId < elementId)
      lo = mid + 1;
    else
      hi = mid;
  }
  // An id above the last row, such as 0x40001, leaves lo equal to the row count, so the bound must
  // be tested before the row is read.
  if (lo < sizeof(kProperties) / sizeof(kProperties[0]) && kProperties[lo].elementId == elementId)
    return &kProperties[lo];
  return nullptr;
}

// putElement asks this for start tags nested in a property and takes a nonzero answer as the type
// of the texts that follow. In a custom property, i4 thus replaces MSOX_TYPE_UNKNOWN with
// MSOX_TYPE_INTEGER before its text is read.
uint16_t msoxVariantType(uint32_t elementId) {
  switch (elementId) {
    case 0x40001:
      return MSOX_TYPE_TEXT;
    case 0x40005:
      return MSOX_TYPE_INTEGER;
    case 0x40004:
      return MSOX_TYPE_NUMBER;
    case 0x40002:
      return MSOX_TYPE_BOOLEAN;
    case 0x40003:
      return MSOX_TYPE_DATE;
    // Also reached for vector and variant, and for ids from the other maps.
    default:
      return 0;
  }
}

// Sets count in each branch, so the caller's loop bound always matches the returned table.
const MsoxNamespace *msoxPartNamespaces(uint16_t partKind, uint32_t *count) {
  switch (partKind) {
    case MSOX_PART_CORE:
      *count = sizeof(kCoreNamespaces) / sizeof(kCoreNamespaces[0]);
      return kCoreNamespaces;
    case MSOX_PART_EXTENDED:
      *count = sizeof(kExtendedNamespaces) / sizeof(kExtendedNamespaces[0]);
      return kExtendedNamespaces;
    // Any kind other than core and extended gets the custom tables, here and in msoxPartRelTypes,
    // so a new part kind needs a case in both.
    default:
      *count = sizeof(kCustomNamespaces) / sizeof(kCustomNamespaces[0]);
      return kCustomNamespaces;
  }
}

// Gives no count: callers walk the list until the null entry.
const char *const *msoxPartRelTypes(uint16_t partKind) {
  switch (partKind) {
    case MSOX_PART_CORE:
      return kCoreRelTypes;
    case MSOX_PART_EXTENDED:
      return kExtendedRelTypes;
    default:
      return kCustomRelTypes;
  }
}
