/*
 * Builds the 79-record URI scheme table at compile time and serves its records by index, with
 * record 0 as the fallback. BuildTable places the 35 named schemes at indices 0..34 and fills the
 * rest with spares. kTable has static storage, so UriScheme can hand out references to its
 * records.
 */
#include "analysis/im/UriSchemeTable.h"

#include <array>
#include <cstddef>

namespace skimbolt {
namespace {

// SchemeIndex returns the first record whose scheme matches, so these positions are the indices it
// reports, and reordering them changes those indices.
constexpr std::array<TUriScheme, 35> kNamedSchemes = {{
    {"unknown", "<->"},
    {"http", "HTTP / HyperText Transfer Protocol"},
    {"https", "HTTPs / Secured HyperText Transfer Protocol"},
    {"ftp", "FTP / File Transfer Protocol"},
    {"ftps", "FTPs / Secured File Transfer Protocol"},
    {"cap", "CAP / Calendar Access Protocol"},
    {"caps", "CAPs / Secured Calendar Access Protocol"},
    {"gopher", "GOPHER"},
    {"im", "IM / Instant messaging"},
    {"mailto", "MAILTO / SMPT command"},
    {"nfs", "NFS / Network File System"},
    {"nntp", "NNTP / Network News Transfer Protocol"},
    {"nntps", "NNTPs / Secured Network News Transfer Protocol"},
    {"rtsp", "RTSP / Real Time Streaming Protocol"},
    {"shttp", "S-HTTP / Secured HyperText Transfer Protocol"},
    {"sip", "SIP / Session Initiation Protocol"},
    {"sips", "SIPs / Secured Session Initiation Protocol"},
    {"telnet", "TELNET"},
    {"tftp", "TFTP / Trivial File Transfer Protocol"},
    {"msnim", "MSNIM / Windows Live Messenger"},
    {"xmpp", "XMPP / eXtensible Messaging and Presence Protocol "},
    {"aim", "AIM / AOL Instant Messenger"},
    {"skype", "SKYPE"},
    {"gg", "GG / Gadu-Gadu"},
    {"ymsgr", "YMSGR / Yahoo! Messenger"},
    {"icq", "ICQ"},
    {"gtalk", "GTALK / Google Talk"},
    {"cvs", "CVS / Concurrent Versions System"},
    {"feed", "FEED"},
    {"ldap", "LDAP / Lightweight Directory Access Protocol"},
    {"ldaps", "LDAPs / Secured Lightweight Directory Access Protocol"},
    {"mms", "MMS / Windows Streaming Media"},
    {"smb", "SMB / Server Message Block"},
    {"ssh", "SSH / Secure Shell"},
    {"sftp", "SFTP / SSH File Transfer Protocol"},
}};

constexpr std::array<TUriScheme, kUriSchemeCount> BuildTable() {
  std::array<TUriScheme, kUriSchemeCount> table{};
  for (std::size_t i = 0; i < kNamedSchemes.size(); ++i) table[i] = kNamedSchemes[i];
  // Spares alternate by parity: 35 is odd and gets http, 36 gets https, and 78, being even, gets
  // https.
  for (std::size_t i = kNamedSchemes.size(); i < table.size(); ++i)
    table[i] = (i % 2 == 1) ? TUriScheme{"http", "-"} : TUriScheme{"https", "-"};
  return table;
}

constexpr std::array<TUriScheme, kUriSchemeCount> kTable = BuildTable();
// Checks the parity rule at compile time at both ends of the spare range.
static_assert(kTable[35].Scheme == "http" && kTable[36].Scheme == "https" && kTable[78].Scheme == "https");

}  // namespace

const TUriScheme &UriScheme(int index) {
  // Negative indices and those from 79 up get the unknown record rather than reading past the
  // array.
  if (index < 0 || index >= kUriSchemeCount) return kTable[0];
  return kTable[static_cast<std::size_t>(index)];
}

}  // namespace skimbolt
