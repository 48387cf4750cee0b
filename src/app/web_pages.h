// The maker's web pages and update server this build names. Both are build options (CMake
// `ZIR_WEB_SITE`, for example "http://www.example.org", and `ZIR_UPDATE_SERVER`, "host" or "host:port"),
// empty by default: a build that names no site opens no page (the buttons and questions that would open
// one are left out or say so), and a build that names no update server sends no update request.
#pragma once
#include <string>
#include <string_view>

namespace zir {

enum class WebPage { Download, DownloadEnglish, Campaign, Forum, Benchmark, BenchmarkEnglish };

// The address of `page` on `site` ("http://host" without a closing slash); "" when the site is empty.
std::string WebPageAddress(std::string_view site, WebPage page);

// The build's site and update server as configured; "" when not.
std::string_view BuildWebSite();
std::string_view BuildUpdateServer();
inline std::string BuildWebPage(WebPage page) { return WebPageAddress(BuildWebSite(), page); }

}  // namespace zir
