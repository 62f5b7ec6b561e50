/*
 * Saves a whole session document to a file and reads one back in two steps. ReadFile reads the
 * file under kSessionFileMaxBytes, parses it into document_ and sets read_. LoadDocument then
 * applies that kept document. Without a successful ReadFile first, LoadDocument returns false and
 * leaves the error code unchanged.
 */
#include "session/VORXFileManager.h"

#include "platform/FileReplace.h"
#include "platform/BoundedFileRead.h"

namespace skimbolt {

TVORXError TVORXFileManager::SaveToFile(const std::string &path, const TSiteList &sites, bool withSettings) {
  SetError(TVORXError::None);
  const std::string document = BuildDocument(sites, false, true, withSettings);
  const TFileReplaceResult result = ReplaceFileContents(path, document);
  // Outcomes other than these two leave the error at None.
  if (result.Outcome == TFileReplaceOutcome::CannotCreate) SetError(TVORXError::CannotCreate);
  if (result.Outcome == TFileReplaceOutcome::CannotWrite) SetError(TVORXError::CannotWrite);
  return ErrorCode();
}

TVORXError TVORXFileManager::ReadFile(const std::string &path) {
  SetError(TVORXError::None);
  // Cleared first, so a failed read leaves no earlier document for HasSettings, Document or
  // LoadDocument.
  document_ = TVORXDocument();
  read_ = false;
  readOutcome_ = TBoundedReadOutcome::Read;
  std::string bytes;
  readOutcome_ = ReadBoundedFile(path, kSessionFileMaxBytes, bytes).Outcome;
  if (readOutcome_ != TBoundedReadOutcome::Read) {
    SetError(TVORXError::CannotOpen);
    document_.Error = TVORXError::CannotOpen;
    return ErrorCode();
  }
  document_ = ParseDocument(bytes, true);
  read_ = true;
  return ErrorCode();
}

bool TVORXFileManager::LoadDocument(bool applySettings, ISiteAdder &adder, bool acceptRepairable) {
  if (!read_) return false;
  const TVORXError error = document_.Error;
  const bool loadable = error == TVORXError::None || (error == TVORXError::Repairable && acceptRepairable);
  // The document's error is recorded even when it is not loaded, so a Repairable file refused here
  // still reports Repairable.
  SetError(error);
  if (!loadable) return false;
  Description = document_.Description;
  if (applySettings && document_.HasSettings) ApplySettings(document_);
  // Position -1 appends every site after the rows already in the list.
  AddSites(document_, adder, -1);
  return true;
}

}  // namespace skimbolt
