#pragma once
// The program-wide objects, gathered in one place. Walkers and the crawl
// driver reach them through a TProgram instead of globals. Nothing here is
// owned: the engine assembly (engine/Engine.h) builds and owns each object
// and keeps it alive while any user of the TProgram runs; a null pointer
// means the object is absent.

namespace skimbolt {

class TOptions;
class TRuleLists;
class TExtensionManager;
class TImResults;
class TSiteList;
class TSessionStatistics;
class TMainThreadDispatcher;
class ILogSink;
class ISiteAdder;
class IWalkerEndListener;
class IWalkJournal;

struct TProgram {
  TOptions *Options = nullptr;               // the options store
  TRuleLists *RuleLists = nullptr;           // rule lists, MIME and extension lists
  TExtensionManager *Extensions = nullptr;   // the file-type catalogue
  TImResults *ImResults = nullptr;           // collected identifiers
  TSiteList *Sites = nullptr;                // the session's sites
  TSessionStatistics *Statistics = nullptr;  // the 26 statistics
  TMainThreadDispatcher *Dispatcher = nullptr;
  ILogSink *Log = nullptr;                   // log lines
  ISiteAdder *SiteAdder = nullptr;           // the add-site operation (the crawl driver)
  IWalkerEndListener *WalkerEnds = nullptr;  // told when a walker lets go (the crawl driver)
  IWalkJournal *Journal = nullptr;           // where walkers record their pages (none: no journal)
};

}  // namespace skimbolt
