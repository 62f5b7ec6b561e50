#pragma once
// The web addresses of the public messenger services' presence images and
// web-messenger pages that the link classifier recognises. They are kept in
// this one place; each is matched, case-sensitively, at the start of a link.

#include <array>
#include <string_view>

namespace skimbolt::presence {

// Yahoo online-presence images ("online?u=<id>&m=g&t=2").
inline constexpr std::string_view kYahooPresenceImage = "http://opi.yahoo.com/";
// Skype status service root, and the image paths below it ("<path><id>").
inline constexpr std::string_view kSkypeStatusRoot = "http://mystatus.skype.com/";
inline constexpr std::array<std::string_view, 5> kSkypeStatusImages = {
    "http://mystatus.skype.com/balloon/",   "http://mystatus.skype.com/bigclassic/",
    "http://mystatus.skype.com/smallclassic/", "http://mystatus.skype.com/smallicon/",
    "http://mystatus.skype.com/mediumicon/"};
// AOL presence icons ("icon?k=<key>&t=<screen name>").
inline constexpr std::string_view kAolPresence = "http://api.oscar.aol.com/presence/";
// Windows Live messenger presence ("<id>/presenceimage").
inline constexpr std::string_view kWindowsLiveUsers = "http://messenger.services.live.com/users/";
// ICQ web pager ("scripts/contact.dll?msgto=<number>").
inline constexpr std::string_view kIcqWebPager = "http://wwp.icq.com/";
// ICQ web site root ("<number>...").
inline constexpr std::string_view kIcqWebSite = "http://www.icq.com/";
// Yahoo account configuration page ("send_webmesg?.target=<id>&.src=pg").
inline constexpr std::string_view kYahooConfig = "http://edit.yahoo.com/config/";
// Yahoo web messenger root ("?im=<id>").
inline constexpr std::string_view kYahooWebMessenger = "http://webmessenger.yahoo.com/";

}  // namespace skimbolt::presence
