// The decrypting view: AES without chaining, decrypted on demand. Each read
// fetches the whole blocks that cover it from the source and decrypts them, so
// the view keeps no plain bytes of its own.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "io/io_kind.h"
#include "ut_crypto.h"

// Serves random-access reads of plain bytes from a source of AES blocks that are each decrypted
// independently. viewOpen checks the spec, copies the key into the view and tries the cipher once;
// viewRead then turns a byte range into whole blocks, decrypts them in chunks and copies out the
// part asked for. The view borrows its source: the source must outlive it and is not closed with
// it. Each chunk seeks first, so others may move the source's position between reads.
static_assert(sizeof(IODECRYPTSPEC) == 40, "decrypting view spec is 40 bytes");
static_assert(offsetof(IODECRYPTSPEC, cipherId) == 12, "cipher id at 12");
static_assert(offsetof(IODECRYPTSPEC, plainSize) == 16, "plain size at 16");
static_assert(offsetof(IODECRYPTSPEC, key) == 32, "key record pointer at 32");

namespace {

constexpr uint32_t kBlock = 16;
constexpr uint32_t kChunk = 4096;  // ciphertext bytes fetched per source read

struct DecryptView : IOStreamBase {
  HIOFILE source;
  uint32_t cipherId;
  uint64_t plainSize;
  uint8_t key[32];
  // Because of this inner pointer a view must not be copied: the copy's record would still refer
  // to the first view's key.
  O12CipherKey record;  // points at `key`
};

int32_t viewClose(HIOFILE stream) {
  auto *self = static_cast<DecryptView *>(stream);
  std::memset(self->key, 0, sizeof self->key);
  delete self;
  return 0;
}

int32_t viewSize(const IOStreamBase *stream, uint64_t *size) {
  *size = static_cast<const DecryptView *>(stream)->plainSize;
  return 0;
}

int32_t viewRead(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead) {
  auto *self = static_cast<DecryptView *>(stream);
  if (countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  *countRead = 0;
  if (self->position >= self->plainSize || count == 0) return 0;
  const uint64_t end = std::min<uint64_t>(self->plainSize, self->position + count);
  auto *out = static_cast<uint8_t *>(buffer);
  uint8_t cipher[kChunk], plain[kChunk];
  uint64_t at = self->position;
  while (at < end) {
    const uint64_t blockStart = at / kBlock * kBlock;
    // The end is rounded up to a block and capped at one chunk. With position 10, count 20 and
    // plain size 25, `end` is 25, the blocks run from 0 to 32, and 15 bytes are copied from offset
    // 10 of the decrypted data.
    const uint64_t blockEnd = std::min<uint64_t>(blockStart + kChunk, (end + kBlock - 1) / kBlock * kBlock);
    const uint32_t n = static_cast<uint32_t>(blockEnd - blockStart);
    uint32_t got = 0;
    int32_t status = self->source->seek(self->source, IO_SEEK_SET, static_cast<int64_t>(blockStart));
    if (status == 0) status = self->source->read(self->source, cipher, n, &got);
    // Leaving early keeps the position and a count of 0, even if earlier chunks have already
    // filled part of the buffer.
    if (status != 0) return status;
    if (got != n) return IO_ERR_FORMAT;  // the source ended inside the plain size
    if (UTAESDecrypt(self->cipherId, &self->record, cipher, n, plain, n) != 0) return IO_ERR_FORMAT;
    const uint64_t take = std::min<uint64_t>(end, blockEnd) - at;
    std::memcpy(out, plain + (at - blockStart), take);
    out += take;
    at += take;
  }
  *countRead = static_cast<uint32_t>(at - self->position);
  self->position = at;
  return 0;
}

int32_t sourceSize(HIOFILE source, uint64_t *size) {
  // Asks for the size directly first; streams that don't answer are measured by seeking to their
  // end, which moves their position.
  if (source->getInfo(source, IO_INFO_SIZE, size) == 0) return 0;
  uint32_t end = 0;
  int32_t status = source->seek(source, IO_SEEK_END, 0);
  if (status == 0) status = source->tell(source, &end);
  *size = end;
  return status;
}

int32_t viewOpen(HIOFILE *handle, uint32_t, const void *spec, uint32_t) {
  const auto *s = static_cast<const IODECRYPTSPEC *>(spec);
  if (handle == nullptr || s == nullptr || s->source == nullptr || s->key == nullptr) return IO_ERR_BADARG;
  const O12CipherKey &key = *s->key;
  // The limit of 32 is the size of the view's key array, which the copy below relies on.
  if (key.recordSize != UT_CIPHER_KEY_SIZE || key.chaining != UT_CHAIN_NONE || key.key == nullptr || key.keyLength > 32)
    return IO_ERR_BADARG;
  // Refuse what cannot be read to its end rather than fail half way.
  uint64_t available = 0;
  const int32_t status = sourceSize(s->source, &available);
  if (status != 0) return status;
  // The last block must be present in full: a plain size of 25 needs 32 source bytes. The sum is
  // done in 64 bits so that rounding up does not wrap at 32.
  if (available < (uint64_t{s->plainSize} + kBlock - 1) / kBlock * kBlock) return IO_ERR_FORMAT;
  auto *view = new (std::nothrow) DecryptView;
  if (view == nullptr) return IO_ERR_NOMEM;
  std::memcpy(view->key, key.key, key.keyLength);
  view->record = O12CipherKey{UT_CIPHER_KEY_SIZE, UT_CHAIN_NONE, view->key, key.keyLength, 0, nullptr, 0, 0};
  uint8_t probe[kBlock] = {};
  // Decrypts one dummy block for its status alone, so an unusable cipher or key fails at open and
  // not at the first read.
  if (UTAESDecrypt(s->cipherId, &view->record, probe, kBlock, probe, kBlock) != 0) {
    delete view;
    return IO_ERR_BADARG;  // cipher id and key length disagree
  }
  ioInitBase(view, viewSize, "decrypted");
  view->close = viewClose;
  view->read = viewRead;
  view->write = ioReadOnlyWrite;
  view->source = s->source;
  view->cipherId = s->cipherId;
  view->plainSize = s->plainSize;
  *handle = view;
  return 0;
}

IO_REGISTER_KIND(IO_ENTRY_OPEN_SUB, IO_SUB_DECRYPT, viewOpen);

}  // namespace
