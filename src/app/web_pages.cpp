/*
 * Joins the build's site, taken from the ZIR_WEB_SITE macro (empty unless the build defines it),
 * with a fixed path for each page.
 */
#include "app/web_pages.h"

#ifndef ZIR_WEB_SITE
#define ZIR_WEB_SITE ""
#endif
#ifndef ZIR_UPDATE_SERVER
#define ZIR_UPDATE_SERVER ""
#endif

namespace zir {

std::string WebPageAddress(std::string_view site, WebPage page) {
  while (!site.empty() && site.back() == '/') site.remove_suffix(1);
  if (site.empty()) return "";
  const char* path = "";
  switch (page) {
    case WebPage::Download: path = "/download.html"; break;
    case WebPage::DownloadEnglish: path = "/en/download.html"; break;
    case WebPage::Campaign: path = "/zir4.html"; break;
    case WebPage::Forum: path = "/forum/"; break;
    case WebPage::Benchmark: path = "/benchmark"; break;
    case WebPage::BenchmarkEnglish: path = "/en/benchmark"; break;
  }
  return std::string(site) + path;
}

std::string_view BuildWebSite() { return ZIR_WEB_SITE; }
std::string_view BuildUpdateServer() { return ZIR_UPDATE_SERVER; }

}  // namespace zir
