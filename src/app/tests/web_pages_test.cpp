/*
 * Tests that a page's address is the site plus that page's path, and that no address comes out
 * when the site is empty or only "/".
 */
#include "app/web_pages.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(WebPages, AddressesOnTheSiteAndNoneWithoutOne) {
  struct Case { const char* site; WebPage page; const char* address; } cases[] = {
      {"http://www.example.org", WebPage::Download, "http://www.example.org/download.html"},
      {"http://www.example.org/", WebPage::DownloadEnglish, "http://www.example.org/en/download.html"},
      {"http://www.example.org", WebPage::Campaign, "http://www.example.org/zir4.html"},
      {"http://www.example.org", WebPage::Forum, "http://www.example.org/forum/"},
      {"http://www.example.org", WebPage::Benchmark, "http://www.example.org/benchmark"},
      {"http://www.example.org", WebPage::BenchmarkEnglish, "http://www.example.org/en/benchmark"},
      {"", WebPage::Download, ""},
      {"", WebPage::Forum, ""},
      {"/", WebPage::Campaign, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WebPageAddress(c.site, c.page), c.address) << c.site;
}

// The shipped build names neither a site nor an update server: no page opens and no request leaves.
TEST(WebPages, DefaultBuildNamesNoAddress) {
  // The default build has an empty site and update server, and so the forum page address is empty
  // too.
  EXPECT_EQ(BuildWebSite(), "");
  EXPECT_EQ(BuildUpdateServer(), "");
  EXPECT_EQ(BuildWebPage(WebPage::Forum), "");
}

}  // namespace
}  // namespace zir
