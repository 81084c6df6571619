// Compound files on libgsf. The compound file's bytes are copied into memory
// when it is opened (an encrypted package is read once, either way), which
// keeps libgsf away from our streams and from any type registration of ours.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "io/io_kind.h"
#include "ut_cfb.h"

namespace {

constexpr size_t kSignatureSize = 8;

// The compound file's handle: no content of its own (size 0, reads refused),
// only named streams.
struct CfbFile : IOStreamBase {
  GsfInfile *infile;
};

int32_t cfbFileSize(const IOStreamBase *, uint64_t *size) {
  *size = 0;
  return 0;
}

// One named stream; holds a reference on its storage, so the compound file's
// handle may be closed first.
struct CfbStream : IOStreamBase {
  GsfInput *input;
};

int32_t cfbFileClose(HIOFILE stream) {
  auto *self = static_cast<CfbFile *>(stream);
  g_object_unref(self->infile);
  delete self;
  return 0;
}

int32_t noRead(HIOFILE, void *, uint32_t, uint32_t *countRead) {
  if (countRead != nullptr) *countRead = 0;
  return IO_ERR_UNSUPPORTED;
}

int32_t cfbStreamClose(HIOFILE stream) {
  auto *self = static_cast<CfbStream *>(stream);
  g_object_unref(self->input);
  delete self;
  return 0;
}

int32_t cfbStreamSize(const IOStreamBase *stream, uint64_t *size) {
  *size = static_cast<uint64_t>(gsf_input_size(static_cast<const CfbStream *>(stream)->input));
  return 0;
}

int32_t cfbStreamRead(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead) {
  auto *self = static_cast<CfbStream *>(stream);
  if (countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  *countRead = 0;
  const uint64_t size = static_cast<uint64_t>(gsf_input_size(self->input));
  if (self->position >= size || count == 0) return 0;
  const uint64_t n = std::min<uint64_t>(count, size - self->position);
  if (gsf_input_seek(self->input, static_cast<gsf_off_t>(self->position), G_SEEK_SET) ||
      gsf_input_read(self->input, n, static_cast<guint8 *>(buffer)) == nullptr)
    return IO_ERR_FORMAT;
  self->position += n;
  *countRead = static_cast<uint32_t>(n);
  return 0;
}

int32_t cfbStreamOpen(HIOFILE *handle, uint32_t, const void *spec, uint32_t) {
  const auto *s = static_cast<const IOCFBSTREAMSPEC *>(spec);
  if (handle == nullptr || s == nullptr || s->compoundFile == nullptr || s->compoundFile->close != cfbFileClose)
    return IO_ERR_BADARG;
  auto *file = static_cast<CfbFile *>(s->compoundFile);
  GsfInput *input = s->name[0] == '\0' ? nullptr : gsf_infile_child_by_name(file->infile, s->name);
  if (input == nullptr) return IO_ERR_NOTFOUND;
  if (GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0) {
    g_object_unref(input);  // a storage, not a stream
    return IO_ERR_NOTFOUND;
  }
  auto *stream = new (std::nothrow) CfbStream;
  if (stream == nullptr) {
    g_object_unref(input);
    return IO_ERR_NOMEM;
  }
  ioInitBase(stream, cfbStreamSize, s->name);
  stream->close = cfbStreamClose;
  stream->read = cfbStreamRead;
  stream->write = ioReadOnlyWrite;
  stream->input = input;
  *handle = stream;
  return 0;
}

IO_REGISTER_KIND(IO_ENTRY_OPEN_SUB, IO_SUB_CFB_STREAM, cfbStreamOpen);

int32_t cfbFileOpenSub(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags) {
  if (kind == IO_SUB_CFB_STREAM) return cfbStreamOpen(handle, kind, spec, flags);
  return IOOpenSub(handle, kind, spec, flags);
}

// Reads a whole stream from its start into a g_malloc()ed buffer, which the
// memory input of libgsf then owns.
int32_t readAll(HIOFILE source, guint8 **data, size_t *size) {
  *data = nullptr;
  *size = 0;
  int32_t status = source->seek(source, IO_SEEK_SET, 0);
  if (status != 0) return status;
  size_t capacity = 0;
  for (;;) {
    if (*size == capacity) {
      capacity = capacity == 0 ? 65536 : capacity * 2;
      auto *grown = static_cast<guint8 *>(g_try_realloc(*data, capacity));
      if (grown == nullptr) {
        status = IO_ERR_NOMEM;
        break;
      }
      *data = grown;
    }
    const size_t room = std::min<size_t>(capacity - *size, UINT32_MAX);
    uint32_t got = 0;
    status = source->read(source, *data + *size, static_cast<uint32_t>(room), &got);
    if (status != 0 || got == 0) break;
    *size += got;
  }
  if (status != 0) {
    g_free(*data);
    *data = nullptr;
    *size = 0;
  }
  return status;
}

}  // namespace

extern "C" int32_t UTCFBIsCompoundFile(HIOFILE source) {
  if (source == nullptr || source->seek(source, IO_SEEK_SET, 0) != 0) return 0;
  char head[kSignatureSize];
  uint32_t got = 0;
  const bool match = source->read(source, head, sizeof head, &got) == 0 && got == sizeof head &&
                     std::memcmp(head, UT_CFB_SIGNATURE, sizeof head) == 0;
  source->seek(source, IO_SEEK_SET, 0);
  return match ? 1 : 0;
}

extern "C" int32_t UTCFBOpen(HIOFILE *handle, HIOFILE source) {
  if (handle == nullptr || source == nullptr) return IO_ERR_BADARG;
  guint8 *bytes = nullptr;
  size_t size = 0;
  const int32_t status = readAll(source, &bytes, &size);
  if (status != 0) return status;
  if (size < kSignatureSize || std::memcmp(bytes, UT_CFB_SIGNATURE, kSignatureSize) != 0) {
    g_free(bytes);
    return IO_ERR_FORMAT;
  }
  GsfInput *memory = gsf_input_memory_new(bytes, static_cast<gsf_off_t>(size), TRUE);
  if (memory == nullptr) {
    g_free(bytes);
    return IO_ERR_NOMEM;
  }
  GError *error = nullptr;
  GsfInfile *infile = gsf_infile_msole_new(memory, &error);
  g_object_unref(memory);
  if (infile == nullptr) {
    if (error != nullptr) g_error_free(error);
    return IO_ERR_FORMAT;
  }
  auto *file = new (std::nothrow) CfbFile;
  if (file == nullptr) {
    g_object_unref(infile);
    return IO_ERR_NOMEM;
  }
  ioInitBase(file, cfbFileSize, "compound file");
  file->close = cfbFileClose;
  file->read = noRead;
  file->openSub = cfbFileOpenSub;
  file->infile = infile;
  *handle = file;
  return 0;
}

extern "C" int32_t UTCFBWrite(HIOFILE dest, uint32_t count, const char *const *names, const void *const *data,
                              const uint64_t *sizes) {
  if (dest == nullptr || (count != 0 && (names == nullptr || data == nullptr || sizes == nullptr)))
    return IO_ERR_BADARG;
  GsfOutput *memory = gsf_output_memory_new();
  GsfOutfile *outfile = gsf_outfile_msole_new(memory);
  bool ok = outfile != nullptr;
  for (uint32_t i = 0; ok && i < count; ++i) {
    GsfOutput *child = gsf_outfile_new_child(outfile, names[i], FALSE);
    ok = child != nullptr && gsf_output_write(child, sizes[i], static_cast<const guint8 *>(data[i]));
    if (child != nullptr) {
      ok = gsf_output_close(child) && ok;
      g_object_unref(child);
    }
  }
  if (outfile != nullptr) {
    ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
    g_object_unref(outfile);
  }
  int32_t status = ok ? 0 : IO_ERR_NOMEM;
  if (ok) {
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    uint64_t left = static_cast<uint64_t>(gsf_output_size(memory));
    while (status == 0 && left > 0) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 30));
      uint32_t written = 0;
      status = dest->write(dest, bytes, n, &written);
      if (status == 0 && written != n) status = IO_ERR_SYSTEM;
      bytes += n;
      left -= n;
    }
  }
  if (!gsf_output_is_closed(memory)) gsf_output_close(memory);
  g_object_unref(memory);
  return status;
}
