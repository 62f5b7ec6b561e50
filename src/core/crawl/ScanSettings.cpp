/*
 * Copies a walker's capability snapshot field by field into the two settings records that page
 * analysis and identifier collection read. A field added to either record must be copied here too,
 * or it keeps whatever the record's own construction gives.
 */
#include "crawl/ScanSettings.h"

namespace skimbolt {

TPageAnalysisSettings MakePageAnalysisSettings(const TSiteWalkerCapabilities &caps) {
  TPageAnalysisSettings settings;
  settings.HandleCDATA = caps.AgentHandleCDATA;
  settings.PreClean = caps.ScannerPreClean;
  settings.LinkIEMode = caps.ScannerLinkIEMode;
  settings.MailIEMode = caps.ScannerMailIEMode;
  settings.HandleMetaRedirects = caps.AgentHandleMetaRedirects;
  settings.HandleXML = caps.AgentHandleXML;
  settings.HandleFrames = caps.AgentHandleFrames;
  settings.FinderIMPresence = caps.FinderIMPresence;
  return settings;
}

TImCollectionSettings MakeImCollectionSettings(const TSiteWalkerCapabilities &caps) {
  TImCollectionSettings settings;
  settings.Decode = caps.Decode;
  settings.ExtraCar = caps.ExtraCar;
  settings.Clean = caps.Clean;
  settings.AntiPoisonerUse = caps.AntiPoisonerUse;
  settings.AntiPoisonerLimit = caps.AntiPoisonerLimit;
  settings.FinderIMIEMode = caps.FinderIMIEMode;
  return settings;
}

}  // namespace skimbolt
