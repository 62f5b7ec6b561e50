#pragma once
// The addresses behind the two author buttons of the rule editor: the e-mail
// button writes to the rule's author, the web button opens the author's web
// site. Rules come from the settings and from other people's lists, so the
// fields are treated as untrusted text: the e-mail address cannot slip
// headers or a body into the mail link, and the web button opens web pages
// only. Stateless; any thread.

#include <string>
#include <string_view>

namespace skimbolt {

// "mailto:" and the address, every character other than letters, digits and
// the characters an address is made of ("@", ".", "-", "_", "+") written as a
// percent escape. Blanks around the address are dropped.
std::string RuleMailLink(std::string_view email);

// The web page of the web-site field: the field itself, or the target of the
// HTML anchor element it holds ("<a href=\"...\">...</a>", as the built-in
// rules carry); an address without a scheme is an http address. Empty when
// the field names anything but an http or https address (another scheme,
// markup other than an anchor, an anchor without a target, nothing at all).
std::string RuleWebLink(std::string_view field);

}  // namespace skimbolt
