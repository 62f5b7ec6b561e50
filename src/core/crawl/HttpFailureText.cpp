#include "crawl/HttpFailureText.h"

#include "catalog/MessageCatalog.h"
#include "platform/HttpClient.h"

namespace skimbolt {

namespace {

// Catalog ids of the failure texts (data/catalog/http.txt).
constexpr int kTextReadTimeout = 8400;
constexpr int kTextConnectTimeout = 8401;
constexpr int kTextConnClosed = 8402;
constexpr int kTextAborted = 8403;
constexpr int kTextBodyTooLarge = 8404;
constexpr int kTextNoTls = 8405;
constexpr int kTextRefused = 8406;
constexpr int kTextHostNotFound = 8407;
constexpr int kTextCannotStart = 8408;
constexpr int kTextBodyCeiling = 8409;
constexpr int kTextHeadersTooLarge = 8410;
constexpr int kTextRequestTimeout = 8411;
constexpr int kTextHeadersCut = 8412;
constexpr int kTextSchemeRefused = 8413;
constexpr int kTextCertificateRejected = 8816;  // data/catalog/update.txt

}  // namespace

std::string HttpFailureText(const EHttpError &error) {
  switch (error.Failure()) {
    case THttpFailure::ReadTimeout: return GetCatalogText(kTextReadTimeout);
    case THttpFailure::ConnectTimeout: return GetCatalogText(kTextConnectTimeout);
    case THttpFailure::ConnectionClosed: return GetCatalogText(kTextConnClosed);
    case THttpFailure::Aborted: return GetCatalogText(kTextAborted);
    case THttpFailure::BodyTooLarge: return GetCatalogText(kTextBodyTooLarge);
    case THttpFailure::NoTls: return GetCatalogText(kTextNoTls);
    case THttpFailure::Refused: return GetCatalogText(kTextRefused);
    case THttpFailure::HostNotFound: return GetCatalogText(kTextHostNotFound);
    case THttpFailure::CannotStart: return GetCatalogText(kTextCannotStart);
    case THttpFailure::BodyCeiling: return GetCatalogText(kTextBodyCeiling);
    case THttpFailure::HeadersTooLarge: return GetCatalogText(kTextHeadersTooLarge);
    case THttpFailure::RequestTimeout: return GetCatalogText(kTextRequestTimeout);
    case THttpFailure::HeadersCut: return GetCatalogText(kTextHeadersCut);
    case THttpFailure::SchemeRefused: return GetCatalogText(kTextSchemeRefused);
    case THttpFailure::CertificateRejected: return GetCatalogText(kTextCertificateRejected);
    case THttpFailure::Status:
    case THttpFailure::Transport: break;
  }
  return error.Detail();
}

}  // namespace skimbolt
