/*
 * Gathers the facts behind computed option defaults: the locale's language from environment
 * variables, the executable's folder, and the processor masks. Current bundles these into one
 * TOptionEnvironment, from which DefaultWalkerAffinity derives the walkers' mask.
 */
#include "config/OptionEnvironment.h"

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/AsciiText.h"

namespace skimbolt {

bool IsFrenchLocaleName(std::string_view locale) {
  if (locale.size() < 2) return false;
  // A separator must follow the "fr", so "FR" and "fr_CA" pass while "fry" does not.
  if (LowerAscii(locale[0]) != 'f' || LowerAscii(locale[1]) != 'r') return false;
  if (locale.size() == 2) return true;
  const char next = locale[2];
  return next == '_' || next == '-' || next == '.' || next == '@';
}

int LanguageFromEnvironment() {
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return IsFrenchLocaleName(value) ? 1 : 0;
  }
  return 0;
}

std::string ExecutableFolder() {
  std::error_code error;
  // Linux's /proc/self/exe link gives the executable; on error, the current folder stands in.
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (error || folder.empty()) {
    error.clear();
    folder = std::filesystem::current_path(error);
    if (error) return {};
  }
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::uint32_t DefaultWalkerAffinity(const TOptionEnvironment &environment) {
  std::uint32_t mask = environment.Masks.Process != 0 ? environment.Masks.Process : environment.Masks.System;
  if (mask == 0) return 1;
  // Clears the lowest set bit: 0b1111 becomes 0b1110, while 0b0111 (three bits) is kept.
  if (environment.Desktop && std::popcount(mask) >= 4) mask &= mask - 1;
  return mask;
}

TOptionEnvironment TOptionEnvironment::Current() {
  TOptionEnvironment environment;
  environment.Language = LanguageFromEnvironment();
  environment.ExecutableFolder = skimbolt::ExecutableFolder();
  environment.Masks = QueryProcessorMasks();
  return environment;
}

}  // namespace skimbolt
