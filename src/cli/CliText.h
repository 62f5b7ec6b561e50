#pragma once
// The runner's way of reaching the catalog: a text in the current language
// with its %s filled in. Any thread (the catalog is read-only).

#include <string>
#include <vector>

namespace skimbolt::cli {

// The catalog text `id` in the current language with its %s filled in (at
// most two; extra ones are ignored).
std::string CliText(int id, const std::vector<std::string> &arguments = {});

}  // namespace skimbolt::cli
