/*
 * Computes SHA-256 digests through OpenSSL's EVP interface and writes them as lower-case
 * hexadecimal text. A local accumulator owns the digest context, takes bytes in any number of
 * pieces and turns them into hex text once at the end. A failed OpenSSL step makes that result
 * none. Three entry points feed it: from a string, from a file opened by its path, or from an open
 * descriptor.
 */
#include "platform/Sha256.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <fstream>
#include <memory>

namespace skimbolt {

namespace {

struct TDigest {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  // The context is declared first, so it exists before this runs. Once this is false it stays
  // false: later Add calls do nothing and Finish gives none.
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;

  void Add(const char *data, std::size_t size) {
    if (ok && size > 0) ok = EVP_DigestUpdate(context.get(), data, size) == 1;
  }
  std::optional<std::string> Finish() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // Each byte becomes two digits, high half first: 0x3A gives "3a", so SHA-256's 32 bytes give
    // 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
      text += kHex[digest[i] >> 4];
      text += kHex[digest[i] & 0x0F];
    }
    return text;
  }
};

}  // namespace

std::string Sha256Hex(std::string_view data) {
  TDigest digest;
  digest.Add(data.data(), data.size());
  // A failed digest comes back as an empty string, not as none.
  return digest.Finish().value_or(std::string());
}

std::optional<std::string> Sha256HexOfFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  TDigest digest;
  std::array<char, 65536> buffer{};
  while (in) {
    // The last read is usually short and sets the stream's fail state. gcount still hashes its
    // bytes, and the loop then ends.
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    digest.Add(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  // End of file sets only eof and fail; bad is set by a read error.
  if (in.bad()) return std::nullopt;
  return digest.Finish();
}

std::optional<std::string> Sha256HexOfOpenFile(int fd) {
  TDigest digest;
  std::array<char, 65536> buffer{};
  off_t offset = 0;
  for (;;) {
    // pread reads at an explicit offset, so the descriptor's position is left alone. An
    // interrupted call is retried at the same offset, and a read of zero bytes is the end.
    const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    digest.Add(buffer.data(), static_cast<std::size_t>(got));
    offset += got;
  }
  return digest.Finish();
}

}  // namespace skimbolt
