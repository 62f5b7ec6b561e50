/*
 * Checks an Ed25519 detached signature with OpenSSL. The sizes are checked first, then a key is
 * built from the raw public bytes, then a one-shot verify is run with no digest named.
 */
#include "platform/SignatureCheck.h"

#include <openssl/evp.h>

#include <memory>

namespace skimbolt {

TSignatureCheck CheckEd25519Signature(std::string_view publicKey, std::string_view signature,
                                      std::string_view message) noexcept {
  if (publicKey.size() != kEd25519PublicKeyBytes) return TSignatureCheck::BadKey;
  if (signature.size() != kEd25519SignatureBytes) return TSignatureCheck::BadSignature;
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.data()),
                                  publicKey.size()),
      &EVP_PKEY_free);
  // Bytes of the right length that OpenSSL will not take as a key are also BadKey.
  if (!key) return TSignatureCheck::BadKey;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 signs the message itself: no digest is named.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return TSignatureCheck::BadKey;
  const int verdict = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                                       signature.size(), reinterpret_cast<const unsigned char *>(message.data()),
                                       message.size());
  // Any verdict other than 1 (0 for a wrong signature, negative for an error) is reported as
  // Mismatch.
  return verdict == 1 ? TSignatureCheck::Valid : TSignatureCheck::Mismatch;
}

}  // namespace skimbolt
