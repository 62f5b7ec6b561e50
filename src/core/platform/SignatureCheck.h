#pragma once
// Ed25519 detached signatures, checked with the system's crypto library: the
// proof that a text was published by the holder of a private key whose public
// half is built into the program. Stateless; any thread.

#include <cstddef>
#include <string_view>

namespace skimbolt {

inline constexpr std::size_t kEd25519PublicKeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;

enum class TSignatureCheck : int {
  Valid = 0,
  BadKey = 1,        // the public key is not 32 bytes or not a usable key
  BadSignature = 2,  // the signature is not 64 bytes
  Mismatch = 3,      // well formed, but not a signature of this text by this key
};

// Whether `signature` (raw bytes) signs `message` under `publicKey` (raw bytes).
TSignatureCheck CheckEd25519Signature(std::string_view publicKey, std::string_view signature,
                                      std::string_view message) noexcept;

}  // namespace skimbolt
