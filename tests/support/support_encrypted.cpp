/*
 * Moves bytes between strings and library streams so that tests can build, take apart and decrypt
 * compound files in memory. memoryStream turns bytes into a stream and readRest drains one from
 * its current position, so a stream just written has to be rewound first. ScriptedPrompt registers
 * itself as the file access provider for its own lifetime, so a test constructs it before the call
 * that may ask for a password.
 */
#include "support_encrypted.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host_files.h"
#include "o12.h"
#include "support_paths.h"

HIOFILE memoryStream(const std::string &bytes) {
  const IOMEMORYSPEC spec = {bytes.data(), bytes.size(), "bytes"};
  HIOFILE stream = nullptr;
  return IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) == 0 ? stream : nullptr;
}

std::string readRest(HIOFILE stream) {
  std::string out;
  char chunk[4096];
  for (;;) {
    uint32_t got = 0;
    // A read error and the end both stop the loop, so a failing stream gives the bytes read up to
    // then and no sign of the failure.
    if (stream->read(stream, chunk, sizeof chunk, &got) != 0 || got == 0) return out;
    out.append(chunk, got);
  }
}

std::string buildCompoundFile(const CfbStreams &streams) {
  std::vector<const char *> names;
  std::vector<const void *> data;
  std::vector<uint64_t> sizes;
  for (const auto &s : streams) {
    names.push_back(s.first.c_str());
    data.push_back(s.second.data());
    sizes.push_back(s.second.size());
  }
  HIOFILE out = memoryStream("");
  EXPECT_EQ(UTCFBWrite(out, static_cast<uint32_t>(streams.size()), names.data(), data.data(), sizes.data()), 0);
  out->seek(out, IO_SEEK_SET, 0);
  std::string bytes = readRest(out);
  out->close(out);
  return bytes;
}

std::string compoundStream(const std::string &file, const char *name) {
  HIOFILE source = memoryStream(file), cfb = nullptr, stream = nullptr;
  std::string bytes;
  if (UTCFBOpen(&cfb, source) == 0) {
    // The stream is named by one block: the raw handle, then the name with its terminating zero.
    // With 8-byte handles and the name "Data" that is 8 + 4 + 1 = 13 bytes.
    std::vector<char> spec(sizeof(HIOFILE) + std::strlen(name) + 1);
    std::memcpy(spec.data(), &cfb, sizeof cfb);
    std::memcpy(spec.data() + sizeof cfb, name, std::strlen(name) + 1);
    if (cfb->openSub(&stream, IO_SUB_CFB_STREAM, spec.data(), 1) == 0) {
      bytes = readRest(stream);
      stream->close(stream);
    }
    cfb->close(cfb);
  }
  source->close(source);
  return bytes;
}

std::string encryptedFixture(const std::string &name) {
  std::string bytes;
  EXPECT_TRUE(hostReadFile(testDataPath("encrypted/" + name), bytes)) << name;
  return bytes;
}

ScriptedPrompt::ScriptedPrompt(std::vector<std::u16string> answers, uint16_t last)
    : answers_(std::move(answers)), last_(last) {
  UTSetFileAccessProvider(answer, this);
}

// Installs no provider at all, not the one before it, so the lifetimes of two prompts must not
// overlap.
ScriptedPrompt::~ScriptedPrompt() {
  UTSetFileAccessProvider(nullptr, nullptr);
}

uint16_t ScriptedPrompt::answer(void *self, uint32_t, void *, uint16_t *buffer, uint32_t size, void *) {
  auto *p = static_cast<ScriptedPrompt *>(self);
  // Counts each request, also those past the end of the list, which get last_ and leave the buffer
  // untouched.
  const size_t index = static_cast<size_t>(p->calls_++);
  if (index >= p->answers_.size()) return p->last_;
  const std::u16string &a = p->answers_[index];
  // size counts bytes: a buffer of 8 takes at most 4 units, a longer answer is cut, and no
  // terminator is added.
  const size_t units = std::min<size_t>(a.size(), size / 2);
  std::memcpy(buffer, a.data(), units * 2);
  return UT_ACCESS_ENTERED;
}

Decryption::~Decryption() {
  O12DeInitDecryption(&package, &range, &decrypted);
}

void decrypt(const std::string &file, const char16_t *password, uint32_t length, Decryption &out) {
  HIOFILE source = memoryStream(file), cfb = nullptr;
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(UTCFBOpen(&cfb, source), 0);
  source->close(source);
  out.status = O12InitDecryption(cfb, reinterpret_cast<const uint16_t *>(password), length, nullptr, nullptr,
                                 &out.package, &out.range, &out.decrypted);
  // Both conditions are needed before reading; plain stays empty when either fails.
  if (out.status == 0 && out.decrypted != nullptr) {
    out.decrypted->seek(out.decrypted, IO_SEEK_SET, 0);
    out.plain = readRest(out.decrypted);
  }
  cfb->close(cfb);
}
