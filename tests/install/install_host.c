/* A host program that knows only the installed tree: it opens a package through
 * the runtime's file stream, takes its document properties through a host
 * function table of its own and the property callback, and lists the slides
 * the presentation names with the size of each part. It is C, so that the
 * installed headers show they serve a C host. */
#include <stdio.h>
#include <string.h>

#include "fut.h"
#include "msox.h"
#include "pkg.h"

static const char kOfficeDocument[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
static const char kSlide[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";

/* What the table receives: the text and numbers of the record open at depth 1. */
typedef struct Received {
  /* The number of records now open. Text and numbers are kept only while it is 1, so those of
     nested records are left out. */
  unsigned depth;
  unsigned code;
  unsigned id;
  char text[256];
  size_t length;
  double number;
  int hasNumber;
  /* The one buffer lent to the runtime for text, 65536 units long; a new request gets the same
     memory again. */
  uint16_t buffer[0x10000];
} Received;

/* main passes the address of its Received as the first host word, and the callbacks that keep
   state get it back here. */
static Received *received(HostWord word1) {
  return (Received *)word1;
}

/* Appends, so text that arrives in several pieces is joined. One byte is held back for the NUL and
   what does not fit is dropped. A unit of 0x80 or more becomes '?', so a surrogate pair shows as
   two. */
static void keepText(Received *r, const uint16_t *units, uint32_t count) {
  if (r->depth != 1) return;
  for (uint32_t i = 0; i < count && r->length + 1 < sizeof r->text; ++i)
    r->text[r->length++] = units[i] < 0x80 ? (char)units[i] : '?';
  r->text[r->length] = 0;
}

static HostResult beginRecord(uint32_t code, uint32_t objectId, const void *payload, HostWord w1, HostWord w2) {
  Received *r = received(w1);
  (void)payload, (void)w2;
  /* Only the outermost record clears the state and sets the code and id; a nested one just raises
     depth. */
  if (r->depth++ == 0) {
    r->code = code;
    r->id = objectId;
    r->length = 0;
    r->text[0] = 0;
    r->hasNumber = 0;
  }
  return 0;
}

static HostResult endRecord(uint32_t code, uint32_t objectId, HostWord w1, HostWord w2) {
  Received *r = received(w1);
  (void)code, (void)objectId, (void)w2;
  /* The test for a depth above 0 keeps the unsigned count from wrapping on an unmatched end.
     Printing waits until the outermost record closes, when its text and number have arrived. */
  if (r->depth > 0 && --r->depth == 0) {
    printf("host record 0x%08x id %u text \"%s\"", r->code, r->id, r->text);
    if (r->hasNumber) printf(" number %.5f", r->number);
    printf("\n");
  }
  return 0;
}

/* A request for more than 65536 units gets a null buffer while the result is still 0, so the
   pointer is what tells the caller. */
static HostResult getCharBuffer(uint16_t **buffer, uint32_t count, HostWord w1, HostWord w2) {
  Received *r = received(w1);
  (void)w2;
  *buffer = count <= sizeof r->buffer / sizeof r->buffer[0] ? r->buffer : NULL;
  return 0;
}

/* Reads what was written to the lent buffer, so it must follow getCharBuffer and come before the
   buffer is filled again. */
static HostResult putCharBuffer(uint32_t count, uint32_t charSet, HostWord w1, HostWord w2) {
  (void)charSet, (void)w2;
  keepText(received(w1), received(w1)->buffer, count);
  return 0;
}

static HostResult putChars(const uint16_t *chars, uint32_t count, uint32_t charSet, HostWord w1, HostWord w2) {
  (void)charSet, (void)w2;
  keepText(received(w1), chars, count);
  return 0;
}

static HostResult putNumber(uint32_t kind, uint32_t zero, const void *value, HostWord w1, HostWord w2) {
  Received *r = received(w1);
  (void)zero, (void)w2;
  if (r->depth != 1) return 0;
  r->hasNumber = 1;
  /* Kind 1 is read as a 32-bit integer, other kinds as a double. memcpy makes no assumption about
     how the void pointer is aligned. */
  if (kind == 1) {
    int32_t integer;
    memcpy(&integer, value, sizeof integer);
    r->number = integer;
  } else {
    memcpy(&r->number, value, sizeof r->number);
  }
  return 0;
}

/* Formats, references and character sets matter to a host that lays values
 * out; this one takes them and goes on. */
static HostResult ignoreCode(uint32_t code, HostWord w1, HostWord w2) {
  (void)code, (void)w1, (void)w2;
  return 0;
}
static HostResult ignoreReference(uint32_t code, uint32_t flags, uint32_t value, uint32_t extra, HostWord w1,
                                  HostWord w2) {
  (void)code, (void)flags, (void)value, (void)extra, (void)w1, (void)w2;
  return 0;
}
static HostResult ignoreThree(uint32_t a, uint32_t b, uint32_t c, HostWord w1, HostWord w2) {
  (void)a, (void)b, (void)c, (void)w1, (void)w2;
  return 0;
}

/* valueType decides which member of value is read. An unknown type is read as text, a date is
   printed as its number, and a type not listed here prints no value. */
static int32_t propertyCallback(uint16_t partKind, const MSOXPropInfo *info, void *data) {
  char name[128] = "";
  (void)data;
  if (info->name) UTswstrlcpy(name, info->name, sizeof name);
  printf("callback part %u property %u name \"%s\" type %u", partKind, info->propertyId, name, info->valueType);
  if (info->valueType == MSOX_TYPE_TEXT || info->valueType == MSOX_TYPE_UNKNOWN) {
    char value[256] = "";
    if (info->value.text) UTswstrlcpy(value, info->value.text, sizeof value);
    printf(" \"%s\"", value);
  } else if (info->valueType == MSOX_TYPE_NUMBER || info->valueType == MSOX_TYPE_DATE) {
    printf(" %.5f", info->value.number);
  } else if (info->valueType == MSOX_TYPE_INTEGER) {
    printf(" %d", info->value.integer);
  } else if (info->valueType == MSOX_TYPE_BOOLEAN) {
    printf(" %u", info->value.boolean);
  }
  printf("\n");
  return 0;
}

/* A result of 0 means an empty part or a size that could not be had. */
static uint64_t partSize(PKGPart *part) {
  HIOFILE stream = PKGGetHIOFILE(part);
  uint64_t size = 0;
  if (stream == NULL || stream->getInfo(stream, IO_INFO_SIZE, &size) != 0) return 0;
  return size;
}

/* Returns 1 only when the main part cannot be opened; a slide that fails to open is reported on
   its own line and the walk goes on. */
static int listSlides(PKGPart *root) {
  PKGPart *presentation = NULL;
  int16_t status = PKGOpenFileByType(&presentation, NULL, kOfficeDocument, root);
  if (status != 0) {
    printf("no main part (status %d)\n", status);
    return 1;
  }
  printf("main part %llu bytes\n", (unsigned long long)partSize(presentation));
  uint32_t index = 0;
  PKGRelAttr attr;
  while (PKGGetRelAttrByType(&attr, &index, kSlide, presentation) == 0) {
    char target[PKG_MAX_TARGET_UNITS];
    UTswstrlcpy(target, attr.targetText, sizeof target);
    PKGPart *slide = NULL;
    /* The open call gets a copy of the index, so nothing it writes there can disturb the walk. */
    uint32_t at = index;
    status = PKGOpenFileByType(&slide, &at, kSlide, presentation);
    printf("slide %s", target);
    if (status == 0) {
      printf(" %llu bytes\n", (unsigned long long)partSize(slide));
      PKGCloseFile(slide);
    } else {
      printf(" cannot be opened (status %d)\n", status);
    }
    ++index;
  }
  PKGCloseFile(presentation);
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: install_host FILE\n");
    return 2;
  }
  printf("version \"%s\"\n", version);
  HIOFILE file = NULL;
  if (IOOpen(&file, IO_OPEN_FILE, argv[1], IO_FILE_READ) != 0) {
    fprintf(stderr, "install_host: %s: cannot open\n", argv[1]);
    return 1;
  }
  PKGPart *root = NULL;
  int16_t status = PKGInit(file, &root);
  if (status != 0) {
    fprintf(stderr, "install_host: %s: not a package (status %d)\n", argv[1], status);
    file->close(file);
    return 1;
  }

  /* Static storage keeps the 128 KiB buffer off the stack and starts depth at 0, which beginRecord
     relies on. */
  static Received state;
  HostFunctionTable table;
  memset(&table, 0, sizeof table);
  table.HostBeginRecord = beginRecord;
  table.HostEndRecord = endRecord;
  table.HostGetCharBuffer = getCharBuffer;
  table.HostPutCharBuffer = putCharBuffer;
  table.HostPutChars = putChars;
  table.HostPutNumber = putNumber;
  table.HostPutSpecialChar = ignoreCode;
  table.HostSlot24 = ignoreCode;
  table.HostSlot111 = ignoreCode;
  table.HostSetCharSet = ignoreCode;
  table.HostPutReference = ignoreReference;
  table.HostSlot73 = ignoreThree;
  table.HostSlot118 = ignoreThree;
  status = MSOXPutDocPropsImp(root, propertyCallback, NULL, &table, (HostWord)&state, 0);
  printf("properties status %d\n", status);

  /* The || skips the slides when the properties failed; either failure makes the exit status 1. */
  int failed = status != 0 || listSlides(root) != 0;
  /* The package was set up on this file, so it is taken down before the file is closed. */
  PKGDeinit(root);
  file->close(file);
  return failed;
}
