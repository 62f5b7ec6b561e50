/*
 * Makes a self-signed P-256 certificate whose subject alternative names cover localhost and each
 * given IP address, marked as a CA that may sign certificates. It writes the key and the
 * certificate as PEM files into a fresh temporary folder and builds a server TLS context from the
 * same key and certificate. The destructor frees the context and deletes the folder. A failure
 * after the folder is created cleans up the same way and then rethrows.
 */
#include "LoopbackTls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace skimbolt::loopback {

namespace {

// These deleters let unique_ptr free the key and the certificate on every throw path of the
// constructor.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the local extension is freed right after.
void AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) throw std::runtime_error("loopback certificate: bad extension " + value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// The file is closed before the result is checked. PEM writers return 1 on success, and anything
// else throws.
void WritePem(const std::string& path, const std::function<int(FILE*)>& write) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("loopback certificate: cannot write " + path);
  int ok = write(file);
  std::fclose(file);
  if (ok != 1) throw std::runtime_error("loopback certificate: PEM output failed for " + path);
}

}  // namespace

LoopbackCertificate::LoopbackCertificate(const std::vector<std::string>& addresses) {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, CertFree> cert(X509_new());
  if (!key || !cert) throw std::runtime_error("loopback certificate: key generation failed");

  // The value 2 means X.509 version 3, because the field counts from zero; version 3 is required
  // for the extensions added below.
  X509_set_version(cert.get(), 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  BN_free(number);
  // The validity runs from one hour in the past to seven days ahead. The backdating keeps the
  // certificate valid for a client whose clock is slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Skimbolt tests"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                             0);
  // Issuer equal to subject makes the certificate self-issued, matching the self-signature below.
  X509_set_issuer_name(cert.get(), name);

  std::string names = "DNS:localhost";
  for (const auto& address : addresses) names += ",IP:" + address;
  AddExtension(cert.get(), NID_subject_alt_name, names);
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert.get(), NID_subject_key_identifier, "hash");
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
    throw std::runtime_error("loopback certificate: signing failed");

  auto base = std::filesystem::temp_directory_path() / "skimbolt-loopback-XXXXXX";
  std::string pattern = base.string();
  // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the created folder's path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("loopback certificate: mkdtemp failed");
  folder_ = pattern;
  certificatePath_ = folder_ + "/certificate.pem";
  keyPath_ = folder_ + "/key.pem";
  try {
    WritePem(keyPath_, [&](FILE* file) {
      return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    WritePem(certificatePath_, [&](FILE* file) { return PEM_write_X509(file, cert.get()); });

    context_ = SSL_CTX_new(TLS_server_method());
    if (context_ == nullptr || SSL_CTX_use_certificate(context_, cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context_, key.get()) != 1 || SSL_CTX_check_private_key(context_) != 1)
      throw std::runtime_error("loopback certificate: TLS context set-up failed");
    // These modes let a non-blocking stream retry SSL_write after WANT_WRITE with a buffer at a
    // different address, and accept partial progress.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  } catch (...) {
    if (context_ != nullptr) SSL_CTX_free(context_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

LoopbackCertificate::~LoopbackCertificate() {
  SSL_CTX_free(context_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace skimbolt::loopback
