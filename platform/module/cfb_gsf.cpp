// The compound-file module: compound files on libgsf, behind the table of
// platform/io/cfb_module.h. The compound file's bytes are copied into memory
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

#include "io/cfb_module.h"
#include "ut_cfb.h"

namespace {

constexpr size_t kSignatureSize = 8;

// Reads the whole source into a g_malloc()ed buffer, which the memory input
// of libgsf then owns.
int32_t readAll(QvCfbReadFn read, void *source, guint8 **data, size_t *size) {
  *data = nullptr;
  *size = 0;
  int32_t status = 0;
  size_t capacity = 0;
  for (;;) {
    if (*size == capacity) {
      capacity = capacity == 0 ? 65536 : capacity * 2;
      // g_try_realloc returns null where g_realloc would abort. The old block then stays valid and
      // *data still points to it, so the cleanup below can free it.
      auto *grown = static_cast<guint8 *>(g_try_realloc(*data, capacity));
      if (grown == nullptr) {
        status = IO_ERR_NOMEM;
        break;
      }
      *data = grown;
    }
    // The buffer has just grown if it was full, so room is never 0 and a read of 0 bytes can only
    // mean the end of the data. The callback counts in 32 bits, hence the cap. A source of exactly
    // 65536 bytes grows the buffer to 131072 before that last read.
    const size_t room = std::min<size_t>(capacity - *size, UINT32_MAX);
    uint32_t got = 0;
    status = read(source, *data + *size, static_cast<uint32_t>(room), &got);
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

int32_t openFile(QvCfbReadFn read, void *source, void **file) {
  guint8 *bytes = nullptr;
  size_t size = 0;
  const int32_t status = readAll(read, source, &bytes, &size);
  if (status != 0) return status;
  // The size is tested first because memcmp would otherwise read past what was loaded. An empty
  // source arrives here too, with a buffer still to be freed.
  if (size < kSignatureSize || std::memcmp(bytes, UT_CFB_SIGNATURE, kSignatureSize) != 0) {
    g_free(bytes);
    return IO_ERR_FORMAT;
  }
  // TRUE hands the buffer over: once this succeeds, bytes must not be freed here any more.
  GsfInput *memory = gsf_input_memory_new(bytes, static_cast<gsf_off_t>(size), TRUE);
  if (memory == nullptr) {
    g_free(bytes);
    return IO_ERR_NOMEM;
  }
  GError *error = nullptr;
  GsfInfile *infile = gsf_infile_msole_new(memory, &error);
  // The compound file holds on to its input by itself, so our reference goes in both cases. If
  // opening failed, this also frees the bytes.
  g_object_unref(memory);
  if (infile == nullptr) {
    if (error != nullptr) g_error_free(error);
    return IO_ERR_FORMAT;
  }
  *file = infile;
  return 0;
}

void closeFile(void *file) {
  g_object_unref(static_cast<GsfInfile *>(file));
}

// The child holds a reference on its storage, so the file may be closed first.
int32_t openStream(void *file, const char *name, void **stream, uint64_t *size) {
  GsfInput *input = name[0] == '\0' ? nullptr : gsf_infile_child_by_name(static_cast<GsfInfile *>(file), name);
  if (input == nullptr) return IO_ERR_NOTFOUND;
  // libgsf gives streams the infile type as well, so the type alone decides nothing; their child
  // count is negative. An empty storage counts 0 and is still refused.
  if (GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0) {
    g_object_unref(input);  // a storage, not a stream
    return IO_ERR_NOTFOUND;
  }
  *stream = input;
  *size = static_cast<uint64_t>(gsf_input_size(input));
  return 0;
}

// Reads at an absolute position and shortens the request at the end of the stream: with 100 bytes,
// position 90 and count 50, *got becomes 10. At or past the end it succeeds with 0 bytes.
int32_t readStream(void *stream, uint64_t position, void *buffer, uint32_t count, uint32_t *got) {
  auto *input = static_cast<GsfInput *>(stream);
  *got = 0;
  const uint64_t size = static_cast<uint64_t>(gsf_input_size(input));
  if (position >= size || count == 0) return 0;
  const uint64_t n = std::min<uint64_t>(count, size - position);
  // gsf_input_seek returns TRUE on failure, so the two calls are tested in opposite senses.
  if (gsf_input_seek(input, static_cast<gsf_off_t>(position), G_SEEK_SET) ||
      gsf_input_read(input, n, static_cast<guint8 *>(buffer)) == nullptr)
    return IO_ERR_FORMAT;
  *got = static_cast<uint32_t>(n);
  return 0;
}

void closeStream(void *stream) {
  g_object_unref(static_cast<GsfInput *>(stream));
}

// Builds the whole file in memory and passes it to the sink only when every step succeeded, so a
// failed build writes nothing. The sink takes bytes strictly in order, while libgsf goes back to
// fill in the header.
int32_t write(uint32_t count, const char *const *names, const void *const *data, const uint64_t *sizes,
              QvCfbWriteFn sink, void *dest) {
  GsfOutput *memory = gsf_output_memory_new();
  GsfOutfile *outfile = gsf_outfile_msole_new(memory);
  bool ok = outfile != nullptr;
  for (uint32_t i = 0; ok && i < count; ++i) {
    GsfOutput *child = gsf_outfile_new_child(outfile, names[i], FALSE);
    ok = child != nullptr && gsf_output_write(child, sizes[i], static_cast<const guint8 *>(data[i]));
    if (child != nullptr) {
      // The close stands left of && so that it runs even after a failed write.
      ok = gsf_output_close(child) && ok;
      g_object_unref(child);
    }
  }
  if (outfile != nullptr) {
    // Closing the outfile writes the directory and allocation tables; the memory output is not a
    // complete compound file before this.
    ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
    g_object_unref(outfile);
  }
  int32_t status = ok ? 0 : IO_ERR_NOMEM;
  if (ok) {
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    uint64_t left = static_cast<uint64_t>(gsf_output_size(memory));
    while (status == 0 && left > 0) {
      // The sink's count is 32 bits wide, so the data goes out in pieces of at most 1 GiB: 2.5 GiB
      // takes three calls. A nonzero status from the sink ends the loop and is returned unchanged.
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 30));
      status = sink(dest, bytes, n);
      bytes += n;
      left -= n;
    }
  }
  if (!gsf_output_is_closed(memory)) gsf_output_close(memory);
  // The bytes given to the sink belong to this object, so it is released only after the loop.
  g_object_unref(memory);
  return status;
}

const QvCfbModule kModule = {sizeof(QvCfbModule), openFile, closeFile, openStream, readStream, closeStream, write};

}  // namespace

// C linkage and default visibility let dlsym find the entry by its plain name.
extern "C" __attribute__((visibility("default"))) const void *qvCfbModule(void) {
  return &kModule;
}
