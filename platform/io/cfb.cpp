// Compound files: the stream kinds over the compound-file module, which is
// loaded on first use (see io/cfb_module.h and module_loader.h).
#include <cstring>
#include <new>

#include "io/cfb_module.h"
#include "io/io_kind.h"
#include "module_loader.h"
#include "ut_cfb.h"

namespace {

// Presents a compound file as stream handles: one for the file itself, and one for each named
// stream opened through it. UTCFBOpen hands the source to the module through readSource and keeps
// the module's opaque file object in a CfbFile. Opening a sub-stream on that handle reaches
// cfbStreamOpen, which wraps the module's stream object in a CfbStream that does its own reading
// and closing. UTCFBWrite goes the other way, with writeDest carrying the module's output to a
// destination stream. The module table is shared by all of them and is fetched once.
constexpr size_t kSignatureSize = 8;

const QvCfbModule *module() {
  // Loaded once per process; a null from a failed load is remembered as well, so later calls fail
  // without another attempt.
  static const QvCfbModule *const loaded = qvLoadModuleTable<QvCfbModule>(QV_CFB_MODULE_FILE, QV_CFB_MODULE_ENTRY);
  return loaded;
}

// The compound file's handle: no content of its own (size 0, reads refused),
// only named streams.
struct CfbFile : IOStreamBase {
  const QvCfbModule *module;
  void *file;
};

// One named stream; holds what it needs of its file, so the compound file's
// handle may be closed first.
struct CfbStream : IOStreamBase {
  const QvCfbModule *module;
  void *stream;
  uint64_t size;
};

int32_t cfbFileSize(const IOStreamBase *, uint64_t *size) {
  *size = 0;
  return 0;
}

int32_t cfbFileClose(HIOFILE stream) {
  auto *self = static_cast<CfbFile *>(stream);
  // Frees the module's object before the handle that holds the only pointer to it. The source
  // given to UTCFBOpen is not recorded in the handle and so is not closed here.
  self->module->closeFile(self->file);
  delete self;
  return 0;
}

int32_t noRead(HIOFILE, void *, uint32_t, uint32_t *countRead) {
  if (countRead != nullptr) *countRead = 0;
  return IO_ERR_UNSUPPORTED;
}

int32_t cfbStreamClose(HIOFILE stream) {
  auto *self = static_cast<CfbStream *>(stream);
  self->module->closeStream(self->stream);
  delete self;
  return 0;
}

int32_t cfbStreamSize(const IOStreamBase *stream, uint64_t *size) {
  *size = static_cast<const CfbStream *>(stream)->size;
  return 0;
}

int32_t cfbStreamRead(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead) {
  auto *self = static_cast<CfbStream *>(stream);
  if (countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  *countRead = 0;
  const int32_t status = self->module->readStream(self->stream, self->position, buffer, count, countRead);
  // Advances by what was delivered, whatever the status, so the position stays in step with
  // `countRead`. The module gets an explicit position and needs no cursor of its own.
  self->position += *countRead;
  return status;
}

int32_t cfbStreamOpen(HIOFILE *handle, uint32_t, const void *spec, uint32_t) {
  const auto *s = static_cast<const IOCFBSTREAMSPEC *>(spec);
  // The close function serves as the type tag: only handles made by UTCFBOpen carry cfbFileClose,
  // which makes the downcast below valid. Replacing `close` on such a handle would make it be
  // refused here.
  if (handle == nullptr || s == nullptr || s->compoundFile == nullptr || s->compoundFile->close != cfbFileClose)
    return IO_ERR_BADARG;
  const auto *file = static_cast<const CfbFile *>(s->compoundFile);
  auto *stream = new (std::nothrow) CfbStream;
  if (stream == nullptr) return IO_ERR_NOMEM;
  const int32_t status = file->module->openStream(file->file, s->name, &stream->stream, &stream->size);
  if (status != 0) {
    // Nothing was opened in the module, so only the wrapper is freed; closeStream is not called
    // and `*handle` stays unwritten.
    delete stream;
    return status;
  }
  ioInitBase(stream, cfbStreamSize, s->name);
  stream->close = cfbStreamClose;
  stream->read = cfbStreamRead;
  stream->write = ioReadOnlyWrite;
  stream->module = file->module;
  *handle = stream;
  return 0;
}

IO_REGISTER_KIND(IO_ENTRY_OPEN_SUB, IO_SUB_CFB_STREAM, cfbStreamOpen);

int32_t cfbFileOpenSub(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags) {
  // The compound file's own kind is served directly; other kinds go on to the general IOOpenSub
  // with their arguments unchanged.
  if (kind == IO_SUB_CFB_STREAM) return cfbStreamOpen(handle, kind, spec, flags);
  return IOOpenSub(handle, kind, spec, flags);
}

int32_t readSource(void *source, void *buffer, uint32_t count, uint32_t *got) {
  auto *stream = static_cast<HIOFILE>(source);
  return stream->read(stream, buffer, count, got);
}

int32_t writeDest(void *dest, const void *buffer, uint32_t count) {
  auto *stream = static_cast<HIOFILE>(dest);
  uint32_t written = 0;
  const int32_t status = stream->write(stream, buffer, count, &written);
  // A short write that reports success still counts as failure, since the module expects all bytes
  // or an error: 100 of 512 bytes written with status 0 gives IO_ERR_SYSTEM.
  return status != 0 ? status : written != count ? IO_ERR_SYSTEM : 0;
}

}  // namespace

extern "C" int32_t UTCFBIsCompoundFile(HIOFILE source) {
  if (source == nullptr || source->seek(source, IO_SEEK_SET, 0) != 0) return 0;
  char head[kSignatureSize];
  uint32_t got = 0;
  // Sources shorter than eight bytes and failed reads count as no match. The module is not needed
  // for this test.
  const bool match = source->read(source, head, sizeof head, &got) == 0 && got == sizeof head &&
                     std::memcmp(head, UT_CFB_SIGNATURE, sizeof head) == 0;
  // Leaves the source at its start, not at the position it had before the call.
  source->seek(source, IO_SEEK_SET, 0);
  return match ? 1 : 0;
}

extern "C" int32_t UTCFBOpen(HIOFILE *handle, HIOFILE source) {
  if (handle == nullptr || source == nullptr) return IO_ERR_BADARG;
  const QvCfbModule *cfb = module();
  if (cfb == nullptr) return IO_ERR_NO_MODULE;
  // readSource reads from the current position, so the source must be rewound before openFile
  // runs. This comes after the module check, so a missing module leaves the source where it was.
  const int32_t sought = source->seek(source, IO_SEEK_SET, 0);
  if (sought != 0) return sought;
  auto *file = new (std::nothrow) CfbFile;
  if (file == nullptr) return IO_ERR_NOMEM;
  const int32_t status = cfb->openFile(readSource, source, &file->file);
  if (status != 0) {
    delete file;
    return status;
  }
  ioInitBase(file, cfbFileSize, "compound file");
  file->close = cfbFileClose;
  file->read = noRead;
  file->openSub = cfbFileOpenSub;
  file->module = cfb;
  *handle = file;
  return 0;
}

extern "C" int32_t UTCFBWrite(HIOFILE dest, uint32_t count, const char *const *names, const void *const *data,
                              const uint64_t *sizes) {
  // The three arrays may be null only when `count` is 0.
  if (dest == nullptr || (count != 0 && (names == nullptr || data == nullptr || sizes == nullptr)))
    return IO_ERR_BADARG;
  const QvCfbModule *cfb = module();
  if (cfb == nullptr) return IO_ERR_NO_MODULE;
  return cfb->write(count, names, data, sizes, writeDest, dest);
}
