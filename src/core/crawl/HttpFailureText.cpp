/*
 * Maps a failure of the HTTP client to the words shown for it. HttpFailureTextId picks a catalog
 * id from the failure cause, and HttpFailureText turns that id into catalog text, or uses the
 * error's own Detail() when the id is 0.
 */
#include "crawl/HttpFailureText.h"

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "platform/HttpClient.h"

namespace skimbolt {

int HttpFailureTextId(const EHttpError &error) {
  switch (error.Failure()) {
    case THttpFailure::ReadTimeout: return msg::HttpReadTimeout;
    case THttpFailure::ConnectTimeout: return msg::HttpConnectTimeout;
    case THttpFailure::ConnectionClosed: return msg::HttpConnClosed;
    case THttpFailure::Aborted: return msg::HttpAborted;
    case THttpFailure::BodyTooLarge: return msg::HttpBodyTooLarge;
    case THttpFailure::NoTls: return msg::HttpNoTls;
    case THttpFailure::Refused: return msg::HttpRefused;
    case THttpFailure::HostNotFound: return msg::HttpHostNotFound;
    case THttpFailure::CannotStart: return msg::HttpCannotStart;
    case THttpFailure::BodyCeiling: return msg::HttpBodyCeiling;
    case THttpFailure::HeadersTooLarge: return msg::HttpHeadersTooLarge;
    case THttpFailure::RequestTimeout: return msg::HttpRequestTimeout;
    case THttpFailure::HeadersCut: return msg::HttpHeadersCut;
    case THttpFailure::SchemeRefused: return msg::HttpSchemeRefused;
    case THttpFailure::CertificateRejected: return msg::HttpCertificateRejected;
    // Status and Transport have no catalog text, so they leave the switch and yield 0, and the
    // caller shows the client's detail instead.
    case THttpFailure::Status:
    case THttpFailure::Transport: break;
  }
  // 0 means "no catalog text"; HttpFailureText tests for exactly this value.
  return 0;
}

std::string HttpFailureText(const EHttpError &error) {
  const int id = HttpFailureTextId(error);
  return id != 0 ? GetCatalogText(id) : error.Detail();
}

}  // namespace skimbolt
