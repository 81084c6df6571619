/* The XML pull reader of the runtime.
 *
 * A reader works on one part stream: UTXMLInit reads the stream to its end and
 * parses it at once (no DTD processing, no external entities, no entity
 * expansion; a DOCTYPE is passed over), and every later call moves a cursor
 * over the parsed document, so saving and restoring a position is exact and
 * cheap. UTF-8 and UTF-16/UTF-32 streams (with a byte-order mark, or told
 * apart by their first characters) are read; all text reaches callers as
 * UTF-16.
 *
 * Events of UTXMLReadNextTag, in document order:
 *   - a start tag: status UTXML_TAG, flags without UTXML_FLAG_END;
 *   - an end tag: status UTXML_TAG, flags UTXML_FLAG_END; an empty element
 *     (<a/>) is a start tag followed by its end tag;
 *   - text: status UTXML_TEXT. The tag record and local name then describe the
 *     element that holds the text (flags UTXML_FLAG_TEXT). Text made only of
 *     white space that stands next to child elements (indentation) and text
 *     outside the root element are no events; comments and processing
 *     instructions are never events. Adjacent character data and CDATA
 *     sections are one text.
 *   - the end of the document: UTXML_END_OF_DOCUMENT (-101, 0xFF9B), repeated
 *     by every later read;
 *   - a document that is not well-formed: the events before the fault, then
 *     UTXML_E_SYNTAX, repeated by every later read. Elements that are still
 *     open at the fault get no end tag.
 * The reader never returns 0xFFFF from UTXMLReadNextTag.
 *
 * Names. An element's namespace is matched by URI against the namespaces
 * registered with UTXMLAddTagMap; the prefixes are only the document's own
 * spelling and may be rebound anywhere. An element of a registered namespace
 * gets that namespace's registration key and group and the element id from its
 * tag map (UTXML_UNKNOWN_ID when the map lacks the local name); an element of
 * any other namespace, or of none, gets key 0, group 0 and UTXML_UNKNOWN_ID.
 * The relationships namespace of r: attributes
 * (http://schemas.openxmlformats.org/officeDocument/2006/relationships) is
 * known from the start in group UTXML_GROUP_RELATIONSHIPS; registering it again
 * replaces that. An unprefixed attribute is in its element's group; a prefixed
 * one in the group of its prefix's namespace (0 when not registered).
 *
 * Lengths. Every length the reader hands out (attribute names and values,
 * prefixes) is in UTF-16 units and counts the terminating NUL, so an empty
 * value has length 1. Pointers handed out by the reader (local names, prefixes,
 * attribute names and values) stay valid until the next UTXMLReadNextTag,
 * restore or UTXMLDeInit on that reader.
 *
 * Statuses are 16-bit and sign-extended. None of these functions throws. */
#ifndef QV_UT_XML_H
#define QV_UT_XML_H

#include <stddef.h>
#include <stdint.h>

#include "ut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses. */
#define UTXML_OK 0
#define UTXML_TAG 0                   /* UTXMLReadNextTag: a start or end tag */
#define UTXML_TEXT 101                /* UTXMLReadNextTag: text */
#define UTXML_END_OF_DOCUMENT (-101)  /* 0xFF9B */
#define UTXML_NOT_FOUND 1             /* UTXMLGetAttribute: no such attribute on the element just read */
#define UTXML_NO_MORE_ATTRIBUTES (-1) /* UTXMLGetNextAttribute: 0xFFFF, the walk is over */
#define UTXML_E_ARGUMENT 15           /* a null argument, a reader without a document, a state of another reader */
#define UTXML_E_NO_MEMORY 30          /* the document or a buffer could not be allocated */
#define UTXML_E_SYNTAX (-100)         /* the document is not well-formed (also empty or truncated) */
#define UTXML_E_STREAM (-99)          /* the part stream could not be read */
#define UTXML_E_TOO_LARGE (-98)       /* the part is larger than UTXML_MAX_DOCUMENT */
#define UTXML_E_VALUE (-1)            /* number and colour readers: no value at the start of the text */

/* The largest part the reader takes, in bytes. */
#define UTXML_MAX_DOCUMENT (1024u * 1024u * 1024u)

/* Tag record flags. */
#define UTXML_FLAG_END 0x1000u  /* an end tag (also the second event of an empty element) */
#define UTXML_FLAG_TEXT 0x0800u /* a text event: the record names the element that holds the text */

/* Element id of a local name that no registered map holds. */
#define UTXML_UNKNOWN_ID 0xFFFFFFFFu
/* Group of the relationships namespace (r: attributes). */
#define UTXML_GROUP_RELATIONSHIPS 0x10000u

/* What UTXMLReadNextTag reports for a tag. */
typedef struct XmlTagRecord {
  uint32_t registrationKey; /* the key its namespace was registered under; 0 none */
  uint32_t elementId;       /* from the namespace's tag map; UTXML_UNKNOWN_ID when not there */
  uint16_t flags;           /* UTXML_FLAG_* */
  uint16_t reserved;        /* 0 */
  uint32_t namespaceGroup;  /* the group its namespace was registered in; 0 none */
} XmlTagRecord;

/* One entry of a tag map; a map is sorted by name in byte order and must stay
 * valid as long as the reader it is registered on. */
typedef struct XmlTagMapEntry {
  uint32_t elementId;
  uint32_t reserved;
  const char *name; /* the local name, 8-bit */
} XmlTagMapEntry;

/* A saved reader position. */
typedef struct XmlReaderState {
  uint64_t inputPosition; /* byte offset in the part's text (in its UTF-8 form) where the current event
                             begins; for an end tag, where what follows it begins */
  uint64_t document;      /* which reader took it */
  uint32_t event;         /* the current event */
  uint32_t textRun;       /* the text being read by UTXMLReadContent, or 0 */
  uint32_t textNode;      /* how far into that text */
  uint32_t textOffset;
  uint32_t reserved[4];
} XmlReaderState;

/* The reader record, owned by the caller (zero-filled or not). It holds no
 * pointer into itself, so it may be moved or copied between calls as long as
 * only one copy is used. */
typedef struct UTXMLReader {
  void *impl;     /* set by UTXMLInit */
  uint64_t check; /* tells a record set up by UTXMLInit from one that never was */
  uint8_t reserved0[248];
  uint32_t options; /* UTXML_OPT_*; UTXMLInit clears it */
  uint8_t reserved1[308];
} UTXMLReader;

/* UTXMLGetNextAttribute also delivers namespace declarations: xmlns:p="uri" as
 * prefix "xmlns", local name "p"; xmlns="uri" as prefix "xmlns" and an empty
 * local name; both in group 0. Without it they are never delivered. */
#define UTXML_OPT_NAMESPACE_ATTRIBUTES 0x2000u

/* A date and time as UTXMLGetDateTime reads it. */
typedef struct UTXMLDateTime {
  uint16_t month;
  uint16_t day;
  int16_t year;
  int16_t minuteOffset; /* minutes to add to the time given to reach UTC (+02:00 gives -120) */
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
} UTXMLDateTime;

/* Reads `stream` from its current position to its end and parses it; the
 * stream is not kept. Any earlier content of the record is ignored. On failure
 * the record holds no reader (later calls answer UTXML_E_ARGUMENT). A document
 * that is not well-formed still gives a reader: its fault is reported by
 * UTXMLReadNextTag. */
int16_t UTXMLInit(UTXMLReader *reader, HIOFILE stream);
/* Set-up flags of UTXMLInitEx. */
/* The part is a whole VML part, whose HTML-like content writers leave
 * unclosed: before the parse, outside comments, CDATA sections and tags,
 * "<br>" and "<br >" (any case) become "<br/>" (unless an end tag "</br>"
 * follows), and "<![...]>" markers such as "<![if !vml]>" and "<![endif]>"
 * are dropped. Everything else is read as strictly as without the flag;
 * UTF-16 and UTF-32 parts are read unchanged. Saved positions and input
 * positions count the bytes of the mended text. */
#define UTXML_INIT_TOLERANT 0x1u
/* UTXMLInit with set-up flags; an unknown flag is UTXML_E_ARGUMENT. */
int16_t UTXMLInitEx(UTXMLReader *reader, HIOFILE stream, uint32_t flags);
/* Ends the reader and frees what it holds; the record then holds no reader. */
int16_t UTXMLDeInit(UTXMLReader *reader);

/* Registers `count` entries of `table` for the namespace with URI `ns`
 * (8-bit); registering a URI again replaces its earlier registration. May be
 * called at any time; tags read afterwards use it. */
int16_t UTXMLAddTagMap(UTXMLReader *reader, const char *ns, uint32_t registrationKey, uint32_t namespaceGroup,
                       const XmlTagMapEntry *table, uint32_t count);

/* The next event (see above). `localName` may be null; otherwise it receives
 * the element's local name (NUL-terminated UTF-16). */
int16_t UTXMLReadNextTag(UTXMLReader *reader, XmlTagRecord *tag, const uint16_t **localName);
/* Passes over the content of the element whose start tag is the current
 * event in one step: the reader is then where the UTXMLReadNextTag calls that
 * reach the element's end tag leave it, and that end tag is reported as they
 * report it (UTXML_TAG). `maxDepth` bounds the nesting of the content: 0 when
 * it may hold no element, 1 when its elements may hold none, and so on.
 * UTXML_NOT_FOUND, the reader not moved, when the current event is no start
 * tag (or is to be delivered again after UTXMLRestoreStateInfoEx), when the
 * content nests deeper, or when the parse stopped inside the element. */
int16_t UTXMLSkipElement(UTXMLReader *reader, uint32_t maxDepth, XmlTagRecord *tag, const uint16_t **localName);

/* The attribute `name` (8-bit local name) in `namespaceGroup` of the start tag
 * just read: UTXML_OK with its value and length, else UTXML_NOT_FOUND (also
 * after an end tag or text). */
int16_t UTXMLGetAttribute(UTXMLReader *reader, uint32_t namespaceGroup, const char *name, const uint16_t **value,
                          uint32_t *valueLength);
/* The attributes of the start tag just read, one per call in document order:
 * UTXML_OK, or UTXML_NO_MORE_ATTRIBUTES after the last. Every out-argument but
 * the reader may be null. */
int16_t UTXMLGetNextAttribute(UTXMLReader *reader, uint32_t *namespaceGroup, const uint16_t **name,
                              const uint16_t **value, uint32_t *nameLength, uint32_t *valueLength);
/* The namespace prefix of the element of the last event ("" when it has none). */
int16_t UTXMLGetTagPrefix(UTXMLReader *reader, const uint16_t **prefix, uint32_t *prefixLength);
/* The namespace prefix of the attribute last delivered by UTXMLGetNextAttribute. */
int16_t UTXMLGetAttributePrefix(UTXMLReader *reader, const uint16_t **prefix, uint32_t *prefixLength);

/* Reads the text that follows the current position: after a start tag the
 * text that begins the element's content, after a text event that text. Up to
 * `capacity` units go to `buffer` (no terminator is written) and their number
 * to `unitsRead`; the next call goes on where this one stopped and reads 0
 * units at the end of the text. The text is then consumed: the next
 * UTXMLReadNextTag reports no text event for it. Modes 0 and 1 read alike. */
int16_t UTXMLReadContent(UTXMLReader *reader, uint32_t mode, uint16_t *buffer, uint32_t capacity, uint32_t *unitsRead);

/* Saves the reader's position. */
int16_t UTXMLGetStateInfo(UTXMLReader *reader, XmlReaderState *state);
/* Goes back to a saved position; the next UTXMLReadNextTag delivers the event
 * after the one that was current at the save. */
int16_t UTXMLRestoreStateInfo(UTXMLReader *reader, const XmlReaderState *state);
/* Goes back to a saved position; the next UTXMLReadNextTag delivers again the
 * event that was current at the save, with its attributes. */
int16_t UTXMLRestoreStateInfoEx(UTXMLReader *reader, const XmlReaderState *state);

/* Number readers over NUL-terminated UTF-16 text. Leading white space is
 * skipped and a sign accepted. `charsRead` (may be null) receives the number
 * of units taken, white space included, or 0 when no number starts the text;
 * the value is then left alone and UTXML_E_VALUE returned. */
int16_t UTXMLGetDecDWord(const uint16_t *text, int32_t *value, uint32_t *charsRead); /* clamped to 32 bits */
int16_t UTXMLGetDouble(const uint16_t *text, double *value, uint32_t *charsRead);    /* decimal, optional exponent */
/* Up to `maxDigits` (at most 15) hexadecimal digits, no white space or sign;
 * the low 32 bits of the number are kept. */
int16_t UTXMLHexToDW(const uint16_t *text, uint32_t *value, uint32_t *digits, uint32_t maxDigits);
/* Exactly six hexadecimal digits RRGGBB, as 0x00BBGGRR; UTXML_E_VALUE otherwise. */
int16_t UTXMLGetRGBColor(const uint16_t *text, uint32_t *color);
/* An xsd:dateTime or xsd:date (YYYY[-MM[-DD[Thh:mm[:ss[.f]][Z|+hh:mm|-hh:mm]]]]);
 * missing fields are 1 for month and day, 0 otherwise. `flags` must be 0. */
int16_t UTXMLGetDateTime(const uint16_t *text, UTXMLDateTime *dateTime, uint32_t flags);
/* The value of the entry whose name equals the whole of `text` (table sorted
 * by name in byte order): UTXML_OK, or -1 with `value` untouched. */
int16_t UTXMLFindStringInMap(const uint16_t *text, const XmlTagMapEntry *table, uint32_t count, uint32_t *value);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(XmlTagRecord) == 16, "tag record layout");
static_assert(offsetof(XmlTagRecord, namespaceGroup) == 12, "tag record layout");
static_assert(sizeof(XmlTagMapEntry) == 16, "tag map entry layout");
static_assert(sizeof(XmlReaderState) == 48, "saved reader state");
static_assert(sizeof(UTXMLReader) == 576, "reader memory");
static_assert(offsetof(UTXMLReader, options) == 264, "reader options word");
static_assert(sizeof(UTXMLDateTime) == 14, "date-time record");
#endif

#endif
