/*
 * True only when libcurl was built with TLS and OpenSSL's SSL library initialises.
 */
#include "platform/TlsSupport.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

namespace skimbolt {

bool LoadTlsSupport() noexcept {
  const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
  if (!info || (info->features & CURL_VERSION_SSL) == 0) return false;
  return OPENSSL_init_ssl(0, nullptr) == 1;
}

}  // namespace skimbolt
