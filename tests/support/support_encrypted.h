// Encrypted packages in tests: streams over bytes, compound files built and
// taken apart, and a scripted password prompt.
#ifndef QV_SUPPORT_ENCRYPTED_H
#define QV_SUPPORT_ENCRYPTED_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime.h"

// A memory stream holding a copy of `bytes`; null on failure.
HIOFILE memoryStream(const std::string &bytes);
// Everything from the stream's current position to its end.
std::string readRest(HIOFILE stream);

using CfbStreams = std::vector<std::pair<std::string, std::string>>;
// A compound file with these streams in its root storage.
std::string buildCompoundFile(const CfbStreams &streams);
// One named stream of a compound file's bytes ("" when it has none).
std::string compoundStream(const std::string &file, const char *name);

// A fixture of tests/data/encrypted, whole.
std::string encryptedFixture(const std::string &name);

// Answers the password prompt from a list, then with `last` (cancel by
// default); installed for the lifetime of the object.
class ScriptedPrompt {
 public:
  explicit ScriptedPrompt(std::vector<std::u16string> answers = {}, uint16_t last = UT_ACCESS_CANCELLED);
  ~ScriptedPrompt();
  ScriptedPrompt(const ScriptedPrompt &) = delete;
  ScriptedPrompt &operator=(const ScriptedPrompt &) = delete;
  int calls() const { return calls_; }

 private:
  static uint16_t answer(void *self, uint32_t mode, void *accessInfo, uint16_t *buffer, uint32_t size,
                         void *accessData);
  std::vector<std::u16string> answers_;
  uint16_t last_;
  int calls_ = 0;
};

// The result of opening an encrypted package: status, the three handles and
// the plain bytes read from the decrypted stream.
struct Decryption {
  int16_t status = -1;
  HIOFILE package = nullptr;
  HIOFILE range = nullptr;
  HIOFILE decrypted = nullptr;
  std::string plain;
  ~Decryption();
};

// Opens the compound file's bytes and decrypts them with `password` (null:
// none given), reading the decrypted stream whole.
void decrypt(const std::string &file, const char16_t *password, uint32_t length, Decryption &out);
inline void decrypt(const std::string &file, const std::u16string &password, Decryption &out) {
  decrypt(file, password.c_str(), static_cast<uint32_t>(password.size()), out);
}

#endif
