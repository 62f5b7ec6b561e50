#include "CheckedOutput.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "CliArguments.h"
#include "CliText.h"
#include "catalog/MessageCatalog.h"

namespace skimbolt::cli {
namespace {

constexpr int kMsgCannotWrite = 8934;    // %s: what, %s: the system's error text
constexpr int kWordStandardOutput = 8935;

bool Tell(int error, const std::string &name, std::ostream &err) {
  const std::string what = name.empty() ? GetCatalogText(kWordStandardOutput) : "\"" + name + "\"";
  err << CliText(kCliMsgNotice, {FormatCatalog(GetCatalogText(kMsgCannotWrite),
                                               {what, std::string(std::strerror(error != 0 ? error : EIO))})})
      << std::endl;
  return false;
}

}  // namespace

bool FinishOutput(std::ostream &stream, const std::string &name, std::ostream &err) {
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
