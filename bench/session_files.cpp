// Session files and exports of large sessions: time to write and read a
// session file of N sites (the reader parses the whole document, then adds
// every site through the crawl driver), and to export N identifiers as CSV
// and as an .xlsx workbook. Files go to a temporary folder that is removed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/im/ImResults.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "engine/Engine.h"
#include "export/HTFTemplate.h"
#include "export/ResultExports.h"
#include "session/VORXFileManager.h"

namespace {

using namespace skimbolt;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv) {
  // By default three sizes run in turn; a single argument replaces them with that one size, read
  // by atoi.
  std::vector<int> sizes = {1000, 5000, 20000};
  if (argc > 1) sizes = {std::atoi(argv[1])};
  // The process id in the folder name keeps concurrent runs apart; the whole folder is removed
  // after the last size.
  const auto folder = std::filesystem::temp_directory_path() / ("skimbolt-bench-session-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (const int size : sizes) {
    TEngineSetup setup;
    setup.Settings = TEngineSettings::Defaults;
    TEngine engine(std::move(setup));
    TOptions &options = engine.Options();
    TImResults &ims = engine.ImResults();
    TSiteList &sites = engine.Sites();
    TCrawlDriver &driver = engine.Driver();
    const auto caps = CreateCapabilities(options);
    // Each step adds one site and records one identifier whose network cycles through i % 8, so
    // both counts start out equal to size.
    for (int i = 0; i < size; ++i) {
      driver.AddSite(false, true, false, -1, 0, *caps, "http://site" + std::to_string(i) + ".example/start.html");
      ims.RecordIm("user" + std::to_string(i), "http://site" + std::to_string(i) + ".example/a|x", static_cast<TImNetwork>(i % 8));
    }
    const std::string path = (folder / "bench.vorx").string();
    auto start = std::chrono::steady_clock::now();
    TVORXFileManager writer(options);
    writer.SaveToFile(path, sites, true);
    const double save = MillisecondsSince(start);
    const auto bytes = std::filesystem::file_size(path);

    // Clearing the list first means the load adds sites into an empty list, so the printed site
    // count shows how many came back through the file.
    sites.Clear();
    start = std::chrono::steady_clock::now();
    TVORXFileManager reader(options);
    reader.ReadFile(path);
    const double parse = MillisecondsSince(start);
    // The load is timed from the same start as the parse, so it includes the parse; the adding
    // alone is load minus parse.
    reader.LoadDocument(false, driver, false);
    const double load = MillisecondsSince(start);

    // Both exports get an empty template list.
    const THTFTemplateList templates;
    start = std::chrono::steady_clock::now();
    ExportToFile((folder / "ims.csv").string(), TExportFormat::Csv, true, ims, sites, templates);
    const double csv = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    ExportToFile((folder / "ims.xlsx").string(), TExportFormat::Xlsx, true, ims, sites, templates);
    const double xlsx = MillisecondsSince(start);
    std::printf("%6d sites: file %7.1f KiB, save %7.1f ms, read+parse %7.1f ms, read+parse+add %7.1f ms (%zu sites); "
                "%d IMs: csv %6.1f ms, xlsx (segmented) %7.1f ms\n",
                size, static_cast<double>(bytes) / 1024.0, save, parse, load, sites.Count(), size, csv, xlsx);
  }
  // Removes the session file and both exports together with the folder.
  std::filesystem::remove_all(folder);
  return 0;
}
