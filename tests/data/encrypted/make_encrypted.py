#!/usr/bin/python3
"""Writes the encrypted fixtures of tests/data/encrypted from plain.pptx.

An encryptor of its own, written from the published layout of encrypted
packages (EncryptionInfo and EncryptedPackage streams in a compound file), so
that the library's decryption is checked against code that shares nothing with
it. AES comes from python3-cryptography, the compound file from libgsf through
GObject introspection (python3-gi, gir1.2-gsf-1). Where python3-msoffcrypto-tool
can decrypt a fixture (agile and standard encryption), the script decrypts it
again with that tool and checks that plain.pptx comes back.

Run by hand after changing it: tests/data/encrypted/make_encrypted.py
Random salts and keys come from a fixed seed, so the output is reproducible.
"""
import base64
import hashlib
import hmac
import io
import os
import random
import struct
import sys
import zipfile

import gi

gi.require_version('Gsf', '1')
from gi.repository import Gsf  # noqa: E402
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, '..', '..', '..', 'samples', 'hello.pptx')
rng = random.Random(20261227)

HASHES = {'SHA1': hashlib.sha1, 'SHA256': hashlib.sha256, 'SHA384': hashlib.sha384,
          'SHA512': hashlib.sha512, 'MD5': hashlib.md5}

BLOCK_VERIFIER_INPUT = bytes.fromhex('fea7d2763b4b9e79')
BLOCK_VERIFIER_VALUE = bytes.fromhex('d7aa0f6d3061344e')
BLOCK_KEY_VALUE = bytes.fromhex('146e0be7abacd0d6')
BLOCK_HMAC_KEY = bytes.fromhex('5fb2ad010cb9e1f6')
BLOCK_HMAC_VALUE = bytes.fromhex('a0677f02b22c8433')


def random_bytes(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def plain_package():
    """hello.pptx with a stored filler part, so that the package spans three
    4096-byte segments and its size is no multiple of 16."""
    with open(SAMPLE, 'rb') as f:
        src = zipfile.ZipFile(io.BytesIO(f.read()))
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w') as dst:
        for info in src.infolist():
            dst.writestr(info, src.read(info.filename))
        filler = ''.join(f'<v n="{i}">{rng.getrandbits(64):016x}</v>' for i in range(260))
        info = zipfile.ZipInfo('customXml/item1.xml', (2026, 12, 27, 0, 0, 0))
        info.compress_type = zipfile.ZIP_STORED
        dst.writestr(info, '<?xml version="1.0"?><filler>' + filler + '</filler>')
    data = out.getvalue()
    if len(data) % 16 == 0:
        raise SystemExit('plain package size is a multiple of 16; change the filler')
    return data


def aes(key, mode, data, encrypt=True):
    c = Cipher(algorithms.AES(key), mode)
    op = c.encryptor() if encrypt else c.decryptor()
    return op.update(data) + op.finalize()


def pad(data, block):
    return data + b'\0' * (-len(data) % block)


def fit(data, length, fill=b'\x36'):
    return data[:length] if len(data) >= length else data + fill * (length - len(data))


def write_cfb(path, streams):
    out = Gsf.OutputStdio.new(path)
    ole = Gsf.OutfileMSOle.new(out)
    for name, data in streams:
        child = ole.new_child(name, False)
        child.write(data)
        child.close()
    ole.close()


# ---- agile -------------------------------------------------------------------

def agile(plain, password, hash_name, key_bits, chaining, spin, cert_first=False, data_salt_size=16):
    H = HASHES[hash_name]
    hash_size = H().digest_size
    key_bytes = key_bits // 8
    mode = modes.CBC if chaining == 'ChainingModeCBC' else modes.CFB8
    data_salt, pw_salt = random_bytes(data_salt_size), random_bytes(16)
    secret = random_bytes(key_bytes)

    # Package, segment by segment, each with a vector from the salt and index.
    enc = bytearray(struct.pack('<Q', len(plain)))
    for i in range(0, len(plain), 4096):
        iv = fit(H(data_salt + struct.pack('<I', i // 4096)).digest(), 16)
        enc += aes(secret, mode(iv), pad(plain[i:i + 4096], 16))
    enc = bytes(enc)

    # Data integrity, so that the descriptor is complete (the reader skips it).
    hmac_key = random_bytes(hash_size)
    hmac_value = hmac.new(hmac_key, enc, H).digest()
    enc_hmac_key = aes(secret, mode(fit(H(data_salt + BLOCK_HMAC_KEY).digest(), 16)), pad(hmac_key, 16))
    enc_hmac_value = aes(secret, mode(fit(H(data_salt + BLOCK_HMAC_VALUE).digest(), 16)), pad(hmac_value, 16))

    # Password key encryptor.
    d = H(pw_salt + password.encode('utf-16-le')).digest()
    for i in range(spin):
        d = H(struct.pack('<I', i) + d).digest()

    def derived(block):
        return fit(H(d + block).digest(), key_bytes)

    verifier = random_bytes(16)
    ev_input = aes(derived(BLOCK_VERIFIER_INPUT), mode(pw_salt), pad(verifier, 16))
    ev_value = aes(derived(BLOCK_VERIFIER_VALUE), mode(pw_salt), pad(H(verifier).digest(), 16))
    ek_value = aes(derived(BLOCK_KEY_VALUE), mode(pw_salt), pad(secret, 16))

    b64 = lambda b: base64.b64encode(b).decode()  # noqa: E731
    cert = ('<keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/certificate">'
            '<c:encryptedKey encryptedKeyValue="AAAA" X509Certificate="AAAA" certVerifier="AAAA"/>'
            '</keyEncryptor>')
    pw = ('<keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
          f'<p:encryptedKey spinCount="{spin}" saltSize="16" blockSize="16" keyBits="{key_bits}" '
          f'hashSize="{hash_size}" cipherAlgorithm="AES" cipherChaining="{chaining}" '
          f'hashAlgorithm="{hash_name}" saltValue="{b64(pw_salt)}" '
          f'encryptedVerifierHashInput="{b64(ev_input)}" encryptedVerifierHashValue="{b64(ev_value)}" '
          f'encryptedKeyValue="{b64(ek_value)}"/></keyEncryptor>')
    xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
           '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
           'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password" '
           'xmlns:c="http://schemas.microsoft.com/office/2006/keyEncryptor/certificate">'
           f'<keyData saltSize="{data_salt_size}" blockSize="16" keyBits="{key_bits}" hashSize="{hash_size}" '
           f'cipherAlgorithm="AES" cipherChaining="{chaining}" hashAlgorithm="{hash_name}" '
           f'saltValue="{b64(data_salt)}"/>'
           f'<dataIntegrity encryptedHmacKey="{b64(enc_hmac_key)}" encryptedHmacValue="{b64(enc_hmac_value)}"/>'
           '<keyEncryptors>' + (cert + pw if cert_first else pw) + '</keyEncryptors></encryption>')
    info = struct.pack('<HHI', 4, 4, 0x40) + xml.encode()
    return info, enc


# ---- standard ----------------------------------------------------------------

def standard_key(password, salt, key_bits):
    h = hashlib.sha1(salt + password.encode('utf-16-le')).digest()
    for i in range(50000):
        h = hashlib.sha1(struct.pack('<I', i) + h).digest()
    h = hashlib.sha1(h + struct.pack('<I', 0)).digest()
    x1 = hashlib.sha1(bytes(b ^ 0x36 for b in fit(h, 64, b'\0'))).digest()
    x2 = hashlib.sha1(bytes(b ^ 0x5C for b in fit(h, 64, b'\0'))).digest()
    return (x1 + x2)[:key_bits // 8]


def standard(plain, password, version, key_bits):
    alg = {128: 0x660E, 192: 0x660F, 256: 0x6610}[key_bits]
    salt = random_bytes(16)
    key = standard_key(password, salt, key_bits)
    ecb = lambda data: aes(key, modes.ECB(), data)  # noqa: E731
    verifier = random_bytes(16)
    csp = 'Microsoft Enhanced RSA and AES Cryptographic Provider\0'.encode('utf-16-le')
    header = struct.pack('<IIIIIIII', 0x24, 0, alg, 0x8004, key_bits, 0x18, 0, 0) + csp
    info = (struct.pack('<HHII', version[0], version[1], 0x24, len(header)) + header +
            struct.pack('<I', 16) + salt + ecb(verifier) + struct.pack('<I', 20) +
            ecb(pad(hashlib.sha1(verifier).digest(), 16)))
    enc = struct.pack('<Q', len(plain)) + ecb(pad(plain, 16))
    return info, enc


# ---- RC4 ---------------------------------------------------------------------

def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 255
        j = (j + s[i]) & 255
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 255])
    return bytes(out)


def rc4_encrypted(plain, password):
    salt = random_bytes(16)
    h0 = hashlib.md5(password.encode('utf-16-le')).digest()
    h1 = hashlib.md5((h0[:5] + salt) * 16).digest()
    block_key = lambda b: hashlib.md5(h1[:5] + struct.pack('<I', b)).digest()  # noqa: E731
    verifier = random_bytes(16)
    check = rc4(block_key(0), verifier + hashlib.md5(verifier).digest())
    info = struct.pack('<HH', 1, 1) + salt + check
    enc = bytearray(struct.pack('<Q', len(plain)))
    for b, i in enumerate(range(0, len(plain), 512)):
        enc += rc4(block_key(b), plain[i:i + 512])
    return info, bytes(enc)


def check_with_msoffcrypto(path, password, plain):
    try:
        import msoffcrypto
    except ImportError:
        print('  (python3-msoffcrypto-tool missing: not cross-checked)')
        return
    with open(path, 'rb') as f:
        office = msoffcrypto.OfficeFile(f)
        office.load_key(password=password)
        out = io.BytesIO()
        office.decrypt(out)
    if out.getvalue() != plain:
        raise SystemExit(f'{path}: msoffcrypto-tool decrypts something else')
    print('  cross-checked with msoffcrypto-tool')


LONG_PASSWORD = ('long password ' * 20)[:256]


def main():
    plain = plain_package()
    with open(os.path.join(HERE, 'plain.pptx'), 'wb') as f:
        f.write(plain)
    fixtures = [
        ('agile_sha512.pptx', 'Pässwörd 1', True,
         lambda pw: agile(plain, pw, 'SHA512', 256, 'ChainingModeCBC', 100000)),
        ('agile_sha1.pptx', 'secret', True,
         lambda pw: agile(plain, pw, 'SHA1', 128, 'ChainingModeCBC', 1000, cert_first=True)),
        ('agile_cfb_sha256.pptx', 'secret', False,
         lambda pw: agile(plain, pw, 'SHA256', 192, 'ChainingModeCFB', 10)),
        ('standard_aes128.pptx', 'secret', True, lambda pw: standard(plain, pw, (4, 2), 128)),
        ('standard_aes256.pptx', 'secret', True, lambda pw: standard(plain, pw, (3, 2), 256)),
        ('rc4.pptx', 'secret', False, lambda pw: rc4_encrypted(plain, pw)),
        # A key-data salt larger than a segment, and an MD5 digest shorter
        # than the 32-byte key it makes (padded with 0x36).
        ('agile_big_salt.pptx', 'secret', False,
         lambda pw: agile(plain, pw, 'SHA256', 128, 'ChainingModeCBC', 10, data_salt_size=5000)),
        ('agile_md5_aes256.pptx', 'secret', False,
         lambda pw: agile(plain, pw, 'MD5', 256, 'ChainingModeCBC', 10)),
        # The password is used up to its 256th unit.
        ('rc4_long_password.pptx', LONG_PASSWORD, False, lambda pw: rc4_encrypted(plain, pw)),
    ]
    for name, password, cross_check, make in fixtures:
        info, enc = make(password)
        path = os.path.join(HERE, name)
        write_cfb(path, [('EncryptionInfo', info), ('EncryptedPackage', enc)])
        print(f'{name}: password {password[:20]!r}')
        if cross_check:
            check_with_msoffcrypto(path, password, plain)


if __name__ == '__main__':
    sys.exit(main())
