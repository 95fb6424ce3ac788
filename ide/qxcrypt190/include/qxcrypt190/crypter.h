// crypter.h - the cipher object of qxcrypt190, as CreateCrypterObject hands it out.
//
// Callers reach the object by slot: 0 Encrypt, 1 Decrypt, 13 Release; the slots between are kept free.
#pragma once

#include <windows.h>

class ICrypter {
 public:
  // Both answer 0 on success and a positive code on failure. The output stays owned by the object and is
  // valid until its next call or its release. The same key and block must be given to undo an encryption.
  virtual LONG Encrypt(LONG mode, const BYTE* input, DWORD inputLength, BYTE** output, DWORD* outputLength,
                       const BYTE* key, DWORD keyLength, const BYTE* block, DWORD blockLength, LONG reserved,
                       LONG variant) = 0;
  virtual LONG Decrypt(LONG mode, const BYTE* input, DWORD inputLength, BYTE** output, DWORD* outputLength,
                       const BYTE* key, DWORD keyLength, const BYTE* block, DWORD blockLength, LONG reserved,
                       LONG variant) = 0;
  virtual LONG Reserved2() = 0;
  virtual LONG Reserved3() = 0;
  virtual LONG Reserved4() = 0;
  virtual LONG Reserved5() = 0;
  virtual LONG Reserved6() = 0;
  virtual LONG Reserved7() = 0;
  virtual LONG Reserved8() = 0;
  virtual LONG Reserved9() = 0;
  virtual LONG Reserved10() = 0;
  virtual LONG Reserved11() = 0;
  virtual LONG Reserved12() = 0;
  virtual void Release() = 0;

 protected:
  ~ICrypter() = default;
};

// Failure codes of Encrypt and Decrypt.
enum : LONG {
  kCryptOk = 0,
  kCryptBadArguments = 1,
  kCryptNoUserKey = 2,
  kCryptFailed = 3,
  kCryptNotAuthentic = 4,
};

// The library's export, looked up by name: a new cipher object, or null.
extern "C" __attribute__((visibility("default"))) ICrypter* CreateCrypterObject();
typedef decltype(&CreateCrypterObject) CreateCrypterObjectFunc;
