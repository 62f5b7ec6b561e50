// Run-time self-signed certificate and TLS server context for the test web.
#pragma once

#include <string>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace skimbolt::loopback {

// An EC key and a self-signed X509 certificate made with OpenSSL when constructed,
// written as PEM files into a fresh temporary folder that the destructor removes.
// The certificate names the given addresses (IP subject alternative names) and
// "localhost", so a client may also verify it by using CertificatePath() as its CA file.
class LoopbackCertificate {
 public:
  explicit LoopbackCertificate(const std::vector<std::string>& addresses);
  ~LoopbackCertificate();
  LoopbackCertificate(const LoopbackCertificate&) = delete;
  LoopbackCertificate& operator=(const LoopbackCertificate&) = delete;

  const std::string& CertificatePath() const { return certificatePath_; }
  const std::string& KeyPath() const { return keyPath_; }
  const std::string& Folder() const { return folder_; }
  // A server context using this key and certificate; owned by this object.
  SSL_CTX* ServerContext() const { return context_; }

 private:
  std::string folder_;
  std::string certificatePath_;
  std::string keyPath_;
  SSL_CTX* context_ = nullptr;
};

}  // namespace skimbolt::loopback
