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

int HttpFailureTextId(const EHttpError &error) {
  switch (error.Failure()) {
    case THttpFailure::ReadTimeout: return kTextReadTimeout;
    case THttpFailure::ConnectTimeout: return kTextConnectTimeout;
    case THttpFailure::ConnectionClosed: return kTextConnClosed;
    case THttpFailure::Aborted: return kTextAborted;
    case THttpFailure::BodyTooLarge: return kTextBodyTooLarge;
    case THttpFailure::NoTls: return kTextNoTls;
    case THttpFailure::Refused: return kTextRefused;
    case THttpFailure::HostNotFound: return kTextHostNotFound;
    case THttpFailure::CannotStart: return kTextCannotStart;
    case THttpFailure::BodyCeiling: return kTextBodyCeiling;
    case THttpFailure::HeadersTooLarge: return kTextHeadersTooLarge;
    case THttpFailure::RequestTimeout: return kTextRequestTimeout;
    case THttpFailure::HeadersCut: return kTextHeadersCut;
    case THttpFailure::SchemeRefused: return kTextSchemeRefused;
    case THttpFailure::CertificateRejected: return kTextCertificateRejected;
    case THttpFailure::Status:
    case THttpFailure::Transport: break;
  }
  return 0;
}

std::string HttpFailureText(const EHttpError &error) {
  const int id = HttpFailureTextId(error);
  return id != 0 ? GetCatalogText(id) : error.Detail();
}

}  // namespace skimbolt
