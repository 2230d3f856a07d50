/*
 * Tests the site address from the setting to the files made of it: which addresses are accepted,
 * how page addresses and canonical links are written, and the text of robots.txt and the sitemap.
 * The mark test feeds the generated files back to MadeByTheBuild. The last test hands sitemaps to
 * the xmllint program, with a schema kept in this file, so it needs that program and a shell to
 * run it.
 */
#include "site/site_address.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

using quorvane::testing::TempDir;

TEST(SiteAddress, WhichAddressesASiteCanHave) {
    const struct {
        const char* url;
        const char* problem;  // "" when accepted
        const char* address;  // as the build uses it
    } cases[] = {
        {"https://example.com/", "", "https://example.com/"},
        {"http://example.com", "", "http://example.com/"},
        {"https://example.com/blog", "", "https://example.com/blog/"},
        {"https://example.com:8080/a%20b/", "", "https://example.com:8080/a%20b/"},
        {"example.com", "it must be an absolute address that starts with http:// or https://",
         "example.com/"},
        {"ftp://example.com/",
         "it must be an absolute address that starts with http:// or https://",
         "ftp://example.com/"},
        {"HTTPS://example.com/",
         "it must be an absolute address that starts with http:// or https://",
         "HTTPS://example.com/"},
        {"https://", "it names no host", "https://"},
        {"https:///path", "it names no host", "https:///path/"},
        {"https://exa mple.com/",
         "it must be printable ASCII without blanks (percent-encode the rest)",
         "https://exa mple.com/"},
        {"https://b\xC3\xA4r.de/",
         "it must be printable ASCII without blanks (percent-encode the rest)",
         "https://b\xC3\xA4r.de/"},
        {"https://example.com/?page=1", "it must have no query or fragment (\"?\", \"#\")",
         "https://example.com/?page=1/"},
        {"https://example.com/#top", "it must have no query or fragment (\"?\", \"#\")",
         "https://example.com/#top/"},
        {"https://example.com/\"x", "it must not contain '\"'", "https://example.com/\"x/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckSiteUrl(c.url), c.problem) << c.url;
        EXPECT_EQ(SiteAddress(c.url), c.address) << c.url;
    }
    // An empty setting must stay empty and not become "/", because CanonicalLink takes an empty
    // address to mean that there is no link to write.
    EXPECT_EQ(SiteAddress(""), "");
}

TEST(SiteAddress, PagesAreAddressedAsTheirLinksAre) {
    // The third page has "&amp;" in its file name itself. Its "&" is escaped once more, giving
    // "&amp;amp;", so that a reader of the markup gets the real name back. Quotes and the tab are
    // percent-encoded instead, which also keeps a quote from ending the href attribute early.
    const struct {
        const char* page;
        const char* address;
        const char* canonical;
    } cases[] = {
        {"index.html", "https://s.org/x/index.html",
         "<link rel=\"canonical\" href=\"https://s.org/x/index.html\">"},
        {"say-\"hi\".html", "https://s.org/x/say-%22hi%22.html",
         "<link rel=\"canonical\" href=\"https://s.org/x/say-%22hi%22.html\">"},
        {"a&amp;b.html", "https://s.org/x/a&amp;amp;b.html",
         "<link rel=\"canonical\" href=\"https://s.org/x/a&amp;amp;b.html\">"},
        {"tab\there.html", "https://s.org/x/tab%09here.html",
         "<link rel=\"canonical\" href=\"https://s.org/x/tab%09here.html\">"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageAddress("https://s.org/x/", c.page), c.address) << c.page;
        EXPECT_EQ(CanonicalLink("https://s.org/x/", c.page), c.canonical) << c.page;
        EXPECT_EQ(CanonicalLink("", c.page), "") << c.page;
    }
}

TEST(SiteAddress, RobotsAllowEverythingAndNameTheSitemap) {
    EXPECT_EQ(RobotsTxt("https://s.org/x/"),
              "# Made by Quorvane from the site address; the next build makes it again.\n"
              "User-agent: *\nAllow: /\n\nSitemap: https://s.org/x/sitemap.xml\n");
}

// The build knows the files it made by how they begin; a file of the user's
// own by that name is not taken for one.
TEST(SiteAddress, TheFilesTheBuildMadeAreKnownByTheirMark) {
    const std::string sitemap = SitemapXml("https://s.org/", {"index.html"}, "2026-12-17");
    const std::string robots = RobotsTxt("https://s.org/");
    // The first two rows cut the files to the length a caller is told to read. This robots.txt has
    // only 132 bytes, so substr gives all of it. The XML row shows that a common XML declaration
    // is not enough: the comment line after it belongs to the mark. At 60 bytes the sitemap is cut
    // inside that comment, after the 39 bytes of the declaration line.
    const struct {
        std::string head;
        bool made;
    } cases[] = {
        {sitemap.substr(0, kMarkOfTheBuild), true},
        {robots.substr(0, kMarkOfTheBuild), true},
        {"User-agent: *\nDisallow: /private/\n", false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset>\n", false},
        {"", false},
        {sitemap.substr(0, 60), false},  // cut before the mark ends
    };
    for (const auto& c : cases) EXPECT_EQ(MadeByTheBuild(c.head), c.made) << c.head;
}

// "b.html" is given twice and must appear once. "a&b.html" has a bare "&", which would make the
// XML malformed if it were not written as "&amp;".
TEST(SiteAddress, SitemapListsEveryPageOnce) {
    EXPECT_EQ(
        SitemapXml("https://s.org/", {"index.html", "a&b.html", "b.html", "b.html"}, "2026-12-17"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Made by Quorvane from the site address; the next build makes it again. -->\n"
        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
        "  <url><loc>https://s.org/index.html</loc><lastmod>2026-12-17</lastmod></url>\n"
        "  <url><loc>https://s.org/a&amp;b.html</loc><lastmod>2026-12-17</lastmod></url>\n"
        "  <url><loc>https://s.org/b.html</loc><lastmod>2026-12-17</lastmod></url>\n"
        "</urlset>\n");
}

// The rules of the sitemaps.org 0.9 schema that a sitemap of pages needs:
// a urlset of at most 50,000 url elements, each with a loc (an absolute
// address of 12 to 2,048 characters) and an optional lastmod date.
constexpr const char* kSitemapSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"
            targetNamespace="http://www.sitemaps.org/schemas/sitemap/0.9"
            xmlns="http://www.sitemaps.org/schemas/sitemap/0.9"
            elementFormDefault="qualified">
  <xsd:element name="urlset">
    <xsd:complexType>
      <xsd:sequence>
        <xsd:element ref="url" minOccurs="0" maxOccurs="50000"/>
      </xsd:sequence>
    </xsd:complexType>
  </xsd:element>
  <xsd:element name="url">
    <xsd:complexType>
      <xsd:sequence>
        <xsd:element name="loc" type="tLoc"/>
        <xsd:element name="lastmod" type="xsd:date" minOccurs="0"/>
      </xsd:sequence>
    </xsd:complexType>
  </xsd:element>
  <xsd:simpleType name="tLoc">
    <xsd:restriction base="xsd:anyURI">
      <xsd:minLength value="12"/>
      <xsd:maxLength value="2048"/>
    </xsd:restriction>
  </xsd:simpleType>
</xsd:schema>
)";

// xmllint's verdict on `xml` against the schema: its exit status.
int Validate(const TempDir& dir, const std::string& xml) {
    const std::string schema = dir.Write("sitemap.xsd", kSitemapSchema).string();
    const std::string file = dir.Write("sitemap.xml", xml).string();
    // The single quotes keep a path with blanks in one piece for the shell. Error output joins the
    // pipe, so that the loop below swallows it too.
    const std::string command = "xmllint --noout --schema '" + schema + "' '" + file + "' 2>&1";
    FILE* run = ::popen(command.c_str(), "r");
    if (run == nullptr) return -1;
    char buffer[512];
    // Reads to the end and drops the text: closing the pipe earlier could end xmllint by a broken
    // pipe, and its status would then say nothing about the sitemap.
    while (std::fgets(buffer, sizeof buffer, run) != nullptr) {
    }
    // pclose waits for the command and returns a wait status, from which WEXITSTATUS takes the
    // exit code. That is 0 for a valid file, and 127 when the shell finds no xmllint.
    return WEXITSTATUS(::pclose(run));
}

TEST(SiteAddress, SitemapsAreValidAgainstTheSchema) {
    TempDir dir;
    // Names with characters that XML or an address cannot hold as they are: "&", quotes, "<", ">"
    // and a tab. The sitemap is valid only if each comes out encoded.
    const std::vector<std::string> pages = {"index.html", "a&amp;b.html", "say-\"hi\".html",
                                            "x<y>z.html", "tab\there.html"};
    EXPECT_EQ(Validate(dir, SitemapXml("https://example.com/site/", pages, "2026-12-17")), 0);
    // A site without pages gives a urlset with no url in it, which the schema allows by
    // minOccurs="0".
    EXPECT_EQ(Validate(dir, SitemapXml("http://e.org/", {}, "2026-01-01")), 0);
    // The check can fail: a date that is none is refused.
    EXPECT_NE(Validate(dir, SitemapXml("https://example.com/", pages, "17.12.2026")), 0);
}

}  // namespace
}  // namespace quorvane::site
