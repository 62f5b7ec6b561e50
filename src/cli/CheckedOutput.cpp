/*
 * Checks that buffered output reached its destination: each function clears errno, flushes (the
 * file one also closes), and on a failed stream passes the captured errno to Tell, which prints
 * the catalog's cannot-write notice and returns false.
 */
#include "CheckedOutput.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "CliArguments.h"
#include "CliText.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"

namespace skimbolt::cli {
namespace {

bool Tell(int error, const std::string &name, std::ostream &err) {
  const std::string what = name.empty() ? GetCatalogText(msg::StandardOutputWord) : "\"" + name + "\"";
  err << CliText(msg::SetNotice, {FormatCatalog(GetCatalogText(msg::CannotWrite),
                                                {what, std::string(std::strerror(error != 0 ? error : EIO))})})
      << std::endl;
  return false;
}

}  // namespace

bool FinishOutput(std::ostream &stream, const std::string &name, std::ostream &err) {
  // Cleared so that a stale errno is not reported; if it is still zero after a failure, Tell
  // reports EIO instead.
  errno = 0;
  stream.flush();
  if (stream) return true;
  return Tell(errno, name, err);
}

bool FinishFile(std::ofstream &file, const std::string &name, std::ostream &err) {
  errno = 0;
  file.flush();
  int error = errno;
  if (file) {
    file.close();
    error = errno;
  }
  if (file) return true;
  return Tell(error, name, err);
}

}  // namespace skimbolt::cli
