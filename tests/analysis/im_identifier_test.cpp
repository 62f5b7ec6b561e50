#include <gtest/gtest.h>

#include <string>

#include "analysis/im/ImIdentifier.h"
#include "analysis/im/ImNetwork.h"

using namespace skimbolt;

TEST(ExtractImIdentifier, EveryLinkKind) {
  struct Case {
    std::string link;
    std::string id;
  };
  const Case cases[] = {
      // msnim: the known command prefixes, then the bare scheme
      {"msnim:chat?contact=joe@hotmail.com", "joe@hotmail.com"},
      {"msnim:add?contact=ann@live.com", "ann@live.com"},
      {"msnim:voice?contact=ann@live.com", "ann@live.com"},
      {"msnim:video?contact=ann@live.com", "ann@live.com"},
      {"msnim:ann@live.com", "ann@live.com"},
      // xmpp: query, fragment, authority and resource cut off
      {"xmpp:romeo@montague.net?message;subject=hi", "romeo@montague.net"},
      {"xmpp:juliet@capulet.com/balcony#top", "juliet@capulet.com"},
      {"xmpp://guest@example.com/support@example.com?message", "guest@example.com"},
      // aim: screenname, else the list with "," turned into ";", else the rest
      {"aim:goim?screenname=Kate&message=hi", "kate"},
      {"aim:addbuddy?listofscreennames=ann,bob,cid", "ann;bob;cid"},
      {"aim:kate", "kate"},
      // skype: query cut off; case kept (no decoding here)
      {"skype:EchoMan?call", "EchoMan"},
      {"gg:1234567", "1234567"},
      // ymsgr: the value after the first command found; nothing else
      {"ymsgr:sendim?yahooid", "yahooid"},
      {"ymsgr:addfriend?bob&x=1", "bob"},
      {"ymsgr:call?bob", "bob"},
      {"ymsgr:chat?room", ""},
      {"icq:123456", "123456"},
      // gtalk: jid, else gid, else the rest
      {"gtalk:chat?jid=bob@gmail.com", "bob@gmail.com"},
      {"gtalk:call?gid=ann@gmail.com", "ann@gmail.com"},
      {"gtalk:bob@gmail.com", "bob@gmail.com"},
      // presence services
      {"http://edit.yahoo.com/config/send_webmesg?.target=yuser&.src=pg", "yuser"},
      {"http://edit.yahoo.com/config/send_webmesg?target=yuser", "yuser"},
      {"http://webmessenger.yahoo.com/?im=buddy", "buddy"},
      {"http://webmessenger.yahoo.com/", ""},
      {"http://www.icq.com/123456789/", "123456789"},
      {"http://www.icq.com/people/123", ""},
      {"http://wwp.icq.com/scripts/search.dll?to=654321", "654321"},
      {"http://wwp.icq.com/scripts/online.dll?icq=111222&img=5", "111222"},
      {"http://wwp.icq.com/scripts/contact.dll?msgto=123456", "123456"},
      {"http://messenger.services.live.com/users/1a2b@apps.messenger.live.com/presenceimage",
       "1a2b@apps.messenger.live.com"},
      {"http://api.oscar.aol.com/presence/icon?k=key1&t=ScreenName", "screenname"},
      // a parameter whose name ends in "t" is not the screen name
      {"http://api.oscar.aol.com/presence/icon?format=png&k=key1&t=kate", "kate"},
      {"http://mystatus.skype.com/smallicon/echo123", "echo123"},
      {"http://mystatus.skype.com/balloon/", ""},
      {"http://mystatus.skype.com/other/echo123", ""},
      {"http://opi.yahoo.com/online?u=yuser&m=g&t=2", "yuser"},
      // links that yield nothing
      {"http://example.com/page.html", ""},
      {"https://example.com/", ""},
      {"MSNIM:chat?contact=joe@hotmail.com", ""},
      {"skype:", ""},
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(ExtractImIdentifier(c.link), c.id) << c.link;
}

TEST(CleanImIdentifier, EmailLikeNetworksOnly) {
  TImCollectionSettings all;  // ExtraCar and Clean on
  TImCollectionSettings noExtra;
  noExtra.ExtraCar = false;
  TImCollectionSettings noClean;
  noClean.Clean = false;
  TImCollectionSettings none;
  none.ExtraCar = false;
  none.Clean = false;
  struct Case {
    std::string id;
    TImNetwork network;
    const TImCollectionSettings *settings;
    std::string cleaned;
  };
  const Case cases[] = {
      {"mailto:joe@x.com?subject=hi", kImNetworkMsn, &none, "joe@x.com"},
      // a removal that joins the text around it into a new "mailto:"
      {"maimailto:lto:joe@x.com", kImNetworkYahoo, &none, "joe@x.com"},
      {"2022joe", kImNetworkYahoo, &all, "joe"},
      {"2220joe", kImNetworkGtalk, &all, "joe"},
      {"202", kImNetworkMsn, &all, "2"},
      {"21joe", kImNetworkMsn, &all, "21joe"},
      {"2020", kImNetworkMsn, &all, ""},
      {"2022joe", kImNetworkMsn, &noExtra, "2022joe"},
      // capitals and other characters dropped, then outer dots
      {" Joe.Smith@x.com.. ", kImNetworkMsn, &all, "oe.mith@x.com"},
      {"..a_b-c..", kImNetworkGtalk, &all, "a_b-c"},
      {"...", kImNetworkMsn, &all, ""},
      {"\"joe\"@x.com", kImNetworkYahoo, &all, "joe@x.com"},
      {" Joe Smith ", kImNetworkMsn, &noClean, " Joe Smith "},
      // other networks are left alone
      {"mailto:Foo?x", kImNetworkSkype, &all, "mailto:Foo?x"},
      {"2022", kImNetworkIcq, &all, "2022"},
      {"ab\xB5" "cd", kImNetworkXmpp, &all, "ab\xB5" "cd"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CleanImIdentifier(c.id, c.network, *c.settings), c.cleaned) << c.id << " network " << ImNetworkCode(c.network);
}

TEST(IsRefusedImIdentifier, EmptyBareAtOrTwoAts) {
  struct Case {
    std::string id;
    bool refused;
  };
  const Case cases[] = {{"", true},         {"@", true},   {"a@b@c", true}, {"@@", true},
                        {"a@b.com", false}, {"abc", false}, {"@b", false}};
  for (const Case &c : cases) EXPECT_EQ(IsRefusedImIdentifier(c.id), c.refused) << c.id;
}
