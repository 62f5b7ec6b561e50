#pragma once
// The words shown for a failed request: the catalog's text for each failure
// cause of the HTTP client, or the figure the client handed up (status line,
// transfer library's text) where the cause has no text of ours. Any thread.

#include <string>

namespace skimbolt {

class EHttpError;

std::string HttpFailureText(const EHttpError &error);
// The catalog id of those words; 0 where the words are the client's figure.
int HttpFailureTextId(const EHttpError &error);

}  // namespace skimbolt
